// Whole-file reads on Windows: one CreateFileA / GetFileSize / ReadFile.
#include <windows.h>

#include <cstdio>

#include "core/heap.h"
#include "seam/files.h"

// Null means the open or the allocation failed; an empty file gives a one-byte block and *size 0.
// The block comes from heapAlloc, so release it with heapFree.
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

const char* platformFileProblem(const char* path) {
  // Shared between calls: a later formatted reason overwrites this text, and the caller must not
  // free it.
  static char reason[160];
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return "no such file";
    std::snprintf(reason, sizeof reason, "unreadable (Windows error %lu)", static_cast<unsigned long>(error));
    return reason;
  }
  // Tested before the open, because CreateFileA with these flags refuses a folder with
  // ERROR_ACCESS_DENIED, which would be reported as a permission problem.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return "a folder, not a file";
  // Attributes can be readable when the contents are not, so this repeats the open that
  // platformReadFile makes.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) return "unreadable: access denied";
    std::snprintf(reason, sizeof reason, "unreadable (Windows error %lu)", static_cast<unsigned long>(error));
    return reason;
  }
  CloseHandle(file);
  return nullptr;
}
