// The process heap on Linux: calloc-backed blocks with a 16-byte header that
// keeps the block size, so heapRealloc can zero the grown tail (realloc
// itself leaves it undefined). The header keeps 16-byte alignment.
#include <cstdlib>
#include <cstring>

#include "core/heap.h"

namespace {
constexpr size_t kHeader = 16;

size_t& blockSize(void* block) { return *reinterpret_cast<size_t*>(static_cast<char*>(block) - kHeader); }
}  // namespace

void* heapAlloc(size_t bytes) {
  char* raw = static_cast<char*>(std::calloc(1, kHeader + bytes));
  if (!raw) return nullptr;
  *reinterpret_cast<size_t*>(raw) = bytes;
  return raw + kHeader;
}

int heapFree(void* block) {
  if (!block) return 0;
  std::free(static_cast<char*>(block) - kHeader);
  return 1;
}

void* heapRealloc(void* block, size_t bytes) {
  if (!block) return heapAlloc(bytes);
  size_t old = blockSize(block);
  char* raw = static_cast<char*>(std::realloc(static_cast<char*>(block) - kHeader, kHeader + bytes));
  if (!raw) return nullptr;
  *reinterpret_cast<size_t*>(raw) = bytes;
  if (bytes > old) std::memset(raw + kHeader + old, 0, bytes - old);
  return raw + kHeader;
}
