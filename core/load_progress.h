// Progress of the load: every load step ends with one advanceLoading call.
// What a step does is installed from above (the show draws its loading
// screen); with nothing installed a step does nothing. A step that takes
// long runs in slices and calls serveLoading between them, so that the
// window keeps answering (Escape, closing, the ending signals) without the
// bar moving.
#pragma once

typedef void (*LoadStepHandler)();

// Makes `handler` run at every load step from now on (null: nothing runs).
void setLoadStepHandler(LoadStepHandler handler);

// One load step done: runs the installed handler.
void advanceLoading();

// Makes `handler` run at every serveLoading call (null: nothing runs). The
// show installs one for its loading and removes it with the last step.
void setLoadServeHandler(LoadStepHandler handler);
// Between two slices of a long load step: serves the waiting messages.
void serveLoading();
// True while a serve handler is installed (long steps then wait for their
// slices, serving the messages while they wait).
bool loadServing();
