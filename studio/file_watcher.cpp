// inotify events in a non-blocking read, or a rescan of the folders.
#include "studio/file_watcher.h"

#include <chrono>
#include <dirent.h>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Reports which files in the watched folders were changed, added or removed since the last call.
// watch takes a first snapshot of a folder and asks inotify for its events; where that fails or
// polling is forced, changes compares new snapshots with the old one instead. Both ways collect
// paths in one set, so a file appears once per call, in sorted order.
int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

FileWatcher::~FileWatcher() {
  if (fd_ >= 0) close(fd_);
}

void FileWatcher::scan(const std::string& dir, std::map<std::string, Stamp>& into) const {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* entry = readdir(d)) {
    // This also skips the entries for the folder itself and its parent.
    if (entry->d_name[0] == '.') continue;
    const std::string path = dir + "/" + entry->d_name;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Seconds and nanoseconds become one number: 5 s and 250 ns give 5000000250.
    into[path] = Stamp{static_cast<int64_t>(st.st_size),
                       static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
  }
  closedir(d);
}

bool FileWatcher::watch(const std::string& dir, bool forcePolling) {
  if (DIR* d = opendir(dir.c_str())) {
    closedir(d);
  } else {
    return false;
  }
  dirs_.push_back(dir);
  // Without this snapshot the first poll would report each file already there as new.
  scan(dir, stamps_);
  if (!forcePolling && !polling_) {
    if (fd_ < 0) fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const int wd = fd_ < 0 ? -1 : inotify_add_watch(fd_, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE);
    if (wd >= 0) {
      watches_[wd] = dir;
      return true;
    }
  }
  // One failure turns polling on for the folders added later too, and each poll scans all of them.
  polling_ = true;
  return true;
}

std::vector<std::string> FileWatcher::changes() {
  std::set<std::string> changed;
  if (fd_ >= 0) {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      // The descriptor does not block, so read fails once the queue is empty and the loop ends.
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
        // Events vary in length: a 16-byte header with a 16-byte name field moves on by 32.
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        auto dir = watches_.find(e->wd);
        if (dir == watches_.end() || e->len == 0 || e->name[0] == '.') continue;
        // A file created and not yet written is reported when it is closed.
        if ((e->mask & IN_CREATE) && !(e->mask & IN_ISDIR)) continue;
        changed.insert(dir->second + "/" + e->name);
      }
    }
  }
  if (polling_ && nowMs() - lastPollMs_ >= pollMilliseconds) {
    lastPollMs_ = nowMs();
    std::map<std::string, Stamp> now;
    for (const std::string& dir : dirs_) scan(dir, now);
    for (const auto& [path, stamp] : now) {
      auto old = stamps_.find(path);
      if (old == stamps_.end() || old->second.size != stamp.size || old->second.modified != stamp.modified)
        changed.insert(path);
    }
    // A path that is only in the old snapshot was removed.
    for (const auto& [path, stamp] : stamps_)
      if (!now.count(path)) changed.insert(path);
    stamps_ = std::move(now);
  }
  return std::vector<std::string>(changed.begin(), changed.end());
}
