// Whole-file reads on Windows: one CreateFileA / GetFileSize / ReadFile.
#include <windows.h>

#include "core/heap.h"
#include "platform/files.h"

uint8_t* platformReadFile(const char* path, size_t* size) {
  *size = 0;
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  DWORD length = GetFileSize(file, nullptr);
  // One spare zero byte after the data, as the readers expect.
  auto* data = static_cast<uint8_t*>(heapAlloc(static_cast<size_t>(length) + 1));
  DWORD read = 0;
  if (data && length) ReadFile(file, data, length, &read, nullptr);
  CloseHandle(file);
  *size = read;
  return data;
}
