// The studio's transport: where on the show's time line the picture is, and
// how it moves. Pure logic on beats (no GL, no device), so that every key's
// effect can be checked on its own. The show's beat grid is fixed: 4 beats
// to a bar, BEATS_PER_MINUTE (core/show_timing.h).
#pragma once
#include <cstdint>
#include <vector>

#include "core/show_timing.h"

constexpr float BEATS_PER_BAR = 4.0f;

class Transport {
 public:
  // `end`: the last beat the transport reaches (the end scene's start; the
  // studio never lets the end scene end the process). `sceneStarts`: the
  // scene start beats, for Page Up/Down.
  Transport(float end, std::vector<float> sceneStarts);

  float beat() const { return beat_; }
  float end() const { return end_; }
  bool playing() const { return playing_; }
  // 1/4, 1/2, 1 or 2.
  double speed() const;
  int32_t speedIndex() const { return speedIndex_; }
  // 0 when no loop is set, else 4, 8 or 16.
  int32_t loopLength() const { return loopLength_; }
  float loopStart() const { return loopStart_; }
  float loopEnd() const { return loopStart_ + static_cast<float>(loopLength_); }
  // The music plays only while playing at speed 1.
  bool musicAudible() const { return playing_ && speedIndex_ == kNormalSpeed; }
  // Counts every jump (seek, step, scrub, loop wrap), so that a clock that
  // follows the music knows when to move the music with it.
  uint32_t jumps() const { return jumps_; }
  // True when the transport jumped since the last call (once for any number
  // of jumps): the frame rendered next does not follow the one before, so
  // the picture starts afresh at the new beat.
  bool takeJump();

  void togglePlay() { playing_ = !playing_; }
  void setPlaying(bool playing) { playing_ = playing; }
  // Clamped to [0, end]. Every move of the transport goes through here.
  void seek(float beat);
  // Whole beats or bars: from a beat between grid lines the first step
  // lands on the grid line in that direction.
  void step(float beats);
  void stepBars(int32_t bars) { step(static_cast<float>(bars) * BEATS_PER_BAR); }
  void previousSceneStart();
  void nextSceneStart();
  void home() { seek(0.0f); }
  // Off -> 4 -> 8 -> 16 -> off, each loop the bar-aligned span of that
  // length that holds the current beat.
  void cycleLoop();
  void clearLoop() { loopLength_ = 0; }
  // Faster (up) or slower (down) through 1/4, 1/2, 1, 2, stopping at the ends.
  void faster();
  void slower();

  // Moves on by `seconds` of wall-clock time at the current speed while
  // playing; wraps from the loop's end to its start; stops at the end.
  void advance(double seconds);
  // Puts the transport at a beat that the music clock reports (no jump is
  // counted); loops and the end apply as in advance.
  void follow(float beat);

 private:
  static constexpr int32_t kNormalSpeed = 2;
  void wrapOrStop();

  float beat_ = 0.0f;
  float end_;
  std::vector<float> sceneStarts_;
  bool playing_ = false;
  int32_t speedIndex_ = kNormalSpeed;
  int32_t loopLength_ = 0;
  float loopStart_ = 0.0f;
  uint32_t jumps_ = 0;
  uint32_t takenJumps_ = 0;
};
