// Signals that end the show, handled without calling anything that is not
// async-signal-safe from the handler: the handler sets a flag or writes a
// byte to a pipe, polls for the restorer's answer and re-raises the signal
// with its default action; the window code runs on an ordinary thread.
#include "platform/linux/restore_on_signal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include "seam/window.h"

namespace {
constexpr int kRestoreWaitMs = 5000;  // a restorer stuck behind the faulting code gives up (a loaded machine needs seconds)
const int kDeferrable[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void (*restoreDisplay)() = nullptr;
volatile sig_atomic_t mainThreadTakes = 0;
volatile sig_atomic_t pendingSignal = 0;
int wakePipe[2] = {-1, -1};  // handler -> restorer: the signal number
int donePipe[2] = {-1, -1};  // restorer -> handler: the display is back

void restoreAndSay(int sig) {
  if (restoreDisplay) restoreDisplay();
  std::fprintf(stderr, "%s: ended by signal %d (%s), display restored\n", platformProgramName(), sig, strsignal(sig));
  std::fflush(stderr);
}

[[noreturn]] void endBy(int sig) {
  std::signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);  // the signal was blocked: leave with its conventional code
}

void* restorerMain(void*) {
  unsigned char sig = 0;
  while (read(wakePipe[0], &sig, 1) != 1) {
    if (errno != EINTR) return nullptr;
  }
  restoreAndSay(sig);
  // One answer per handler that may be waiting (several threads can fault).
  const unsigned char done = 1;
  for (int i = 0; i < 16; ++i) (void)!write(donePipe[1], &done, 1);
  return nullptr;
}

// Async-signal-safe: write, poll, signal and raise only.
void viaRestorer(int sig) {
  const unsigned char byte = static_cast<unsigned char>(sig);
  (void)!write(wakePipe[1], &byte, 1);
  pollfd answer{donePipe[0], POLLIN, 0};
  poll(&answer, 1, kRestoreWaitMs);
  signal(sig, SIG_DFL);
  raise(sig);  // blocked while the handler runs: taken as it returns
}

bool isFault(int sig) {
  for (int fault : kFaults) {
    if (fault == sig) return true;
  }
  return false;
}

// Interrupt, termination and hang-up signals are requests to end, and so is
// a fault signal that another process sent (kill, sigqueue, tgkill): the
// faulting code is not on this thread, so the main thread may still be
// drawing and the window code must not run beside it. Those wait for the
// main thread's next message turn when it takes them. A fault the kernel
// raised, a second request, or any signal while headless goes to the
// restorer at once.
void onSignal(int sig, siginfo_t* info, void*) {
  const int saved = errno;
  const bool kernelFault = isFault(sig) && info && info->si_code > 0;
  if (!kernelFault && mainThreadTakes && pendingSignal == 0) {
    pendingSignal = sig;
  } else {
    viaRestorer(sig);
  }
  errno = saved;
}

void install(int sig) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  sigaction(sig, &action, nullptr);
}
}  // namespace

void installRestoreOnSignals(void (*restore)()) {
  restoreDisplay = restore;
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (pipe(wakePipe) != 0 || pipe(donePipe) != 0) return;  // no handlers: default actions stay
  // The restorer blocks every signal, so the handlers run on other threads.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pthread_t restorer;
  const bool started = pthread_create(&restorer, nullptr, restorerMain, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!started) return;
  pthread_detach(restorer);
  for (int sig : kDeferrable) install(sig);
  for (int sig : kFaults) install(sig);
}

void setMainThreadTakesSignals(bool takes) { mainThreadTakes = takes ? 1 : 0; }

void endOnPendingSignal() {
  const int sig = pendingSignal;
  if (sig == 0) return;
  restoreAndSay(sig);
  endBy(sig);
}
