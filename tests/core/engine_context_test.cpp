// The engine context singleton and its accessors.
#include <gtest/gtest.h>

#include "core/engine_context.h"

TEST(EngineContext, OneInstanceWithEmptyMembers) {
  EngineContext& a = EngineContext::instance();
  EngineContext& b = EngineContext::instance();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.scenes.count, 0);
  EXPECT_EQ(a.scenes.capacity, 1);
  EXPECT_EQ(a.postGraph, nullptr);
  EXPECT_EQ(a.textLayerTexture, 0u);
  EXPECT_EQ(a.params.values.count, 0);
}

// The singleton keeps its contents for the whole process, so the text item figures hold only if
// nothing added an item earlier.
TEST(EngineContext, EnvironmentMapAccessorIsBounded) {
  EngineContext& context = EngineContext::instance();
  // A made-up address is enough here because the test only compares the pointer.
  auto* fake = reinterpret_cast<EnvironmentMap*>(0x1000);
  int32_t index = context.addEnvironmentMap(fake);
  EXPECT_EQ(context.environmentMap(index), fake);
  EXPECT_EQ(context.environmentMap(-1), nullptr);
  EXPECT_EQ(context.environmentMap(context.environmentMapCount()), nullptr);
  // A null item is still stored: it gets index 0 and raises the count to 1.
  EXPECT_EQ(context.addTextItem(nullptr), 0);
  EXPECT_EQ(context.textItemCount(), 1);
}
