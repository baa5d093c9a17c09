// DEBUG_CHECK(condition): a check of the engine's own assumptions (an index
// inside its array, a table of the size it must have). Built into the tests
// and tools (LUMINAL_DEBUG_CHECKS, see the top-level CMakeLists.txt); absent
// from the release show, where it compiles to nothing and evaluates nothing.
// A failed check ends the process with the condition and its place.
#pragma once

#if defined(LUMINAL_DEBUG_CHECKS)
[[noreturn]] void debugCheckFailed(const char* condition, const char* place);
#define DEBUG_CHECK_TEXT(x) #x
#define DEBUG_CHECK_LINE(x) DEBUG_CHECK_TEXT(x)
#define DEBUG_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : debugCheckFailed(#condition, __FILE__ ":" DEBUG_CHECK_LINE(__LINE__)))
#else
#define DEBUG_CHECK(condition) static_cast<void>(0)
#endif
