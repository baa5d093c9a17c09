// A circular delay line with integer and interpolated reads; the building
// block of the echo, the reverb's diffusers and its feedback network.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace synth {

class DelayLine {
public:
    explicit DelayLine(size_t maxDelay = 1) : buf_(maxDelay + 2, 0.0) {}

    // Sample written `delay` writes ago (delay >= 1 reads the previous write).
    double read(size_t delay) const {
        size_t n = buf_.size();
        return buf_[(pos_ + n - delay % n) % n];
    }
    // Linear interpolation for modulated delays.
    double readFrac(double delay) const {
        double fl = std::floor(delay);
        double f = delay - fl;
        size_t d = static_cast<size_t>(fl);
        return read(d) * (1.0 - f) + read(d + 1) * f;
    }
    void write(double x) {
        buf_[pos_] = x;
        pos_ = (pos_ + 1) % buf_.size();
    }

private:
    std::vector<double> buf_;
    size_t pos_ = 0;
};

// Schroeder allpass: smears transients into a dense wash without colouring
// the spectrum; used in front of the reverb's feedback network.
class Allpass {
public:
    Allpass(size_t delay, double gain) : line_(delay), delay_(delay), g_(gain) {}
    double process(double x) {
        double d = line_.read(delay_);
        double v = x + g_ * d;
        line_.write(v);
        return d - g_ * v;
    }

private:
    DelayLine line_;
    size_t delay_;
    double g_;
};

}  // namespace synth
