// Seeded white noise. Every voice owns its generator, seeded from the event
// it plays, so a note sounds the same wherever a render starts and the whole
// track is reproducible bit for bit.
#pragma once

#include <cstdint>

namespace synth {

class Noise {
public:
    explicit Noise(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
        if (state_ == 0) state_ = 1;
    }
    // xorshift64*: fast, good enough spectrum for audio, no global state.
    uint64_t nextBits() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [-1, 1).
    float next() { return static_cast<float>(static_cast<int64_t>(nextBits() >> 11) * (2.0 / 9007199254740992.0) - 1.0); }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(nextBits() >> 11) * (1.0 / 9007199254740992.0); }

private:
    uint64_t state_;
};

}  // namespace synth
