// Band-limited oscillators. Saw and pulse read mipmapped wavetables that
// hold only the harmonics below Nyquist for the pitch being played, so no
// partial ever folds back as an inharmonic alias; the pulse is the
// difference of two phase-shifted saws, which keeps that property.
#pragma once

#include <cmath>

namespace synth {

constexpr double kTwoPi = 6.283185307179586;

// The table set for one waveform family (built once, shared by all voices).
class SawTables {
public:
    static constexpr int kSize = 4096;
    static const SawTables& get();
    // Table whose harmonics all stay below Nyquist at `hz` (sample rate 44.1 kHz).
    const float* forFrequency(double hz) const;

private:
    SawTables();
    static constexpr int kTables = 24;  // half-octave steps from 20 Hz
    float data_[kTables][kSize + 1];    // +1: a guard sample for interpolation
};

class Oscillator {
public:
    void setPhase(double p) { phase_ = p - std::floor(p); }
    void setFrequency(double hz, double sampleRate) {
        dt_ = hz / sampleRate;
        if (dt_ > 0.49) dt_ = 0.49;
        if (dt_ < 0.0) dt_ = 0.0;
        table_ = SawTables::get().forFrequency(dt_ * 44100.0);
    }
    double phase() const { return phase_; }

    double sine() {
        double v = std::sin(kTwoPi * phase_);
        advance();
        return v;
    }
    double saw() {
        double v = read(phase_);
        advance();
        return v;
    }
    // Pulse with duty cycle `width` (0.5 = square), zero mean, 2 peak to peak.
    double pulse(double width) {
        double p2 = phase_ + width;
        if (p2 >= 1.0) p2 -= 1.0;
        double v = read(p2) - read(phase_);
        advance();
        return v;
    }

private:
    double read(double ph) const {
        if (!table_) table_ = SawTables::get().forFrequency(0.0);
        double x = ph * SawTables::kSize;
        int i = static_cast<int>(x);
        double f = x - i;
        return table_[i] + (table_[i + 1] - table_[i]) * f;
    }
    void advance() {
        phase_ += dt_;
        if (phase_ >= 1.0) phase_ -= 1.0;
    }
    double phase_ = 0.0;
    double dt_ = 0.0;
    mutable const float* table_ = nullptr;
};

inline double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

inline double centsToRatio(double cents) { return std::pow(2.0, cents / 1200.0); }

}  // namespace synth
