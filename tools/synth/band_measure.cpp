// Band measures for the check (see band_measure.h).
#include "tools/synth/band_measure.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/synth/filters.h"

namespace synth {
namespace {

// Measures stereo audio, either split into frequency bands or over a range of frames. Both
// splitting functions run the samples in order through crossover filters that carry state from
// frame to frame, with separate filters for each side and output. The range measures keep no
// state, clamp their end to the buffer length and accumulate in double. Power turns into decibels
// through one floored conversion, while the per-step band powers stay linear sums.
constexpr double kButterworthQ = 0.7071067811865476;

// The floor keeps the logarithm finite: zero power reads -300 dB.
double toDb(double power) { return 10.0 * std::log10(std::max(power, 1e-30)); }

// Two cascaded Butterworth sections per side and per band.
struct Lr4 {
    // Both low() and high() advance these same two sections, so one instance must serve a single
    // side and a single output; calling both per sample would corrupt the filter state.
    Svf a, b;
    void set(double hz, double sr) {
        a.set(hz, kButterworthQ, sr);
        b.set(hz, kButterworthQ, sr);
    }
    double low(double x) { return b.lowpass(a.lowpass(x)); }
    double high(double x) { return b.highpass(a.highpass(x)); }
};

}  // namespace

BandSplit splitBands(const StereoBuffer& in, double hz, double sr) {
    const size_t n = in.frames();
    BandSplit out{StereoBuffer(n), StereoBuffer(n)};
    Lr4 lowL, lowR, highL, highR;
    lowL.set(hz, sr);
    lowR.set(hz, sr);
    highL.set(hz, sr);
    highR.set(hz, sr);
    for (size_t i = 0; i < n; ++i) {
        out.low.l[i] = static_cast<float>(lowL.low(in.l[i]));
        out.low.r[i] = static_cast<float>(lowR.low(in.r[i]));
        out.high.l[i] = static_cast<float>(highL.high(in.l[i]));
        out.high.r[i] = static_cast<float>(highR.high(in.r[i]));
    }
    return out;
}

double correlation(const StereoBuffer& b, size_t from, size_t to) {
    to = std::min(to, b.frames());
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (size_t i = from; i < to; ++i) {
        lr += static_cast<double>(b.l[i]) * b.r[i];
        ll += static_cast<double>(b.l[i]) * b.l[i];
        rr += static_cast<double>(b.r[i]) * b.r[i];
    }
    // Avoids dividing by zero: two silent sides give 1, a single silent side gives 0.
    if (ll <= 1e-20 || rr <= 1e-20) return ll <= 1e-20 && rr <= 1e-20 ? 1.0 : 0.0;
    return lr / std::sqrt(ll * rr);
}

double powerDb(const StereoBuffer& b, size_t from, size_t to) {
    to = std::min(to, b.frames());
    // Also protects the unsigned subtraction below, which would wrap if to were less than from.
    if (to <= from) return toDb(0.0);
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += 0.5 * (static_cast<double>(b.l[i]) * b.l[i] + static_cast<double>(b.r[i]) * b.r[i]);
    return toDb(sum / static_cast<double>(to - from));
}

double powerFloorDb(const StereoBuffer& b, size_t from, size_t to, size_t window, double share) {
    to = std::min(to, b.frames());
    std::vector<double> levels;
    // Only whole windows count; a shorter remainder at the end is dropped.
    for (size_t w = from; window > 0 && w + window <= to; w += window) levels.push_back(powerDb(b, w, w + window));
    if (levels.empty()) return toDb(0.0);
    std::sort(levels.begin(), levels.end());
    // Truncates to the lower rank: 9 windows at share 0.25 give 0.25 * 8 = 2, the third quietest.
    size_t i = static_cast<size_t>(std::clamp(share, 0.0, 1.0) * static_cast<double>(levels.size() - 1));
    return levels[i];
}

BandSteps measureBandSteps(const StereoBuffer& in, const std::vector<double>& edges,
                           const std::vector<size_t>& stepStarts, double sr) {
    BandSteps out;
    out.edges = edges;
    out.stepStarts = stepStarts;
    const size_t bands = edges.size() + 1, n = in.frames();
    out.power.assign(stepStarts.size(), std::vector<double>(bands, 0.0));
    // front() below needs at least one start.
    if (stepStarts.empty()) return out;
    // Per side, one crossover per edge: its low output is the band below the
    // edge, its high output feeds the next crossover.
    std::vector<Lr4> lowL(edges.size()), highL(edges.size()), lowR(edges.size()), highR(edges.size());
    for (size_t e = 0; e < edges.size(); ++e) {
        lowL[e].set(edges[e], sr);
        highL[e].set(edges[e], sr);
        lowR[e].set(edges[e], sr);
        highR[e].set(edges[e], sr);
    }
    // Only moves forward, so the starts must ascend. With starts 0, 100, 100, frame 100 jumps from
    // step 0 to 2 and row 1 stays zero.
    size_t step = 0;
    // Frames before the first start are neither filtered nor counted.
    for (size_t i = stepStarts.front(); i < n; ++i) {
        while (step + 1 < stepStarts.size() && i >= stepStarts[step + 1]) ++step;
        std::vector<double>& row = out.power[step];
        double l = in.l[i], r = in.r[i];
        for (size_t e = 0; e < edges.size(); ++e) {
            double bl = lowL[e].low(l), br = lowR[e].low(r);
            row[e] += 0.5 * (bl * bl + br * br);
            l = highL[e].high(l);
            r = highR[e].high(r);
        }
        // What remains above the last edge, or the whole signal when there are no edges.
        row[bands - 1] += 0.5 * (l * l + r * r);
    }
    return out;
}

double sideShare(const StereoBuffer& b, size_t from, size_t to) {
    to = std::min(to, b.frames());
    double mid = 0.0, side = 0.0;
    for (size_t i = from; i < to; ++i) {
        double m = 0.5 * (static_cast<double>(b.l[i]) + b.r[i]), s = 0.5 * (static_cast<double>(b.l[i]) - b.r[i]);
        mid += m * m;
        side += s * s;
    }
    return mid + side > 1e-20 ? side / (mid + side) : 0.0;
}

}  // namespace synth
