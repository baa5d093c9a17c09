// Byte routines shared by the engine and the decoders.
#include "core/heap.h"

// Fills, copies, compares and measures memory with plain loops. The fill repeats its byte across a
// 32-bit word (0xAB becomes 0xABABABAB), stores whole words through copyBytes and finishes byte by
// byte: 10 bytes are two words and two single bytes.
void* fillBytes(void* destination, int value, size_t count) {
  uint8_t byte = static_cast<uint8_t>(value);
  uint32_t word = byte * 0x01010101u;
  uint8_t* out = static_cast<uint8_t*>(destination);
  size_t words = count / 4;
  for (size_t i = 0; i < words; ++i) {
    copyBytes(out + i * 4, &word, 4);
  }
  for (size_t i = words * 4; i < count; ++i) out[i] = byte;
  return destination;
}

void* copyBytes(void* destination, const void* source, size_t count) {
  uint8_t* out = static_cast<uint8_t*>(destination);
  const uint8_t* in = static_cast<const uint8_t*>(source);
  // Runs upwards, so overlapping ranges copy correctly only when the destination starts below the
  // source.
  for (size_t i = 0; i < count; ++i) out[i] = in[i];
  return destination;
}

int32_t compareBytes(const void* a, const void* b, size_t count) {
  // Signed comparison: 0x80 counts as -128 and sorts below 0x01, unlike in memcmp.
  const int8_t* x = static_cast<const int8_t*>(a);
  const int8_t* y = static_cast<const int8_t*>(b);
  for (size_t i = 0; i < count; ++i) {
    if (x[i] != y[i]) return x[i] > y[i] ? 1 : -1;
  }
  return 0;
}

size_t stringLength(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}
