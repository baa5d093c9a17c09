// A stereo track of float samples, the unit every instrument renders into
// and every effect processes. Writes past the end are dropped, so a note or
// a tail that runs beyond the rendered range is simply cut.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

struct StereoBuffer {
    std::vector<float> l, r;

    explicit StereoBuffer(size_t frames = 0) : l(frames, 0.0f), r(frames, 0.0f) {}
    size_t frames() const { return l.size(); }

    void add(int64_t i, double vl, double vr) {
        if (i < 0 || static_cast<size_t>(i) >= l.size()) return;
        l[static_cast<size_t>(i)] += static_cast<float>(vl);
        r[static_cast<size_t>(i)] += static_cast<float>(vr);
    }
    void mixFrom(const StereoBuffer& o, float gain) {
        for (size_t i = 0; i < l.size() && i < o.l.size(); ++i) {
            l[i] += o.l[i] * gain;
            r[i] += o.r[i] * gain;
        }
    }
};

// Constant-power pan: -1 left, 0 centre, +1 right.
struct Pan {
    double l, r;
    static Pan at(double pos) {
        double a = (pos + 1.0) * 0.25 * 3.141592653589793;
        return {std::cos(a) * 1.41421356, std::sin(a) * 1.41421356};
    }
};

}  // namespace synth
