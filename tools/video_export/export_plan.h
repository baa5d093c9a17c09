// The frames and samples of an export: frame i of a range that starts at
// beat A shows beat A + i x (101/60) / fps on the manual clock, the frames
// are those before the range's end, and the soundtrack is cut to the same
// span. Also the split of the frames into chunks for parallel export, each
// later chunk rendering a lead-in of frames before its first. Pure
// arithmetic, no GL and no files.
#pragma once
#include <cstdint>
#include <vector>

#include "core/show_timing.h"

// In double precision (the f32 BEATS_PER_SECOND is off by 3e-8).
constexpr double kBeatsPerSecond = BEATS_PER_MINUTE / 60.0;
constexpr double kBeatsPerBar = 4.0;
// The music's bars start at beats 1, 5, 9, ... (beat 0 is a pickup).
constexpr double kFirstDownbeat = 1.0;

struct ExportSpan {
  double startBeat = 0.0;
  double endBeat = 0.0;  // exclusive
  int fps = 30;
};

// Frames whose beat lies before the end; a frame within a thousandth of a
// frame of the end is not counted (so a range typed to six digits gives the
// count its length in seconds promises).
int64_t frameCount(const ExportSpan& span);
double beatOfFrame(const ExportSpan& span, int64_t frame);
// The manual clock's value for a beat: the first sample at or past it.
uint32_t clockSamplesForBeat(double beat);

// Soundtrack samples (per channel, at `sampleRate`) of the span's start and
// of the end of frame `frames` (exclusive), so the sound lasts exactly as
// long as the frames written.
int64_t audioStartSample(const ExportSpan& span, int sampleRate);
int64_t audioSampleCount(const ExportSpan& span, int64_t frames, int sampleRate);

struct Chunk {
  int64_t firstFrame = 0;  // first frame kept
  int64_t endFrame = 0;    // exclusive
  int64_t leadFrames = 0;  // frames rendered before firstFrame and dropped
};
// Frames a chunk after the first renders before its first kept frame by
// default. The temporal accumulation carries its history from frame to
// frame and forgets a start that differs only slowly, per frame rendered:
// after 16 frames the first kept frame is still up to 52/255 off the
// one-process export, after 72 up to 11/255, after 144 (a bar at 60 fps)
// up to 3/255 on at most 6% of the pixels, within what H.264 changes.
constexpr int64_t kDefaultLeadInFrames = 144;
// Splits [0, frames) into `jobs` contiguous chunks of nearly equal size
// (fewer when there are fewer frames than jobs). Every chunk but one that
// starts at the range's start renders `leadFrames` frames early, fewer where
// that would reach before beat 0.
std::vector<Chunk> splitIntoChunks(const ExportSpan& span, int64_t frames, int jobs, int64_t leadFrames);

// Frame indices at the bars' downbeats inside the span (the first frame
// when no downbeat falls inside).
std::vector<int64_t> downbeatFrames(const ExportSpan& span, int64_t frames);
// The beat at which the show ends: where its first end scene starts (without
// one, where its last scene ends), or earlier where the music runs out
// (`musicFrames` above 0): the show's clock stops there and the show ends,
// so an export goes no further than a viewer sees.
double showEndBeat(bool hasEndScene, double endSceneStart, double lastSceneEnd, int64_t musicFrames);

// The frame nearest a beat, or -1 outside [0, frames).
int64_t frameNearestBeat(const ExportSpan& span, int64_t frames, double beat);
