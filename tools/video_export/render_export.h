// The export in one process: the show's start-up headless on the manual
// clock, then every frame of the range (or of one chunk of it) in sequence,
// each picture encoded as it is read back. A whole export also encodes the
// soundtrack cut to the frames written; a chunk is video only and reports
// its plan and every finished frame to its parent.
#pragma once
#include "tools/video_export/export_options.h"

// The process's exit code: 0 done, 130 stopped by a signal (the file is
// valid and shorter, or absent when no frame was written), 1 a failure.
int renderExport(const ExportOptions& options);
