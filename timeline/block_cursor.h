// A read position in one embedded data block that refuses to pass the
// block's end: the project data is trusted, but a short or mis-generated
// block must end the show with a message rather than read foreign memory.
#pragma once
#include <cstddef>

#include "core/fatal.h"

template <typename T>
struct BlockCursor {
  const T* at;
  const T* end;
  const char* blockName;

  BlockCursor(const T* begin, size_t count, const char* name) : at(begin), end(begin + count), blockName(name) {}

  T next() {
    if (at >= end) fatalError2("The project data ends before all its counts are read", blockName);
    return *at++;
  }

  // Checks that `count` more elements exist and returns a pointer to them.
  const T* take(size_t count) {
    if (static_cast<size_t>(end - at) < count) fatalError2("The project data ends before all its counts are read", blockName);
    const T* begin = at;
    at += count;
    return begin;
  }

  size_t consumed(const T* begin) const { return static_cast<size_t>(at - begin); }
};
