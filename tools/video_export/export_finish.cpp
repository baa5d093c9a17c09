// The contact sheet and the summary of a finished export.
#include "tools/video_export/export_finish.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "devkit/frame_capture.h"
#include "tools/video_export/contact_sheet.h"
#include "tools/video_export/media_reader.h"

namespace {
// Reports a written export on stderr and, if asked, builds a contact sheet by reading pictures
// back from the output file. finishExport gets the frame numbers from downbeatFrames, decodes
// those frames and writes the sheet as a PNG. sheetOfExistingFile derives the rate, width and
// frame count from a file already on disk, then goes through finishExport as well.
constexpr int kSheetColumns = 8;
constexpr int kSheetCellWidth = 240;
}  // namespace

bool finishExport(const ExportOptions& o, const ExportSpan& span, int64_t frames) {
  std::error_code ignored;
  const double seconds = static_cast<double>(frames) / o.fps;
  const uintmax_t bytes = std::filesystem::file_size(o.output, ignored);
  // Units are decimal: 3,000,000 bytes over 10 s print as 3.0 MB and 2400 kbit/s.
  std::fprintf(stderr, "video_export: %s: %lld frames, %.3f s, %.1f MB, %.0f kbit/s\n", o.output.c_str(),
               static_cast<long long>(frames), seconds, static_cast<double>(bytes) / 1e6,
               seconds > 0.0 ? static_cast<double>(bytes) * 8.0 / seconds / 1000.0 : 0.0);
  // No sheet wanted, or no frames to show, counts as success.
  if (!o.sheet || frames <= 0) return true;
  std::vector<int64_t> wanted = downbeatFrames(span, frames);
  VideoTrack track;
  std::string error;
  if (!readVideoTrack(o.output, wanted, track, error)) {
    std::fprintf(stderr, "video_export: contact sheet: %s\n", error.c_str());
    return false;
  }
  std::vector<const Picture*> pictures;
  for (int64_t f : wanted) {
    auto found = track.pictures.find(f);
    // A frame that was not decoded is left out and the later ones close up.
    if (found != track.pictures.end()) pictures.push_back(&found->second);
  }
  // The min keeps cells from being wider than the video.
  Picture sheet = makeContactSheet(pictures, std::min(kSheetCellWidth, o.width), kSheetColumns);
  std::string why;
  if (sheet.width == 0 || !writePng(o.sheetPath, sheet, &why)) {
    // `why` is still empty when the sheet came out empty, because writePng is then not called.
    if (why.empty()) why = "cannot write the contact sheet " + o.sheetPath;
    std::fprintf(stderr, "video_export: %s\n", why.c_str());
    return false;
  }
  std::fprintf(stderr, "video_export: contact sheet %s, %zu bars\n", o.sheetPath.c_str(), pictures.size());
  return true;
}

int sheetOfExistingFile(const ExportOptions& o) {
  VideoTrack track;
  std::string error;
  // The empty list asks for no pictures; only the rate, width and timestamps are used here.
  if (!readVideoTrack(o.output, {}, track, error)) {
    std::fprintf(stderr, "video_export: %s\n", error.c_str());
    return 1;
  }
  // The end beat starts as 0 because beatOfFrame needs a span with its start and rate to work it
  // out. A rate of 29.97 rounds to 30.
  ExportSpan span{o.range ? o.rangeStart : 0.0, 0.0, static_cast<int>(std::lround(track.frameRate))};
  const int64_t frames = static_cast<int64_t>(track.pts.size());
  if (span.fps <= 0 || frames == 0) {
    std::fprintf(stderr, "video_export: %s holds no frames at a known rate\n", o.output.c_str());
    return 1;
  }
  span.endBeat = beatOfFrame(span, frames);
  // Works on a copy, so the caller's options keep their own rate and width.
  ExportOptions withRate = o;
  withRate.fps = span.fps;
  withRate.width = track.width;
  return finishExport(withRate, span, frames) ? 0 : 1;
}
