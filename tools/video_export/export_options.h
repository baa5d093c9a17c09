// Command line of the video export.
#pragma once
#include <cstdio>
#include <string>

#include "tools/video_export/export_plan.h"
#include "tools/video_export/media_writer.h"

struct ExportOptions {
  std::string output;          // the video file (.mp4, or .mkv with --codec ffv1)
  int width = 1920;
  int height = 1080;
  int fps = 60;
  bool range = false;          // otherwise the whole show
  double rangeStart = 0.0;
  double rangeEnd = 0.0;
  VideoCodec codec = VideoCodec::H264;
  int crf = 16;
  std::string preset = "slow";
  int jobs = 1;
  // Frames each chunk after the first renders before its first kept frame,
  // so the passes that carry state from frame to frame have settled.
  int leadIn = static_cast<int>(kDefaultLeadInFrames);
  // The show's warm-up renders while loading (--warm-up). Off by default:
  // an export's first frame starts afresh, so they change only an export
  // from beat 0 (its first beat, as the show plays it).
  bool warmUp = false;
  bool poster = false;
  double posterBeat = 0.0;
  std::string posterPath;      // default: beside the video, _poster.png
  std::string sheetPath;       // default: beside the video, _sheet.png
  bool sheet = true;
  std::string dataDir;         // music.ogg and meshes.dat
  bool quiet = false;          // no progress bar
  bool sheetOnly = false;      // only the contact sheet of an existing --out file
  bool help = false;           // --help: the usage was printed, nothing to do
  std::string cacheDir;        // environment map cache; empty: always capture (--no-cache)
  // Set by the parent of a parallel export for each of its processes: which
  // of how many chunks this process renders (into --out, video only), and
  // the descriptor that is told the chunk's frames and every frame done.
  bool chunk = false;
  int chunkIndex = 0;
  int chunkCount = 1;
  int reportFd = -1;
};

// Parses argv; prints the problem and the usage to stderr and returns false
// on a bad command line.
bool parseExportOptions(int argc, char** argv, ExportOptions& options);
void printExportUsage(std::FILE* to = stderr);
