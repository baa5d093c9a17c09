// Restoring the display when a signal ends the show, with only
// async-signal-safe work inside the handlers. Interrupt, termination and
// hang-up signals set a flag that the main thread reads at its next message
// turn (where the window code may run), and so does a fault signal that
// another process sent; faults the kernel raised (and those signals when no
// main thread will look, or the second time) wake a restorer thread through
// a self-pipe and wait, bounded, for it. Either way one line goes to stderr
// and the signal then ends the process with its default action.
#pragma once

// Installs the handlers and starts the restorer thread; `restore` puts the
// display back. Once per process.
void installRestoreOnSignals(void (*restore)());
// True: the main thread takes interrupt, termination and hang-up signals at
// its message turns (a window whose display mode must be restored there).
// False (the default, headless): the restorer thread takes them.
void setMainThreadTakesSignals(bool takes);
// On the main thread at each message turn: a pending signal restores the
// display and ends the process by that signal. Returns when none is pending.
void endOnPendingSignal();
