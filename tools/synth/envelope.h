// ADSR envelope, evaluated per sample. Attack is linear (a clean, fast rise);
// decay and release are exponential approaches, which sound natural and can
// never overshoot or go negative. The note length (gate) is known up front,
// as everything here is rendered offline.
#pragma once

#include <cmath>

namespace synth {

struct AdsrShape {
    double attack;   // seconds to full level
    double decay;    // time constant of the fall to the sustain level, seconds
    double sustain;  // level 0..1
    double release;  // time constant after the gate ends, seconds
};

class Adsr {
public:
    Adsr(const AdsrShape& s, double gateSeconds, double sampleRate)
        : s_(s), gate_(gateSeconds), dt_(1.0 / sampleRate),
          decayCoef_(coef(s.decay, sampleRate)), releaseCoef_(coef(s.release, sampleRate)) {}

    // Seconds after the gate at which the level is below -80 dB.
    static double tailSeconds(const AdsrShape& s) { return s.release * 9.25; }  // ln(1e4) = 9.21

    double next() {
        if (t_ < gate_) {
            if (t_ < s_.attack) {
                level_ = t_ / s_.attack;
            } else {
                if (!decaying_) {
                    level_ = 1.0;  // attack done (or none): start the decay from the top
                    decaying_ = true;
                }
                level_ = s_.sustain + (level_ - s_.sustain) * decayCoef_;
            }
        } else {
            level_ *= releaseCoef_;
        }
        t_ += dt_;
        return level_;
    }

private:
    static double coef(double tau, double sr) { return tau > 0.0 ? std::exp(-1.0 / (tau * sr)) : 0.0; }
    AdsrShape s_;
    double gate_;
    double dt_;
    double decayCoef_;
    double releaseCoef_;
    double t_ = 0.0;
    double level_ = 0.0;
    bool decaying_ = false;
};

}  // namespace synth
