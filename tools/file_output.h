// Whole output files that are either complete or absent: the bytes go to a
// temporary file beside the target, every write and the close are checked,
// and only a complete file is renamed over the target. A full disk, a
// missing folder or an interrupted run leaves the previous file (or none),
// never a truncated one that a later build would take as up to date.
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

// Writes `size` bytes as the file `path`; false with `error` naming the file
// and the cause otherwise.
inline bool writeFileReplacing(const std::string& path, const void* data, size_t size, std::string& error) {
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  errno = 0;
  bool ok = std::fwrite(data, 1, size, file) == size;
  ok = std::fflush(file) == 0 && ok;
  std::string cause = ok ? "" : std::strerror(errno != 0 ? errno : EIO);
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    cause = std::strerror(errno != 0 ? errno : EIO);
  }
  std::error_code renameError;
  if (ok) std::filesystem::rename(partial, path, renameError);  // replaces the old file
  if (ok && renameError) {
    ok = false;
    cause = renameError.message();
  }
  if (!ok) {
    std::remove(partial.c_str());
    error = "cannot write " + path + ": " + cause;
  }
  return ok;
}

inline bool writeFileReplacing(const std::string& path, const std::string& text, std::string& error) {
  return writeFileReplacing(path, text.data(), text.size(), error);
}
