// Band-limited oscillators. Saw and pulse use polyBLEP corrections at their
// discontinuities, which removes the audible aliasing of naive waveforms at
// the pitches we use (up to a few kHz) at a tiny cost per sample.
#pragma once

#include <cmath>

namespace synth {

constexpr double kTwoPi = 6.283185307179586;

// Residual that turns a unit step into a band-limited step; t is the phase in
// cycles, dt the phase increment per sample.
inline double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

class Oscillator {
public:
    void setPhase(double p) { phase_ = p - std::floor(p); }
    void setFrequency(double hz, double sampleRate) {
        dt_ = hz / sampleRate;
        if (dt_ > 0.49) dt_ = 0.49;  // keep the BLEP windows from overlapping
        if (dt_ < 0.0) dt_ = 0.0;
    }
    double phase() const { return phase_; }

    double sine() {
        double v = std::sin(kTwoPi * phase_);
        advance();
        return v;
    }
    double saw() {
        double v = 2.0 * phase_ - 1.0 - polyBlep(phase_, dt_);
        advance();
        return v;
    }
    // Pulse with duty cycle `width` (0.5 = square).
    double pulse(double width) {
        double v = phase_ < width ? 1.0 : -1.0;
        v += polyBlep(phase_, dt_);
        double t2 = phase_ - width;
        if (t2 < 0.0) t2 += 1.0;
        v -= polyBlep(t2, dt_);
        advance();
        // Remove the duty cycle's DC so narrow pulses sit around zero.
        return v - (2.0 * width - 1.0);
    }

private:
    void advance() {
        phase_ += dt_;
        if (phase_ >= 1.0) phase_ -= 1.0;
    }
    double phase_ = 0.0;
    double dt_ = 0.0;
};

inline double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

inline double centsToRatio(double cents) { return std::pow(2.0, cents / 1200.0); }

}  // namespace synth
