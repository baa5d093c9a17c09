// DynArray's growth, assign and clear figures, and its class-element rules.
#include <gtest/gtest.h>

#include "core/dyn_array.h"

// Capacity doubles as soon as a push makes the count equal to it, so a spare slot remains after
// every push. Push 1 takes the count to 1 and the capacity from 1 to 2; push 4 fills the fourth
// slot and gives 8 at once, not at push 5.
TEST(DynArray, GrowthDoublesBeforeTheLastSlotFills) {
  DynArray<int32_t> a(0);
  EXPECT_EQ(a.size(), 0);
  EXPECT_EQ(a.capacity, 1);
  // capacity after push number k (1-based)
  const int32_t expected[] = {2, 4, 4, 8, 8, 8, 8, 16, 16};
  for (int32_t k = 0; k < 9; ++k) {
    a.push(k * 10);
    EXPECT_EQ(a.capacity, expected[k]) << "after push " << k + 1;
    EXPECT_GT(a.capacity, a.count);
  }
  for (int32_t k = 0; k < 9; ++k) EXPECT_EQ(a[k], k * 10);
}

TEST(DynArray, ConstructWithCountGivesZeroElements) {
  DynArray<float> a(5);
  EXPECT_EQ(a.size(), 5);
  // Constructing with a count allocates exactly that many slots, without the spare one that push
  // keeps.
  EXPECT_EQ(a.capacity, 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(a[i], 0.0f);
}

TEST(DynArray, AssignFigures) {
  DynArray<int32_t> three(0);
  for (int32_t v : {7, 8, 9}) three.push(v);

  DynArray<int32_t> fresh(0);
  fresh.assign(three);
  EXPECT_EQ(fresh.count, 3);
  // Three elements do not fit in the single slot, so assign allocates twice the source count: 2 *
  // 3 = 6.
  EXPECT_EQ(fresh.capacity, 6);
  EXPECT_EQ(fresh[2], 9);

  DynArray<int32_t> roomy(0);
  roomy.reserve(10);
  roomy.assign(three);
  EXPECT_EQ(roomy.capacity, 10);  // more than k slots: kept

  int32_t* storage = three.items;
  three.assign(three);  // self-assignment leaves it alone
  EXPECT_EQ(three.items, storage);
  EXPECT_EQ(three.count, 3);

  DynArray<int32_t> empty(0);
  int32_t capacityBefore = fresh.capacity;
  fresh.assign(empty);
  EXPECT_EQ(fresh.count, 0);
  // Assigning an empty array drops the count but keeps the storage, unlike clear, which goes back
  // to one slot.
  EXPECT_EQ(fresh.capacity, capacityBefore);
}

TEST(DynArray, AssignIntoItsOwnStorageSizeDoesNotReallocateEveryFrame) {
  // The frame loop copies values into previousValues every frame.
  DynArray<float> values(0), previous(0);
  for (int i = 0; i < 471; ++i) values.push(static_cast<float>(i));
  previous.assign(values);
  float* storage = previous.items;
  // The first assign did the allocating; these repeats must find more slots than the 471 values
  // and reuse them. A block of exactly 471 would fail that condition and be replaced on each
  // assign.
  for (int frame = 0; frame < 3; ++frame) previous.assign(values);
  EXPECT_EQ(previous.items, storage);
}

TEST(DynArray, ClearGivesFreshStorageOfOneSlot) {
  DynArray<int32_t> a(0);
  for (int i = 0; i < 100; ++i) a.push(i);
  a.clear();
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 1);
  ASSERT_NE(a.items, nullptr);
  // Read through items because the count is 0, so a[0] would trip the index check in builds with
  // debug checks.
  EXPECT_EQ(a.items[0], 0);
}

TEST(DynArray, PushOfAnOwnElementSurvivesGrowth) {
  DynArray<int32_t> a(0);
  a.push(42);
  // The pushed value lives in the array's own storage, which is replaced when the count reaches 2,
  // 4, 8 and 16. It must be read before the old block goes away.
  for (int i = 0; i < 20; ++i) a.push(a[0]);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(a[i], 42);
}

namespace {
// Both constructors add to live and the destructor subtracts, while assignment leaves it alone
// since no object begins or ends. A total of 0 therefore means constructions and destructions
// balance, spare slots included.
struct Counted {
  static int live;
  DynArray<float> values;
  Counted() { ++live; }
  Counted(const Counted& o) : values(o.values) { ++live; }
  Counted& operator=(const Counted& o) = default;
  ~Counted() { --live; }
};
int Counted::live = 0;
}  // namespace

TEST(DynArray, ClassElementsAreDeepCopiedAndAllSlotsDestroyed) {
  {
    DynArray<Counted> a(0);
    Counted c;
    c.values.push(1.5f);
    a.push(c);
    a.push(c);
    a[0].values.push(2.5f);
    EXPECT_EQ(a[1].values.count, 1);  // deep copies
    DynArray<Counted> b(a);
    EXPECT_EQ(b[0].values.count, 2);
    EXPECT_NE(b[0].values.items, a[0].values.items);
  }
  EXPECT_EQ(Counted::live, 0);
}
