// BS.1770 loudness (see loudness.h).
#include "tools/synth/loudness.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {

// Measures the loudness, loudness range and peak of a stereo track. The two channels are first
// filtered and squared into one power value per frame, and the loudness measures then work on
// ranges of that array, so one filtering pass can serve many ranges. They need the rate the array
// was made with, since it sets their window lengths. The peak measure stands apart and reads the
// raw samples.
constexpr double kPi = 3.141592653589793;

// Coefficients are already divided by a0. The factories below fill only the first five fields, so
// z1 and z2 start at zero.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;
    double process(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages, designed for any rate from their analogue
// prototypes (the published coefficients are for 48 kHz only).
Biquad shelf(double sr) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    double k = std::tan(kPi * f0 / sr);
    // These terms give a gain of 1 at DC and of vh, about 1.58, at half the sample rate.
    double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad highpass(double sr) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    double k = std::tan(kPi * f0 / sr);
    double a0 = 1.0 + k / q + k * k;
    // The numerator sums to zero, so DC is removed. It is not divided by a0, which leaves a gain
    // of a0 at the top of the spectrum, about 1.005 at 48 kHz.
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// Zero power has no logarithm, so -200 stands for silence.
double toLufs(double meanPower) { return meanPower > 0.0 ? -0.691 + 10.0 * std::log10(meanPower) : -200.0; }

// Mean power of every `window`-frame window starting `hop` frames apart
// inside [from, to), from one running sum.
std::vector<double> windowPowers(const std::vector<double>& power, size_t from, size_t to, size_t window, size_t hop) {
    to = std::min(to, power.size());
    std::vector<double> out;
    // A zero hop would never end the loop, and comparing by addition keeps the unsigned to - from
    // from wrapping.
    if (window == 0 || hop == 0 || to < from + window) return out;
    // Entry k holds the sum of the first k frames, hence the extra slot. A window of 3 at b = 2 is
    // prefix[5] - prefix[2], covering frames 2, 3 and 4.
    std::vector<double> prefix(to - from + 1, 0.0);
    for (size_t i = from; i < to; ++i) prefix[i - from + 1] = prefix[i - from] + power[i];
    for (size_t b = 0; b + window <= to - from; b += hop)
        out.push_back(std::max(0.0, prefix[b + window] - prefix[b]) / static_cast<double>(window));
    return out;
}

}  // namespace

std::vector<double> kWeightedPower(const std::vector<float>& left, const std::vector<float>& right, double sr) {
    // One filter pair per channel, because each carries its own history.
    Biquad s[2] = {shelf(sr), shelf(sr)}, h[2] = {highpass(sr), highpass(sr)};
    size_t n = std::min(left.size(), right.size());
    std::vector<double> p(n);
    for (size_t i = 0; i < n; ++i) {
        double l = h[0].process(s[0].process(left[i]));
        double r = h[1].process(s[1].process(right[i]));
        // Channels are summed, not averaged, so a signal on both sides reads 3 dB above the same
        // signal on one.
        p[i] = l * l + r * r;
    }
    return p;
}

double truePeak(const std::vector<float>& left, const std::vector<float>& right) {
    // Windowed-sinc interpolation at the three in-between phases; 12 taps
    // each side is far more than the 0.1 dB accuracy we need.
    constexpr int kTaps = 12, kOver = 4;
    double coef[kOver][2 * kTaps];
    // Phase 0 is the sample itself, which is checked directly, so its row stays unset. Skipping it
    // also keeps x off zero in the sinc division.
    for (int ph = 1; ph < kOver; ++ph)
        for (int k = -kTaps + 1; k <= kTaps; ++k) {
            double x = k - static_cast<double>(ph) / kOver;  // distance to the sample at offset k
            double sinc = std::sin(kPi * x) / (kPi * x);
            double w = 0.5 + 0.5 * std::cos(kPi * x / (kTaps + 1));
            coef[ph][k + kTaps - 1] = sinc * w;
        }
    double peak = 0.0;
    for (const std::vector<float>* ch : {&left, &right}) {
        const std::vector<float>& v = *ch;
        const long n = static_cast<long>(v.size());
        for (long i = 0; i < n; ++i) {
            peak = std::max(peak, static_cast<double>(std::fabs(v[static_cast<size_t>(i)])));
            // Near the ends the taps would run outside the channel, so only the plain sample
            // counts there; with 24 samples or fewer nothing is interpolated.
            if (i < kTaps || i + kTaps >= n) continue;
            for (int ph = 1; ph < kOver; ++ph) {
                double acc = 0.0;
                for (int k = -kTaps + 1; k <= kTaps; ++k) acc += coef[ph][k + kTaps - 1] * v[static_cast<size_t>(i + k)];
                peak = std::max(peak, std::fabs(acc));
            }
        }
    }
    return peak;
}

double integratedLoudness(const std::vector<double>& power, size_t from, size_t to, double sr) {
    to = std::min(to, power.size());
    // Blocks overlap by three quarters: at 48 kHz they are 19200 frames long and start 4800 apart.
    const size_t block = static_cast<size_t>(0.4 * sr), hop = block / 4;
    std::vector<double> blocks;
    for (size_t b = from; b + block <= to; b += hop) {
        double sum = 0.0;
        for (size_t i = b; i < b + block; ++i) sum += power[i];
        blocks.push_back(sum / static_cast<double>(block));
    }
    auto gatedMean = [&](double gateLufs) {
        double sum = 0.0;
        size_t count = 0;
        for (double z : blocks)
            if (toLufs(z) > gateLufs) sum += z, ++count;
        return count ? sum / static_cast<double>(count) : 0.0;
    };
    double abs = gatedMean(-70.0);
    if (abs <= 0.0) return -200.0;
    // The second gate sits 10 below the loudness of the blocks that passed the first: if those
    // read -14, blocks at or under -24 drop out. The loudest block always passes.
    return toLufs(gatedMean(toLufs(abs) - 10.0));
}

double maxMomentaryLoudness(const std::vector<double>& power, size_t from, size_t to, double sr) {
    // A range shorter than 0.4 s yields no window, so the result is -200.
    const auto blocks = windowPowers(power, from, to, static_cast<size_t>(0.4 * sr), static_cast<size_t>(0.01 * sr));
    double best = 0.0;
    for (double z : blocks) best = std::max(best, z);
    return toLufs(best);
}

double loudnessRange(const std::vector<double>& power, size_t from, size_t to, double sr) {
    const auto blocks = windowPowers(power, from, to, static_cast<size_t>(3.0 * sr), static_cast<size_t>(0.1 * sr));
    std::vector<double> loud;
    double sum = 0.0;
    // Levels are kept for the percentiles, but the mean for the gate is taken over power, as
    // averaging decibels would give another figure.
    for (double z : blocks)
        if (toLufs(z) > -70.0) loud.push_back(toLufs(z)), sum += z;
    if (loud.empty()) return 0.0;
    // The loudest window is never below the mean, so at least one level survives and kept.size() -
    // 1 cannot wrap.
    const double gate = toLufs(sum / static_cast<double>(loud.size())) - 20.0;
    std::vector<double> kept;
    for (double l : loud)
        if (l > gate) kept.push_back(l);
    std::sort(kept.begin(), kept.end());
    auto percentile = [&](double p) {
        // Picks the nearest rank without interpolating: with 21 levels, 0.95 gives index 19 and
        // 0.10 gives index 2.
        size_t i = static_cast<size_t>(std::lround(p * static_cast<double>(kept.size() - 1)));
        return kept[std::min(i, kept.size() - 1)];
    };
    return percentile(0.95) - percentile(0.10);
}

}  // namespace synth
