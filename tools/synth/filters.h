// Filters: the topology-preserving state-variable filter (trapezoidal
// integrators), which stays stable while its cutoff and resonance are swept
// every sample, plus one-pole low/high-pass sections for tone shaping,
// damping inside feedback loops and DC removal.
#pragma once

#include <algorithm>
#include <cmath>

namespace synth {

class Svf {
public:
    struct Out {
        double low, band, high;
    };

    // q: 0.5 is soft, 0.707 Butterworth, higher values ring.
    void set(double cutoffHz, double q, double sampleRate) {
        double fc = std::clamp(cutoffHz, 10.0, 0.45 * sampleRate);
        double g = std::tan(3.141592653589793 * fc / sampleRate);
        k_ = 1.0 / std::max(q, 0.3);
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }

    Out process(double v0) {
        double v3 = v0 - ic2_;
        double v1 = a1_ * ic1_ + a2_ * v3;
        double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        return {v2, v1, v0 - k_ * v1 - v2};
    }
    double lowpass(double x) { return process(x).low; }
    double highpass(double x) { return process(x).high; }
    double bandpass(double x) { return process(x).band; }

private:
    double k_ = 1.4, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
};

class OnePole {
public:
    void setLowpass(double cutoffHz, double sampleRate) {
        b_ = 1.0 - std::exp(-6.283185307179586 * cutoffHz / sampleRate);
    }
    double lowpass(double x) {
        z_ += b_ * (x - z_);
        return z_;
    }
    double highpass(double x) { return x - lowpass(x); }

private:
    double b_ = 1.0;
    double z_ = 0.0;
};

// Smooth saturation: a rational tanh approximation, exact at the clip point
// (|x| >= 3 gives exactly +-1) and cheap enough for every voice.
inline double softClip(double x) {
    if (x >= 3.0) return 1.0;
    if (x <= -3.0) return -1.0;
    double x2 = x * x;
    return x * (27.0 + x2) / (27.0 + 9.0 * x2);
}

// Drive into the soft clipper, normalised so that small signals keep their
// level whatever the drive.
inline double saturate(double x, double drive) {
    if (drive <= 1.0) return x;
    return softClip(x * drive) / drive;
}

}  // namespace synth
