// Transport moves: seeks, steps, scene starts, loops and speeds.
#include "studio/transport.h"

#include <cmath>
#include <utility>

namespace {
constexpr double kSpeeds[4] = {0.25, 0.5, 1.0, 2.0};
// In step() this is a fraction of the unit, so 0.004 beats for bars; the scene searches use it as
// beats.
constexpr float kGridTolerance = 1e-3f;
constexpr double kBeatsPerSecond = BEATS_PER_MINUTE / 60.0;
}  // namespace

Transport::Transport(float end, std::vector<float> sceneStarts) : end_(end), sceneStarts_(std::move(sceneStarts)) {}

double Transport::speed() const { return kSpeeds[speedIndex_]; }

void Transport::seek(float beat) {
  if (!(beat > 0.0f)) beat = 0.0f;  // NaN too
  if (beat > end_) beat = end_;
  beat_ = beat;
  // Counts even when clamping leaves the beat where it was.
  ++jumps_;
}

bool Transport::takeJump() {
  const bool jumped = jumps_ != takenJumps_;
  takenJumps_ = jumps_;
  return jumped;
}

void Transport::step(float beats) {
  const float unit = std::fabs(beats) >= BEATS_PER_BAR ? BEATS_PER_BAR : 1.0f;
  // From beat 5.5, step(4) gives count 1 and grid 1, so beat 8; step(-4) gives grid 2, so beat 4.
  const float count = beats / unit;
  // The grid line at or just behind (or ahead of) the beat, then whole units.
  float grid = count > 0.0f ? std::floor(beat_ / unit + kGridTolerance) : std::ceil(beat_ / unit - kGridTolerance);
  seek((grid + count) * unit);
}

void Transport::previousSceneStart() {
  float best = 0.0f;
  // The starts may be in any order; with none earlier, the move goes to beat 0.
  for (float s : sceneStarts_)
    if (s < beat_ - kGridTolerance && s > best) best = s;
  seek(best);
}

void Transport::nextSceneStart() {
  float best = end_;
  for (float s : sceneStarts_)
    if (s > beat_ + kGridTolerance && s < best) best = s;
  seek(best);
}

void Transport::cycleLoop() {
  loopLength_ = loopLength_ == 0 ? 4 : (loopLength_ >= 16 ? 0 : loopLength_ * 2);
  if (loopLength_ == 0) return;
  const float length = static_cast<float>(loopLength_);
  // At beat 13 with length 8, the loop starts at 8 and ends at 16.
  loopStart_ = std::floor(beat_ / length) * length;
}

void Transport::faster() {
  if (speedIndex_ < 3) ++speedIndex_;
}

void Transport::slower() {
  if (speedIndex_ > 0) --speedIndex_;
}

void Transport::wrapOrStop() {
  // Tested before the end, so a loop that finishes exactly at end_ wraps instead of stopping.
  if (loopLength_ != 0 && beat_ >= loopEnd()) {
    const float length = static_cast<float>(loopLength_);
    // Keeps the overshoot: in a loop from 8 to 12, beat 12.5 becomes 8.5.
    seek(loopStart_ + std::fmod(beat_ - loopStart_, length));
  } else if (beat_ >= end_) {
    // Set directly, so stopping counts no jump.
    beat_ = end_;
    playing_ = false;
  }
}

void Transport::advance(double seconds) {
  if (!playing_ || !(seconds > 0.0)) return;
  beat_ = static_cast<float>(static_cast<double>(beat_) + seconds * kBeatsPerSecond * speed());
  wrapOrStop();
}

void Transport::follow(float beat) {
  if (!playing_) return;
  beat_ = beat < 0.0f ? 0.0f : beat;
  wrapOrStop();
}
