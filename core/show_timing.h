// The show's tempo and sample rate: the one home of the figures that turn
// samples, seconds and frames into beats. Free of dependencies, so the
// content tools can share it with the engine.
#pragma once

constexpr int SAMPLE_RATE = 44100;    // frames per second of music.ogg
constexpr int BEATS_PER_MINUTE = 101;
constexpr float BEATS_PER_SECOND = BEATS_PER_MINUTE / 60.0f;

// 44100 samples per second at 101 beats per minute, as the f32 26198.02
// (exactly 26198.01953125), used in a double-precision division.
constexpr float SAMPLES_PER_BEAT = 26198.02f;
