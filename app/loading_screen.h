// The loading screen's progress: every load step ends with one call. The
// loading screen (app/loading_screen.cpp) implements it.
#pragma once

void advanceLoading();
