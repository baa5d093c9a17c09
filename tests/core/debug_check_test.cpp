// DEBUG_CHECK: with the checks built in, an index outside a DynArray's count
// ends the process naming the condition; without them the condition is not
// even evaluated.
#include <gtest/gtest.h>

#include "core/debug_check.h"
#include "core/dyn_array.h"

#if defined(LUMINAL_DEBUG_CHECKS)
TEST(DebugCheckDeathTest, IndexOutsideTheCountEndsTheProcess) {
  DynArray<int32_t> a(3);
  a[2] = 7;
  EXPECT_EQ(a[2], 7);
  const int32_t outside[] = {3, -1, 4};  // the spare slot past the count is outside too
  for (int32_t index : outside) {
    EXPECT_DEATH({ a[index] = 1; }, "i >= 0 && i < count") << index;
  }
  const DynArray<int32_t>& constant = a;
  EXPECT_DEATH({ (void)constant[3]; }, "i >= 0 && i < count");
}
#else
TEST(DebugCheck, ReleaseBuildsDoNotEvaluateTheCondition) {
  int32_t evaluated = 0;
  DEBUG_CHECK(++evaluated > 0);
  EXPECT_EQ(evaluated, 0);
}
#endif
