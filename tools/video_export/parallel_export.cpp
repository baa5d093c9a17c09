// Starting the chunk processes, following them and joining their files.
#include "tools/video_export/parallel_export.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "audio/pcm_format.h"
#include "tools/video_export/chunk_join.h"
#include "tools/video_export/export_finish.h"
#include "tools/video_export/export_plan.h"
#include "tools/video_export/media_writer.h"
#include "tools/video_export/progress_bar.h"
#include "tools/video_export/soundtrack.h"
#include "tools/video_export/stop_request.h"

// Runs one child process per chunk, gathers their text reports over pipes, then joins the chunk
// files and lays the soundtrack under them. parallelExport starts the workers, follow turns their
// reports into plans and frame counts until the pipes close, and only then are the exit codes
// collected. The plans decide which files are joined and in what order. Chunk files live in a
// folder beside the output, removed once the join succeeds or when no frame was rendered.
extern char** environ;

namespace {
struct Worker {
  pid_t pid = -1;
  int fd = -1;  // read end of its report pipe
  std::string file;
  std::string pending;  // report text not yet ended by a newline
  Chunk chunk;
  bool planned = false;
  bool mapsStored = false;  // every environment map is in the cache
  int64_t total = 0;  // frames of the whole export, from its plan
  // Counts "frame" records, lead-in frames included, so it can exceed the number of frames in the
  // chunk's file.
  int64_t done = 0;
  int status = 0;
};

std::vector<std::string> chunkArguments(const ExportOptions& o, const Worker& w, int index, int fd) {
  char number[64];
  std::vector<std::string> a = {"video_export", "--out", w.file, "--quiet", "--no-sheet", "--data", o.dataDir};
  std::snprintf(number, sizeof number, "%dx%d", o.width, o.height);
  a.insert(a.end(), {"--size", number});
  a.insert(a.end(), {"--fps", std::to_string(o.fps), "--crf", std::to_string(o.crf), "--preset", o.preset});
  a.insert(a.end(), {"--codec", o.codec == VideoCodec::Ffv1 ? "ffv1" : "h264"});
  if (o.range) {
    std::snprintf(number, sizeof number, "%.17g:%.17g", o.rangeStart, o.rangeEnd);
    a.insert(a.end(), {"--range", number});
  }
  if (o.poster) {
    std::snprintf(number, sizeof number, "%.17g", o.posterBeat);
    a.insert(a.end(), {"--poster", number, "--poster-out", o.posterPath});
  }
  a.insert(a.end(), {"--lead-in", std::to_string(o.leadIn)});
  // The first chunk starts where the export starts, as one process would
  // (from the warm-up's state when asked for and the export starts at beat
  // 0); the later ones start their lead-in afresh, so the warm-up would only
  // lengthen their load.
  a.push_back(o.warmUp && index == 0 ? "--warm-up" : "--no-warm-up");
  if (o.cacheDir.empty()) {
    a.push_back("--no-cache");
  } else {
    a.insert(a.end(), {"--cache", o.cacheDir});
  }
  std::snprintf(number, sizeof number, "%d:%d", index, o.jobs);
  a.insert(a.end(), {"--chunk", number, "--report-fd", std::to_string(fd)});
  return a;
}

// The child inherits the pipe's write end under the same descriptor number that --report-fd names.
// On success the read end belongs to w; when the spawn fails both ends are closed and w.fd stays
// -1.
bool startWorker(const ExportOptions& o, const char* self, int index, Worker& w) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return false;
  std::vector<std::string> args = chunkArguments(o, w, index, pipeEnds[1]);
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay unchanged until posix_spawn has
  // returned.
  for (std::string& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  // A process group of its own: Ctrl+C reaches the parent alone, which
  // passes the stop on once (a second signal would end a chunk unfinished).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  int code = posix_spawn(&w.pid, self, &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its copy of the write end: a read reports the end of the pipe only when
  // no process holds that end open, and follow relies on it to finish.
  close(pipeEnds[1]);
  if (code != 0) {
    close(pipeEnds[0]);
    return false;
  }
  w.fd = pipeEnds[0];
  return true;
}

void takeReport(Worker& w, const char* text, size_t n) {
  w.pending.append(text, n);
  size_t line;
  while ((line = w.pending.find('\n')) != std::string::npos) {
    std::string record = w.pending.substr(0, line);
    w.pending.erase(0, line + 1);
    long long first = 0, end = 0, lead = 0, total = 0;
    if (record == "frame") {
      ++w.done;
    } else if (record == "maps") {
      w.mapsStored = true;
    } else if (std::sscanf(record.c_str(), "plan %lld %lld %lld %lld", &first, &end, &lead, &total) == 4) {
      w.chunk = Chunk{first, end, lead};
      w.total = total;
      w.planned = true;
    }
  }
}

// Follows the reports until every worker has closed its pipe; `firstLoaded`
// runs once, when the first worker has its environment maps in the cache,
// has planned (its load is done) or has ended.
void follow(std::vector<Worker>& workers, bool showProgress, const std::function<void()>& firstLoaded) {
  bool firstSeen = false;
  ProgressBar* bar = nullptr;
  int64_t lastDone = -1;
  bool stopPassedOn = false;
  for (;;) {
    if (stopRequested() && !stopPassedOn) {
      for (Worker& w : workers) {
        if (w.pid > 0) kill(w.pid, SIGINT);
      }
      stopPassedOn = true;
    }
    std::vector<pollfd> fds;
    for (Worker& w : workers) {
      if (w.fd >= 0) fds.push_back(pollfd{w.fd, POLLIN, 0});
    }
    if (!firstSeen && (workers[0].mapsStored || workers[0].planned || workers[0].fd < 0)) {
      firstSeen = true;
      firstLoaded();
      continue;  // the new workers' pipes join the poll
    }
    if (fds.empty()) break;
    if (poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
    for (const pollfd& p : fds) {
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      for (Worker& w : workers) {
        if (w.fd != p.fd) continue;
        char buffer[4096];
        ssize_t n = read(w.fd, buffer, sizeof buffer);
        if (n > 0) {
          takeReport(w, buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
          close(w.fd);
          w.fd = -1;
        }
      }
    }
    // Frames rendered of all that the chunks render, lead-ins included.
    int64_t done = 0, total = 0;
    bool allPlanned = true;
    for (const Worker& w : workers) {
      done += w.done;
      total += w.chunk.endFrame - w.chunk.firstFrame + w.chunk.leadFrames;
      allPlanned = allPlanned && w.planned;
    }
    if (!bar && allPlanned) bar = new ProgressBar(total, showProgress);
    if (bar && done != lastDone && done > 0) bar->update(done);
    lastDone = done;
  }
  if (bar) {
    int64_t done = 0;
    for (const Worker& w : workers) done += w.done;
    bar->finish(done);
    delete bar;
  }
}
}  // namespace

int parallelExport(const ExportOptions& o, const char* self) {
  Soundtrack music;
  std::string error;
  if (!loadSoundtrack("music.ogg", music, error)) {
    std::fprintf(stderr, "video_export: %s\n", error.c_str());
    return 1;
  }
  const std::filesystem::path folder = o.output + ".chunks";
  std::error_code fsError;
  std::filesystem::create_directories(folder, fsError);
  std::vector<Worker> workers(static_cast<size_t>(o.jobs));
  const std::string extension = std::filesystem::path(o.output).extension().string();
  auto start = [&](int first, int end) {
    for (int k = first; k < end; ++k) {
      // The chunks take the output's kind of file (FFV1 goes into Matroska only).
      workers[k].file = (folder / ("chunk_" + std::to_string(k) + extension)).string();
      std::filesystem::remove(workers[k].file, fsError);
      if (!startWorker(o, self, k, workers[k])) {
        std::fprintf(stderr, "video_export: cannot start chunk process %d\n", k);
        for (Worker& w : workers) {
          if (w.pid > 0) kill(w.pid, SIGTERM);
        }
      }
    }
  };
  // With the cache, the first process captures the environment maps and
  // stores them (or finds them there); the others start once it has, and
  // restore them, instead of every process capturing the same maps at once.
  const bool staggered = !o.cacheDir.empty();
  start(0, staggered ? 1 : o.jobs);
  if (!o.quiet) std::fprintf(stderr, "video_export: %d processes loading the show...\n", o.jobs);
  follow(workers, !o.quiet, [&] {
    if (staggered && !stopRequested()) start(1, o.jobs);
  });
  bool failed = false;
  for (Worker& w : workers) {
    if (w.pid <= 0) {
      if (!stopRequested()) failed = true;  // a stop may come before the later processes start
      continue;
    }
    while (waitpid(w.pid, &w.status, 0) < 0 && errno == EINTR) {
    }
    int code = WIFEXITED(w.status) ? WEXITSTATUS(w.status) : 1;
    if (code != 0 && code != 130) failed = true;
  }
  if (failed) {
    std::fprintf(stderr, "video_export: a chunk process failed; nothing joined\n");
    return 1;
  }
  // The chunks that were written, in order (a stopped export may have none
  // past some point, or none at all).
  std::vector<std::string> paths;
  std::vector<Chunk> plan;
  int64_t total = 0;
  for (Worker& w : workers) {
    if (!w.planned || w.chunk.endFrame <= w.chunk.firstFrame) continue;
    if (!std::filesystem::exists(w.file)) break;
    paths.push_back(w.file);
    plan.push_back(w.chunk);
    total = w.total;
  }
  if (paths.empty()) {
    std::fprintf(stderr, "video_export: no frame was rendered; nothing written\n");
    std::filesystem::remove_all(folder, fsError);
    return stopRequested() ? 130 : 1;
  }

  // The end is known from the chunks' plans; it is set once they are joined.
  ExportSpan span{o.range ? o.rangeStart : 0.0, 0.0, o.fps};
  MediaWriter writer;
  AudioSettings audio{static_cast<int>(MUSIC_SAMPLE_RATE), music.channels, 320000};
  const int64_t soundStart = audioStartSample(span, audio.sampleRate);
  int64_t soundDone = 0;
  auto soundUpTo = [&](int64_t frames) {
    int64_t want = audioSampleCount(span, frames, audio.sampleRate);
    if (want <= soundDone) return true;
    std::vector<int16_t> slice = soundtrackSlice(music, soundStart + soundDone, want - soundDone);
    soundDone = want;
    return writer.writeSound(slice.data(), static_cast<int64_t>(slice.size()) / music.channels);
  };
  JoinedChunks joined;
  bool ok = writer.open(o.output, containerForPath(o.output)) &&
            joinChunks(paths, plan, o.fps, writer, [&] { return writer.addAudio(audio) && writer.start(); },
                       soundUpTo, joined, error);
  ok = ok && soundUpTo(joined.frames) && writer.finish();
  if (!ok) {
    std::fprintf(stderr, "video_export: joining the chunks: %s\n", error.empty() ? writer.error().c_str() : error.c_str());
    return 1;
  }
  std::filesystem::remove_all(folder, fsError);
  if (!o.quiet) {
    // The lead-ins are the price of the chunks: where they outweigh what the
    // processes gain, fewer jobs are faster.
    int64_t lead = 0;
    for (const Chunk& c : plan) lead += c.leadFrames;
    std::fprintf(stderr, "video_export: %d processes rendered %lld lead-in frames for %lld kept\n", o.jobs,
                 static_cast<long long>(lead), static_cast<long long>(joined.frames));
  }
  const bool stopped = !joined.complete || joined.frames < total;
  if (stopped) {
    std::fprintf(stderr, "video_export: stopped; %s holds the first %lld frames\n", o.output.c_str(),
                 static_cast<long long>(joined.frames));
  }
  span.endBeat = beatOfFrame(span, joined.frames);
  if (!finishExport(o, span, joined.frames)) return 1;
  return stopped ? 130 : 0;
}
