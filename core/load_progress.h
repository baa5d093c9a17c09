// Progress of the load: every load step ends with one advanceLoading call.
// What a step does is installed from above (the show draws its loading
// screen); with nothing installed a step does nothing.
#pragma once

typedef void (*LoadStepHandler)();

// Makes `handler` run at every load step from now on (null: nothing runs).
void setLoadStepHandler(LoadStepHandler handler);

// One load step done: runs the installed handler.
void advanceLoading();
