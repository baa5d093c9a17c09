// Whole-file reads on Linux.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/heap.h"
#include "seam/files.h"

uint8_t* platformReadFile(const char* path, size_t* size) {
  *size = 0;
  FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  uint8_t* data = nullptr;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    long length = std::ftell(file);
    if (length >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
      // One spare zero byte after the data, as the readers expect.
      data = static_cast<uint8_t*>(heapAlloc(static_cast<size_t>(length) + 1));
      if (data) *size = std::fread(data, 1, static_cast<size_t>(length), file);
    }
  }
  std::fclose(file);
  return data;
}

const char* platformFileProblem(const char* path) {
  static char reason[160];
  struct stat info;
  if (stat(path, &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "no such file";
    std::snprintf(reason, sizeof reason, "unreadable: %s", std::strerror(errno));
    return reason;
  }
  if (S_ISDIR(info.st_mode)) return "a folder, not a file";
  // A pipe or a device would block the reader or never end.
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  int fd = ::open(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    std::snprintf(reason, sizeof reason, "unreadable: %s", std::strerror(errno));
    return reason;
  }
  ::close(fd);
  return nullptr;
}
