// The stop request's signal handler.
#include "tools/video_export/stop_request.h"

#include <csignal>

namespace {
volatile std::sig_atomic_t requested = 0;

void onSignal(int signal) {
  if (requested) {
    std::signal(signal, SIG_DFL);
    // The signal is blocked while its handler runs, so the raised one ends the process on return.
    std::raise(signal);
    return;
  }
  requested = 1;
}
}  // namespace

void installStopRequest() {
  // Zeroed flags leave out SA_RESTART, so blocking calls can fail with EINTR.
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool stopRequested() { return requested != 0; }
