// The process heap and the byte routines. Every block is zero-filled when it
// is allocated, and a block grown by heapRealloc has its new tail zero-filled
// too: code throughout the engine relies on fresh memory reading as zero.
// The heap itself lives in the platform layer (platform/*/process_heap.cpp);
// global new and delete go to it (core/heap_new.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

void* heapAlloc(size_t bytes);
// Accepts null (does nothing, returns 0).
int heapFree(void* block);
// Null behaves as heapAlloc. The grown tail reads as zero.
void* heapRealloc(void* block, size_t bytes);

// Whole 4-byte words first, then the remaining 0 to 3 bytes.
void* fillBytes(void* destination, int value, size_t count);
// Forward copy; the ranges must not overlap.
void* copyBytes(void* destination, const void* source, size_t count);
// 0 when equal; otherwise the sign of the first differing byte pair, with the
// bytes taken as signed 8-bit values (0x80 sorts below 0x01).
int32_t compareBytes(const void* a, const void* b, size_t count);
size_t stringLength(const char* text);
