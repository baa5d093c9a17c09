// The soundtrack for an export: music.ogg decoded whole by the engine's own
// decoder, and the part of it an export covers (silence past its end).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Soundtrack {
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
  int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// False (with `error` set) when the file cannot be read or decoded.
bool loadSoundtrack(const std::string& path, Soundtrack& out, std::string& error);

// `count` sample frames from `start` on, interleaved; frames outside the
// decoded music are silent.
std::vector<int16_t> soundtrackSlice(const Soundtrack& track, int64_t start, int64_t count);
