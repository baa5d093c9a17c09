// The exporter in the background: posix_spawn with its stderr on a pipe
// that is read without blocking.
#include "studio/video_job.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs one child at a time and turns its merged stdout and stderr into progress numbers. start()
// leaves the child's pid and the pipe's read end behind; poll() must then be called repeatedly,
// since it alone drains the pipe and records the exit code. The job counts as running until poll()
// or stop() reaps the child and resets pid_.
extern char** environ;

VideoJob::~VideoJob() { stop(); }

bool VideoJob::start(const std::string& program, const std::vector<std::string>& arguments) {
  if (running() || program.empty() || access(program.c_str(), X_OK) != 0) return false;
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> args{program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change before the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this write end, read() could never report end of file.
  close(fds[1]);
  if (failed != 0) {
    close(fds[0]);
    return false;
  }
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  pipe_ = fds[0];
  pending_.clear();
  lastLine_.clear();
  done_ = total_ = 0;
  exitCode_ = -1;
  for (size_t i = 0; i < arguments.size(); ++i)
    if (arguments[i] == "--out" && i + 1 < arguments.size()) output_ = arguments[i + 1];
  return true;
}

void VideoJob::poll() {
  if (pipe_ >= 0) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(pipe_, buffer, sizeof buffer);
      if (n <= 0) break;
      pending_.append(buffer, static_cast<size_t>(n));
    }
    // The bar redraws itself with carriage returns; lines end with either.
    size_t end;
    // An unfinished line stays in pending_ until a later poll() brings its end.
    while ((end = pending_.find_first_of("\r\n")) != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (line.empty()) continue;
      long long done = 0, total = 0;
      const char* bracket = std::strchr(line.c_str(), ']');
      // "[##] 30/120 frames" gives done 30 and total 120; other lines leave both as they were.
      if (bracket && std::sscanf(bracket + 1, " %lld/%lld frames", &done, &total) == 2) {
        done_ = done;
        total_ = total;
      }
      lastLine_ = line;
    }
  }
  if (pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // A child killed by SIGTERM (15) gives 143, as in a shell.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      pid_ = -1;
      if (pipe_ >= 0) close(pipe_);
      pipe_ = -1;
    }
  }
}

void VideoJob::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
}
