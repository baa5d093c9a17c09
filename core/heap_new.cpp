// Global new and delete on the process heap, so objects start zero-filled
// like every other block. Running out of memory ends the process with a
// message (the engine has no way to continue without its objects).
#include <new>

#include "core/fatal.h"
#include "core/heap.h"

namespace {
void* allocateOrDie(size_t bytes) {
  void* block = heapAlloc(bytes ? bytes : 1);
  if (!block) fatalError("out of memory");
  return block;
}
}  // namespace

void* operator new(size_t bytes) { return allocateOrDie(bytes); }
void* operator new[](size_t bytes) { return allocateOrDie(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return heapAlloc(bytes ? bytes : 1); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return heapAlloc(bytes ? bytes : 1); }
void operator delete(void* block) noexcept { heapFree(block); }
void operator delete[](void* block) noexcept { heapFree(block); }
void operator delete(void* block, size_t) noexcept { heapFree(block); }
void operator delete[](void* block, size_t) noexcept { heapFree(block); }
