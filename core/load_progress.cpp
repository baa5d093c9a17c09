// The installed load-step and poll handlers and the calls that run them.
#include "core/load_progress.h"

namespace {
LoadStepHandler installedHandler = nullptr;
LoadStepHandler installedPoll = nullptr;
}  // namespace

void setLoadStepHandler(LoadStepHandler handler) { installedHandler = handler; }

void setLoadPollHandler(LoadStepHandler handler) { installedPoll = handler; }

void advanceLoading() {
  if (installedHandler) installedHandler();
}

void pollLoading() {
  if (installedPoll) installedPoll();
}

bool loadPolling() { return installedPoll != nullptr; }
