// The process heap on Windows: HEAP_ZERO_MEMORY on allocation and growth.
#include <windows.h>

#include "core/heap.h"

void* heapAlloc(size_t bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes); }

int heapFree(void* block) {
  if (!block) return 0;
  return HeapFree(GetProcessHeap(), 0, block);
}

void* heapRealloc(void* block, size_t bytes) {
  if (!block) return heapAlloc(bytes);
  return HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, block, bytes);
}
