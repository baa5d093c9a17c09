// The loading screen's step, counted: the shader tests call buildAll
// without a loading screen and check how many steps it took.
#include "core/load_progress.h"

int loadingStepsTaken = 0;

namespace {
void countStep() { ++loadingStepsTaken; }
const bool counterInstalled = (setLoadStepHandler(countStep), true);
}  // namespace
