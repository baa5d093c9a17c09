// The loading screen's step, counted: the shader tests call buildAll
// without a loading screen and check how many steps it took.
#include "app/loading_screen.h"

int loadingStepsTaken = 0;

void advanceLoading() { ++loadingStepsTaken; }
