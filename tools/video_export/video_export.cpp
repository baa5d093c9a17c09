// video_export: the show as a video file, rendered frame by frame on the
// manual clock (see render_export.h) in one process or, with --jobs N, in N
// processes whose chunks are joined (see parallel_export.h).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

#include "app/project_reader.h"
#include "seam/window.h"
#include "tools/option_checks.h"
#include "tools/video_export/export_finish.h"
#include "tools/video_export/export_options.h"
#include "tools/video_export/parallel_export.h"
#include "tools/video_export/render_export.h"
#include "tools/video_export/stop_request.h"

int main(int argc, char** argv) {
  ExportOptions o;
  if (!parseExportOptions(argc, argv, o)) return 2;
  if (o.help) return 0;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platformSetProgramName("video_export");
  // Beats past the end scene's start have no frames: refused before loading.
  const double showEnd = endSceneStart(embeddedProject());
  if (showEnd >= 0.0) {
    if (o.range && (!beatInShow("video_export", "--range start", o.rangeStart, showEnd) ||
                    !beatInShow("video_export", "--range end", o.rangeEnd, showEnd, true))) {
      return 2;
    }
    if (o.poster && !beatInShow("video_export", "--poster", o.posterBeat, showEnd)) return 2;
  }
  // Paths given on the command line are taken from where the tool started;
  // music.ogg and meshes.dat are read from the data folder.
  std::error_code error;
  o.output = std::filesystem::absolute(o.output, error).string();
  o.posterPath = std::filesystem::absolute(o.posterPath, error).string();
  o.sheetPath = std::filesystem::absolute(o.sheetPath, error).string();
  if (!o.cacheDir.empty()) o.cacheDir = std::filesystem::absolute(o.cacheDir, error).string();
  // The folders of the outputs are made and checked before the minutes of
  // loading.
  for (const std::string* path : {&o.output, &o.posterPath, &o.sheetPath}) {
    if (o.sheetOnly && path != &o.sheetPath) continue;
    if (path == &o.posterPath && !o.poster) continue;
    if (path == &o.sheetPath && (!o.sheet || o.chunk)) continue;
    const std::filesystem::path folder = std::filesystem::path(*path).parent_path();
    std::string why;
    std::error_code made, checked;
    std::filesystem::create_directories(folder, made);
    if (!std::filesystem::is_directory(folder, checked)) {
      why = "cannot write into " + folder.string() + ": " + (made ? made.message() : std::string("not a folder"));
    }
    if (!why.empty() || !folderIsWritable(folder.string(), why)) {
      std::fprintf(stderr, "video_export: %s\n", why.c_str());
      return 1;
    }
  }
  std::string self = std::filesystem::canonical("/proc/self/exe", error).string();
  if (chdir(o.dataDir.c_str()) != 0) {
    std::fprintf(stderr, "video_export: cannot enter %s\n", o.dataDir.c_str());
    return 2;
  }
  av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics stay quiet
  installStopRequest();
  if (o.sheetOnly) return sheetOfExistingFile(o);
  if (o.jobs > 1 && !o.chunk) return parallelExport(o, self.c_str());
  return renderExport(o);
}
