// The measurements of show_metrics: per frame (mean luma, the share of the
// picture the craft covers, the change from the frame before) and per scene
// (the summary table). Pictures are 8-bit RGB as the frame renderer writes.
//
// The craft is found by difference: two renders of the same frames with two
// diagnostic views that show the same thing everywhere except on the mesh
// (the frame renderer's --view 2, where the mesh writes its texture
// coordinates, and --view 3, where it writes its albedo). A pixel belongs to
// the craft where the two differ by more than a threshold in any channel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/show_metrics/scene_table.h"

struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes per pixel, rows top down
};

struct MetricOptions {
  std::vector<double> hits;       // beats where the picture should hit
  double hitWindow = 0.5;         // a hit counts the frames in [hit, hit + window)
  double maxGap = 1.0;            // frames further apart than this are not compared
  double staticThreshold = 3.0;   // a change below this (mean |difference| of 255) is static
  int craftThreshold = 24;        // per-channel difference that marks a craft pixel
  double craftMinShare = 0.02;    // the craft "covers" the picture above this share
};

struct FrameSummary {
  double beat = 0.0;
  double meanLuma = 0.0;   // Rec. 709 weights on the stored values, 0..255
  double craftShare = -1;  // share of the picture, -1 when not measured
  double change = -1;      // mean |difference| to the previous frame, -1 when not compared
  double black = -1;       // luma of the darkest 0.5% (show_checks.h), -1 when not measured
  double bright = -1;      // luma of the brightest 0.5%
};

struct SceneMetrics {
  SceneRange scene;
  int frames = 0;
  double meanLuma = 0.0;
  int craftMeasured = 0;       // frames with a craft share
  int craftCovering = 0;       // of those, frames above craftMinShare
  double maxHitChange = -1;    // -1: no hit with a compared frame in the scene
  double maxHitBeat = 0.0;
  double medianChange = -1;    // -1: no compared frames
  double longestStatic = 0.0;  // beats
  double longestStaticStart = 0.0;
};

double meanLuma(const Frame& frame);
// Mean absolute difference over all channels of two same-size pictures.
double pictureChange(const Frame& a, const Frame& b);
// The picture in blocks of factor x factor pixels, each the mean of its
// block (partial blocks at the right and bottom edges are left out). The
// changes are measured on these, so film grain and dither, which average
// out within a block, do not count as motion.
Frame blockMeans(const Frame& frame, int factor);
constexpr int kChangeBlock = 8;
// Share of pixels where the two views differ by more than threshold.
double craftShare(const Frame& viewA, const Frame& viewB, int threshold);
bool sameSize(const Frame& a, const Frame& b);

// Per-scene figures from the frame summaries (sorted by beat). Frames
// outside every scene are ignored; a change belongs to the later frame.
std::vector<SceneMetrics> measureScenes(const std::vector<FrameSummary>& frames, const std::vector<SceneRange>& scenes,
                                        const MetricOptions& options);

// The downbeats (1, 5, 9, ...) before the end beat: the default hits.
std::vector<double> downbeats(double endBeat);
