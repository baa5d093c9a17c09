// Ctrl+C (SIGINT) and SIGTERM during an export: the first asks the export to
// stop after the frame in hand and close a valid, shorter file; a second one
// ends the process at once.
#pragma once

void installStopRequest();
bool stopRequested();
