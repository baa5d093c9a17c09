// The end of a failed debug check: the fatal-error path with the condition.
#include "core/debug_check.h"

#if defined(LUMINAL_DEBUG_CHECKS)
#include "core/fatal.h"

void debugCheckFailed(const char* condition, const char* place) { fatalError2(condition, place); }
#endif
