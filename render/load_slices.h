// Waiting for the GPU during a long load step without leaving the window
// unanswered: the work queued so far is flushed and, until the driver
// reports it done, pollLoading runs every few milliseconds. Without a poll
// handler (tests, the frame loop after the last step) it does nothing and
// adds no wait.
#pragma once

// Ends one slice of a long load step.
void endLoadSlice();
