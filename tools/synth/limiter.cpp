// Look-ahead limiter and glue compressor (see limiter.h).
#include "tools/synth/limiter.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "tools/synth/timing.h"

namespace synth {

void limit(StereoBuffer& buf, const LimiterSettings& s) {
    const size_t n = buf.frames();
    const size_t w = std::max<size_t>(1, static_cast<size_t>(s.lookaheadMs * 0.001 * kSampleRate));
    const double rel = 1.0 - std::exp(-1.0 / (s.releaseMs * 0.001 * kSampleRate));

    // Gain each sample needs to stay at the ceiling.
    std::vector<double> need(n);
    for (size_t i = 0; i < n; ++i) {
        double p = std::max(std::fabs(buf.l[i]), std::fabs(buf.r[i]));
        need[i] = p > s.ceiling ? s.ceiling / p : 1.0;
    }
    // hold[i] = min(need[i - w + 1 .. i]), via a monotonic queue; then the
    // release, which may only lower it further.
    std::vector<double> env(n);
    std::deque<size_t> q;
    double e = 1.0;
    for (size_t i = 0; i < n; ++i) {
        while (!q.empty() && need[q.back()] >= need[i]) q.pop_back();
        q.push_back(i);
        while (q.front() + w <= i) q.pop_front();
        e = std::min(need[q.front()], e + (1.0 - e) * rel);
        env[i] = e;
    }
    // Sample t gets the mean of env[t .. t + w - 1]; each of those windowed
    // minima covers t, so the mean is at most need[t].
    double sum = 0.0;
    for (size_t j = 0; j < w; ++j) sum += j < n ? env[j] : 1.0;
    for (size_t t = 0; t < n; ++t) {
        double g = sum / static_cast<double>(w);
        // Rounding of the running sum must never push a sample over.
        g = std::min(g, need[t]);
        buf.l[t] = static_cast<float>(buf.l[t] * g);
        buf.r[t] = static_cast<float>(buf.r[t] * g);
        sum -= env[t];
        sum += t + w < n ? env[t + w] : 1.0;
    }
}

void compress(StereoBuffer& buf, const CompressorSettings& s) {
    const double att = std::exp(-1.0 / (s.attackMs * 0.001 * kSampleRate));
    const double rel = std::exp(-1.0 / (s.releaseMs * 0.001 * kSampleRate));
    const double makeup = dbToGain(s.makeupDb);
    double envDb = -120.0;
    for (size_t i = 0; i < buf.frames(); ++i) {
        double p = std::max(std::fabs(buf.l[i]), std::fabs(buf.r[i]));
        double lvl = gainToDb(p);
        double c = lvl > envDb ? att : rel;
        envDb = lvl + (envDb - lvl) * c;
        double over = envDb - s.thresholdDb;
        double gr = 0.0;
        double slope = 1.0 - 1.0 / s.ratio;
        if (2.0 * over >= s.kneeDb) gr = slope * over;
        else if (2.0 * over > -s.kneeDb) gr = slope * (over + s.kneeDb / 2) * (over + s.kneeDb / 2) / (2.0 * s.kneeDb);
        double g = dbToGain(-gr) * makeup;
        buf.l[i] = static_cast<float>(buf.l[i] * g);
        buf.r[i] = static_cast<float>(buf.r[i] * g);
    }
}

}  // namespace synth
