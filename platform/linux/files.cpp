// Whole-file reads on Linux.
#include <cstdio>

#include "core/heap.h"
#include "platform/files.h"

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
