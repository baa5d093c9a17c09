// The all-or-nothing fetch of the GL entry-point table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gl/gl_entry_table.h"

namespace {
// While this is null, every lookup succeeds.
const char* failingName = nullptr;
int asked = 0;
void* lookupExcept(const char* name) {
  ++asked;
  if (failingName && std::strcmp(name, failingName) == 0) return nullptr;
  // A non-null marker, not a real function: the tests only compare it with null.
  return reinterpret_cast<void*>(0x10);
}
}  // namespace

TEST(GlEntryTable, NamesInTableOrder) {
  EXPECT_STREQ(glEntryNames[0], "wglCreateContextAttribsARB");
  EXPECT_STREQ(glEntryNames[2], "wglSwapIntervalEXT");
  EXPECT_STREQ(glEntryNames[3], "glCreateShader");
  EXPECT_STREQ(glEntryNames[60], "glActiveTexture");
  EXPECT_STREQ(glEntryNames[111], "glBindImageTexture");
  EXPECT_STREQ(glEntryNames[118], "glDebugMessageInsertARB");
  // Compares each pair of names once, so a name entered twice in the table fails here.
  for (int i = 0; i < GL_ENTRY_COUNT; ++i)
    for (int j = i + 1; j < GL_ENTRY_COUNT; ++j) ASSERT_STRNE(glEntryNames[i], glEntryNames[j]);
}

TEST(GlEntryTable, CompleteLookupFillsEverySlot) {
  failingName = nullptr;
  asked = 0;
  fetchGlEntryPoints(lookupExcept);
  EXPECT_EQ(asked, GL_ENTRY_COUNT);
  for (int i = 0; i < GL_ENTRY_COUNT; ++i) EXPECT_NE(glEntryPoints[i], nullptr) << glEntryNames[i];
}

TEST(GlEntryTableDeathTest, MissingFirstOrLastNameEndsTheProcessNamingIt) {
  for (const char* name : {"wglCreateContextAttribsARB", "glDebugMessageInsertARB"}) {
    failingName = name;
    // The fetch runs in a child process, so its exit does not end the test run and the loop can go
    // on to the second name. The child sees failingName because it is set before the fork.
    EXPECT_EXIT(fetchGlEntryPoints(lookupExcept), ::testing::ExitedWithCode(1),
                std::string("missing GL entry point: ") + name);
  }
}

TEST(GlEntryTableDeathTest, LaterNamesAreNotAskedForAfterAMiss) {
  // A lookup that exits with code 2 if it is asked again after its miss.
  static bool missed = false;
  // With missed static, the lambda needs no capture and still converts to a plain function
  // pointer.
  auto lookup = [](const char* name) -> void* {
    if (missed) std::exit(2);
    if (std::strcmp(name, "glCreateShader") == 0) {
      missed = true;
      return nullptr;
    }
    return reinterpret_cast<void*>(0x10);
  };
  // Exit code 1 with the name shows that the fetch stopped at the miss; one more lookup would give
  // code 2 instead.
  EXPECT_EXIT(fetchGlEntryPoints(lookup), ::testing::ExitedWithCode(1), "glCreateShader");
}
