// Watching folders for saved files: inotify where the kernel offers it, a
// polling fallback (size and modification time, looked at no more often
// than every `pollMilliseconds`) where it does not. Editors that save by
// writing a new file and renaming it over the old one are seen too.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FileWatcher {
 public:
  FileWatcher() = default;
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // `forcePolling` skips inotify (tests of the fallback). False when the
  // folder cannot be read.
  bool watch(const std::string& dir, bool forcePolling = false);
  // Full paths of the files saved, created or removed since the last call,
  // each once, in path order.
  std::vector<std::string> changes();
  bool polling() const { return polling_; }
  int32_t pollMilliseconds = 250;

 private:
  struct Stamp {
    int64_t size = -1;
    int64_t modified = 0;
  };
  void scan(const std::string& dir, std::map<std::string, Stamp>& into) const;

  int fd_ = -1;
  bool polling_ = false;
  std::map<int, std::string> watches_;
  std::vector<std::string> dirs_;
  std::map<std::string, Stamp> stamps_;
  int64_t lastPollMs_ = 0;
};
