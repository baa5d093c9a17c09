// After an export: the contact sheet (one frame per bar, decoded back from
// the file) and a one-line summary of the file.
#pragma once
#include <cstdint>

#include "tools/video_export/export_options.h"
#include "tools/video_export/export_plan.h"

// False when the sheet cannot be made or written.
bool finishExport(const ExportOptions& options, const ExportSpan& span, int64_t frames);
// The contact sheet of a file made before: its frames and frame rate are
// read from it, its first frame is taken to show the options' range start.
int sheetOfExistingFile(const ExportOptions& options);
