// DynArray: the one growable array of the engine. {items, count, capacity},
// storage on the zero-filling heap, doubling when the next push would fill
// the last slot (so one slot is always spare). Indexing with [] is checked
// against the count by DEBUG_CHECK (tests and tools only).
//
// Plain element kinds (trivially copyable) are copied bit for bit. Class
// kinds are default-constructed in every slot of the storage when it is
// reserved, copied by their copy assignment, and all `capacity` of them are
// destroyed when the storage is released. Pointer elements are never
// followed: the array frees only its own storage.
#pragma once
#include <new>
#include <type_traits>

#include "core/debug_check.h"
#include "core/heap.h"

template <typename T>
class DynArray {
 public:
  T* items;
  int32_t count;
  int32_t capacity;

  explicit DynArray(int32_t n = 0) : items(nullptr), count(0), capacity(0) {
    reserve(n > 0 ? n : 1);
    count = n;
  }

  DynArray(const DynArray& other) : items(nullptr), count(0), capacity(0) {
    reserve(other.count > 0 ? other.count : 1);
    assign(other);
  }

  DynArray& operator=(const DynArray& other) {
    assign(other);
    return *this;
  }

  ~DynArray() { release(); }

  void reserve(int32_t n) {
    if (capacity >= n) return;
    T* storage = static_cast<T*>(heapAlloc(sizeof(T) * static_cast<size_t>(n)));
    if constexpr (kPlain) {
      if (count > 0) copyBytes(storage, items, sizeof(T) * static_cast<size_t>(count));
    } else {
      for (int32_t i = 0; i < n; ++i) new (storage + i) T();
      for (int32_t i = 0; i < count; ++i) storage[i] = items[i];
    }
    release();
    items = storage;
    capacity = n;
  }

  void push(const T& value) {
    if (static_cast<uint32_t>(count + 1) >= static_cast<uint32_t>(capacity)) {
      // `value` may live in this array's storage: copy it before growing.
      T kept(value);
      reserve(capacity > 0 ? 2 * capacity : 2);
      items[count] = kept;
    } else {
      items[count] = value;
    }
    ++count;
  }

  void clear() {
    release();
    items = nullptr;
    count = 0;
    capacity = 0;
    reserve(1);
  }

  void assign(const DynArray& other) {
    if (items == other.items) return;
    count = 0;
    reserve(other.count);
    for (int32_t i = 0; i < other.count; ++i) push(other.items[i]);
  }

  int32_t size() const { return count; }
  T* at(int32_t i) { return items + i; }
  const T* at(int32_t i) const { return items + i; }
  T& operator[](int32_t i) {
    DEBUG_CHECK(i >= 0 && i < count);
    return items[i];
  }
  const T& operator[](int32_t i) const {
    DEBUG_CHECK(i >= 0 && i < count);
    return items[i];
  }

 private:
  static constexpr bool kPlain = std::is_trivially_copyable<T>::value;

  void release() {
    if (!items) return;
    if constexpr (!kPlain) {
      for (int32_t i = 0; i < capacity; ++i) items[i].~T();
    }
    heapFree(items);
  }
};
