// A full disk for the length of a scope: no file this process writes can
// grow past a few bytes (RLIMIT_FSIZE), so writes fail with EFBIG as they
// would with ENOSPC, with SIGXFSZ ignored; both are restored at the end of
// the scope. Child processes inherit neither, so tools run as processes
// get the same through FULL_DISK_SHELL_PREFIX.
#pragma once
#include <csignal>
#include <sys/resource.h>

class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes = 64) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedSignal_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved_{};
  void (*savedSignal_)(int) = SIG_DFL;
};

// Put ahead of a command given to the shell: the command's files cannot grow
// past one block.
#define FULL_DISK_SHELL_PREFIX "trap '' XFSZ; ulimit -f 1; "
