// Progress of the load: every load step ends with one advanceLoading call.
// What a step does is installed from above (the show draws its loading
// screen); with nothing installed a step does nothing. A long step may be
// cut into slices: between them it calls pollLoading, which keeps the window
// responsive (the show ends on Escape) without moving the bar.
#pragma once

typedef void (*LoadStepHandler)();

// Makes `handler` run at every load step from now on (null: nothing runs).
void setLoadStepHandler(LoadStepHandler handler);

// Makes `handler` run at every pollLoading call (null: nothing runs).
void setLoadPollHandler(LoadStepHandler handler);

// One load step done: runs the installed handler.
void advanceLoading();

// Between two slices of one load step: runs the installed poll handler.
void pollLoading();
// True while a poll handler is installed: a long step then waits for each
// of its slices on the GPU, polling while it waits.
bool loadPolling();
