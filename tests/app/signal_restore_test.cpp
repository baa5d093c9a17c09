// Signals that end the show restore the display first (one line on stderr
// says so) and then end the process by that signal: interrupt, termination
// and hang-up, a SIGSEGV sent to it and a real fault. Headless, the
// restorer thread does the work; under a real display the main thread does
// it at its next message turn (tests/app/signals_under_xvfb.sh).
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "seam/window.h"

namespace {

void noCoreFiles() {
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);  // a fault must not write a core file here
}

[[noreturn]] void openThenRaise(int sig) {
  noCoreFiles();
  platformOpenDisplay(64, 64);
  raise(sig);
  _exit(3);
}

[[noreturn]] void openThenFault() {
  noCoreFiles();
  platformOpenDisplay(64, 64);
  *static_cast<volatile int*>(nullptr) = 1;
  _exit(3);
}

TEST(SignalRestoreDeathTest, EachEndingSignalRestoresTheDisplayThenEndsByThatSignal) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGSEGV}) {
    SCOPED_TRACE(sig);
    EXPECT_EXIT(openThenRaise(sig), ::testing::KilledBySignal(sig), "ended by signal [0-9]+ .*display restored");
  }
  EXPECT_EXIT(openThenFault(), ::testing::KilledBySignal(SIGSEGV), "ended by signal 11 .*display restored");
}

}  // namespace
