// The installed load-step handler and the call that runs it.
#include "core/load_progress.h"

namespace {
LoadStepHandler installedHandler = nullptr;
}

void setLoadStepHandler(LoadStepHandler handler) { installedHandler = handler; }

void advanceLoading() {
  if (installedHandler) installedHandler();
}
