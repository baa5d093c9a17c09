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

namespace file_output_detail {
// Writes the bytes into `path` itself, checking every step; `cause` says why not.
inline bool writeInPlace(const std::string& path, const void* data, size_t size, std::string& cause) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    cause = std::strerror(errno);
    return false;
  }
  errno = 0;
  bool ok = std::fwrite(data, 1, size, file) == size;
  ok = std::fflush(file) == 0 && ok;
  if (!ok) cause = std::strerror(errno != 0 ? errno : EIO);
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    cause = std::strerror(errno != 0 ? errno : EIO);
  }
  return ok;
}
}  // namespace file_output_detail

// Writes `size` bytes as the file `path`; false with `error` naming the file
// and the cause otherwise. A path that names something other than a file
// (/dev/null, /dev/stdout, a pipe) is written in place, never replaced; a
// symbolic link keeps pointing at the file it names.
inline bool writeFileReplacing(const std::string& path, const void* data, size_t size, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  const fs::file_status status = fs::status(path, ignored);
  std::string cause;
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    if (file_output_detail::writeInPlace(path, data, size, cause)) return true;
    error = "cannot write " + path + ": " + cause;
    return false;
  }
  std::string target = path;
  if (fs::is_symlink(fs::symlink_status(path, ignored))) {
    const fs::path resolved = fs::canonical(path, ignored);
    if (!ignored) target = resolved.string();
  }
  const std::string partial = target + ".partial";
  bool ok = file_output_detail::writeInPlace(partial, data, size, cause);
  std::error_code renameError;
  if (ok) fs::rename(partial, target, renameError);  // replaces the old file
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
