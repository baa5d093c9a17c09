// Waiting for the GPU during a long load step without leaving the window
// unanswered: the work queued so far is flushed and, until the driver
// reports it done, the loading messages are served every few milliseconds.
// Without a serve handler (tools that load without a window, tests, the
// frame loop) it does nothing and adds no wait.
#pragma once

// Ends one slice of a long load step.
void endLoadSlice();
