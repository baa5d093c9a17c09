// The format of the music output: 16-bit PCM at 44100 Hz with the file's
// channel count, as the fields of a wave-out format record.
#pragma once
#include <cstdint>

constexpr uint32_t MUSIC_SAMPLE_RATE = 44100;

struct PcmFormat {
  uint16_t formatTag;           // 1: PCM
  uint16_t channels;
  uint32_t samplesPerSecond;
  uint32_t averageBytesPerSecond;
  uint16_t blockAlign;          // bytes per frame
  uint16_t bitsPerSample;
  uint16_t extraSize;
};

constexpr PcmFormat pcmFormatFor(int32_t channels) {
  uint16_t frameBytes = static_cast<uint16_t>(channels * 2);
  return PcmFormat{1, static_cast<uint16_t>(channels), MUSIC_SAMPLE_RATE, MUSIC_SAMPLE_RATE * frameBytes,
                   frameBytes, 16, 0};
}
