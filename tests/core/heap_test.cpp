// The zero-filling heap and the byte routines.
#include <gtest/gtest.h>

#include <cstring>

#include "core/heap.h"

TEST(Heap, AllocatedBlocksReadAsZero) {
  auto* block = static_cast<uint8_t*>(heapAlloc(4096));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(block[i], 0) << i;
  heapFree(block);
}

TEST(Heap, GrowingZeroFillsTheTailAndKeepsTheHead) {
  // Dirty a freed block first so a reused chunk would show stale bytes.
  void* dirty = heapAlloc(1 << 16);
  std::memset(dirty, 0xAB, 1 << 16);
  heapFree(dirty);
  auto* block = static_cast<uint8_t*>(heapAlloc(16));
  std::memset(block, 0x5A, 16);
  for (size_t size : {size_t(17), size_t(1000), size_t(1 << 16), size_t(1 << 20)}) {
    block = static_cast<uint8_t*>(heapRealloc(block, size));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(block[i], 0x5A) << "head byte " << i << " at " << size;
    for (size_t i = 16; i < size; ++i) ASSERT_EQ(block[i], 0) << "tail byte " << i << " at " << size;
  }
  // Shrinking then growing again zero-fills the regrown part as well.
  std::memset(block + 16, 0x77, 100);
  // After the shrink, bytes from 32 on may still hold 0x77 in the same chunk. Growing to 200 must
  // clear from the requested size of 32, not from whatever the chunk could hold. Bytes 16 to 31
  // legitimately keep 0x77, so the check starts at 32.
  block = static_cast<uint8_t*>(heapRealloc(block, 32));
  block = static_cast<uint8_t*>(heapRealloc(block, 200));
  for (size_t i = 32; i < 200; ++i) ASSERT_EQ(block[i], 0) << i;
  heapFree(block);
}

TEST(Heap, NullIsAcceptedByFreeAndRealloc) {
  EXPECT_EQ(heapFree(nullptr), 0);
  // Reallocating null acts as a fresh allocation, zero fill included.
  auto* block = static_cast<uint8_t*>(heapRealloc(nullptr, 64));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
  heapFree(block);
}

TEST(Heap, NewObjectsStartZeroFilled) {
  struct Plain {
    int a;
    float b;
    void* c;
  };
  // Each round dirties a before deleting, so if the next new gets the same chunk, a leftover 123
  // would show.
  for (int round = 0; round < 4; ++round) {
    Plain* p = new Plain;  // no initialiser: the heap's zeroes show
    EXPECT_EQ(p->a, 0);
    EXPECT_EQ(p->b, 0.0f);
    EXPECT_EQ(p->c, nullptr);
    p->a = 123;
    delete p;
  }
}

// The result is exactly -1, 0 or 1, and bytes compare as signed: 0x80 is -128 and sorts below
// 0x01, the reverse of memcmp. With n = 2, "abc" and "abd" are equal because the third byte is
// never reached.
TEST(Bytes, CompareIsSignedAndStopsAtTheFirstDifference) {
  struct Case {
    const char* a;
    const char* b;
    size_t n;
    int expected;
  } cases[] = {
      {"\x80", "\x01", 1, -1},  // 0x80 is negative as a signed byte
      {"\x01", "\x80", 1, 1},
      {"\x7f", "\x7e", 1, 1},
      {"abc", "abd", 3, -1},
      {"abc", "abd", 2, 0},
      {"vorbis", "vorbis", 6, 0},
      {"x", "y", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(compareBytes(c.a, c.b, c.n), c.expected) << c.a << " vs " << c.b;
}

TEST(Bytes, FillCopyAndLength) {
  // Counts on both sides of 4 cover fills with and without a remainder, and the 0xEE bytes reveal
  // any write past the count.
  for (size_t count : {0u, 1u, 3u, 4u, 5u, 11u}) {
    uint8_t buffer[16];
    std::memset(buffer, 0xEE, sizeof buffer);
    fillBytes(buffer, 0x3C, count);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(buffer[i], i < count ? 0x3C : 0xEE) << count << "/" << i;
  }
  char out[8] = {};
  // Eight bytes are the seven letters plus the terminator, which the string comparison needs.
  copyBytes(out, "luminal", 8);
  EXPECT_STREQ(out, "luminal");
  EXPECT_EQ(stringLength(""), 0u);
  EXPECT_EQ(stringLength("watched best in FULLQELT"), 24u);
}
