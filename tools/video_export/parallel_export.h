// The export in N processes: each renders one chunk of the frames into its
// own file (video only, starting one bar early), the parent shows their
// combined progress (every frame rendered, lead-ins included), then joins
// the chunks without re-encoding and adds the soundtrack, so the result has
// the frames and times of a one-process export. The parent itself opens no
// display. A lead-in costs a bar of frames per chunk: short ranges gain
// little from more processes.
#pragma once
#include "tools/video_export/export_options.h"

// The exit code, as renderExport's.
int parallelExport(const ExportOptions& options, const char* self);
