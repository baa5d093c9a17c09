// Frame, sample and chunk arithmetic of an export.
#include "tools/video_export/export_plan.h"

#include <algorithm>
#include <cmath>

#include "core/demo_globals.h"

namespace {
// At 101 beats per minute and 60 fps this is about 0.02806 beats.
double beatsPerFrame(const ExportSpan& span) { return kBeatsPerSecond / span.fps; }
}  // namespace

int64_t frameCount(const ExportSpan& span) {
  // The comparison is negated so that a NaN beat also gives 0 frames.
  if (!(span.endBeat > span.startBeat) || span.fps <= 0) return 0;
  double frames = (span.endBeat - span.startBeat) / beatsPerFrame(span);
  // Frame 0 sits on the start, so a begun frame counts: a length of 10.2 frames gives 11, while
  // 10.0005 gives 10.
  return std::max<int64_t>(0, static_cast<int64_t>(std::ceil(frames - 1e-3)));
}

double beatOfFrame(const ExportSpan& span, int64_t frame) {
  return span.startBeat + static_cast<double>(frame) * beatsPerFrame(span);
}

uint32_t clockSamplesForBeat(double beat) {
  if (beat <= 0.0) return 0;
  // A hair below the exact product, so a beat that is a whole number of
  // samples is not pushed to the next one by rounding.
  return static_cast<uint32_t>(std::ceil(beat * static_cast<double>(SAMPLES_PER_BEAT) - 1e-6));
}

int64_t audioStartSample(const ExportSpan& span, int sampleRate) {
  return static_cast<int64_t>(std::llround(span.startBeat / kBeatsPerSecond * sampleRate));
}

// Rounds the running total instead of one frame's length, so errors do not add up: at 44100 Hz and
// 24 fps, 1 frame gives 1838 samples and 2 give 3675.
int64_t audioSampleCount(const ExportSpan& span, int64_t frames, int sampleRate) {
  return static_cast<int64_t>(std::llround(static_cast<double>(frames) * sampleRate / span.fps));
}

std::vector<Chunk> splitIntoChunks(const ExportSpan& span, int64_t frames, int jobs, int64_t leadFrames) {
  std::vector<Chunk> chunks;
  if (frames <= 0 || jobs <= 0) return chunks;
  int64_t count = std::min<int64_t>(jobs, frames);
  for (int64_t k = 0; k < count; ++k) {
    Chunk c;
    // Multiplying before dividing makes each chunk end where the next starts: 10 frames in 3
    // chunks give 0-3, 3-6 and 6-10. As count is at most frames, no chunk is empty.
    c.firstFrame = frames * k / count;
    c.endFrame = frames * (k + 1) / count;
    if (c.firstFrame > 0) {
      // Frames before the range's start are allowed, down to beat 0.
      int64_t beforeZero = static_cast<int64_t>(std::floor(beatOfFrame(span, c.firstFrame) / beatsPerFrame(span) + 1e-6));
      // For a range from beat 0, a chunk starting at frame 100 has its lead-in of 144 cut to 100.
      c.leadFrames = std::max<int64_t>(0, std::min(leadFrames, beforeZero));
    }
    chunks.push_back(c);
  }
  return chunks;
}

std::vector<int64_t> downbeatFrames(const ExportSpan& span, int64_t frames) {
  std::vector<int64_t> result;
  if (frames <= 0) return result;
  // The first downbeat at or after the start: from beat 6, ceil(5 / 4) is 2 bars, which gives beat
  // 9.
  double first = kFirstDownbeat + kBeatsPerBar * std::ceil((span.startBeat - kFirstDownbeat) / kBeatsPerBar);
  if (first < 0.0) first += kBeatsPerBar;
  for (double beat = first; beat < span.endBeat; beat += kBeatsPerBar) {
    int64_t frame = frameNearestBeat(span, frames, beat);
    // A downbeat just before the end can round to the index `frames`, which comes back as -1 and
    // is left out.
    if (frame >= 0 && (result.empty() || result.back() != frame)) result.push_back(frame);
  }
  if (result.empty()) result.push_back(0);
  return result;
}

double showEndBeat(bool hasEndScene, double endSceneStart, double lastSceneEnd, int64_t musicFrames) {
  const double end = hasEndScene ? endSceneStart : lastSceneEnd;
  if (musicFrames <= 0) return end;
  return std::min(end, static_cast<double>(musicFrames) / static_cast<double>(SAMPLES_PER_BEAT));
}

int64_t frameNearestBeat(const ExportSpan& span, int64_t frames, double beat) {
  // Rounding comes before the range check, so a beat less than half a frame before the start still
  // gives frame 0.
  int64_t frame = static_cast<int64_t>(std::llround((beat - span.startBeat) / beatsPerFrame(span)));
  return frame >= 0 && frame < frames ? frame : -1;
}
