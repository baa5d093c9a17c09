// The installed load-step and serve handlers and the calls that run them.
#include "core/load_progress.h"

namespace {
LoadStepHandler installedHandler = nullptr;
LoadStepHandler installedServe = nullptr;
}  // namespace

void setLoadStepHandler(LoadStepHandler handler) { installedHandler = handler; }

void advanceLoading() {
  if (installedHandler) installedHandler();
}

void setLoadServeHandler(LoadStepHandler handler) { installedServe = handler; }

void serveLoading() {
  if (installedServe) installedServe();
}

bool loadServing() { return installedServe != nullptr; }
