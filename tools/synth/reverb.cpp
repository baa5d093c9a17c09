// Feedback delay network reverb (see reverb.h).
#include "tools/synth/reverb.h"

#include <array>
#include <cmath>
#include <vector>

#include "tools/synth/delay_line.h"
#include "tools/synth/filters.h"
#include "tools/synth/timing.h"

namespace synth {
namespace {

constexpr int kLines = 8;
// Mutually prime lengths (samples at 44.1 kHz, size 1) so the echoes of the
// lines never line up into a audible pitch.
constexpr std::array<int, kLines> kLineLengths = {2153, 2399, 2801, 3079, 3371, 3607, 3929, 4201};
constexpr std::array<int, 4> kDiffuserL = {142, 379, 107, 277};
constexpr std::array<int, 4> kDiffuserR = {151, 353, 113, 293};
// Slow, unrelated modulation rates break up the metallic ring of a static FDN.
constexpr std::array<double, kLines> kModHz = {0.31, 0.47, 0.23, 0.61, 0.37, 0.53, 0.29, 0.43};
constexpr double kModDepth = 6.0;  // samples

// In-place 8-point fast Walsh-Hadamard transform, scaled to stay lossless.
void hadamard(std::array<double, kLines>& v) {
    for (int h = 1; h < kLines; h *= 2)
        for (int i = 0; i < kLines; i += 2 * h)
            for (int j = i; j < i + h; ++j) {
                double a = v[j], b = v[j + h];
                v[j] = a + b;
                v[j + h] = a - b;
            }
    const double norm = 1.0 / std::sqrt(static_cast<double>(kLines));
    for (double& x : v) x *= norm;
}

}  // namespace

void reverb(const StereoBuffer& in, const ReverbSettings& s, StereoBuffer& out) {
    std::vector<DelayLine> lines;
    std::array<double, kLines> length{}, gain{};
    std::array<OnePole, kLines> damp;
    for (int i = 0; i < kLines; ++i) {
        length[i] = kLineLengths[i] * s.size;
        lines.emplace_back(static_cast<size_t>(length[i] + kModDepth + 4));
        gain[i] = std::pow(10.0, -3.0 * length[i] / (s.decaySeconds * kSampleRate));
        damp[i].setLowpass(s.dampingHz, kSampleRate);
    }
    std::vector<Allpass> diffL, diffR;
    for (int i = 0; i < 4; ++i) {
        diffL.emplace_back(static_cast<size_t>(kDiffuserL[i] * s.size), 0.7);
        diffR.emplace_back(static_cast<size_t>(kDiffuserR[i] * s.size), 0.7);
    }
    size_t pre = static_cast<size_t>(s.predelayMs * 0.001 * kSampleRate) + 1;
    DelayLine preL(pre), preR(pre);
    OnePole hpL, hpR;
    hpL.setLowpass(s.inputHighpassHz, kSampleRate);
    hpR.setLowpass(s.inputHighpassHz, kSampleRate);

    std::array<double, kLines> modPhase{}, modStep{};
    for (int i = 0; i < kLines; ++i) {
        modPhase[i] = i / static_cast<double>(kLines);
        modStep[i] = kModHz[i] / kSampleRate;
    }

    size_t n = in.frames() < out.frames() ? in.frames() : out.frames();
    std::array<double, kLines> v{};
    const double outScale = 0.5;
    for (size_t t = 0; t < n; ++t) {
        preL.write(hpL.highpass(in.l[t]));
        preR.write(hpR.highpass(in.r[t]));
        double xl = preL.read(pre), xr = preR.read(pre);
        for (auto& a : diffL) xl = a.process(xl);
        for (auto& a : diffR) xr = a.process(xr);

        for (int i = 0; i < kLines; ++i) {
            double m = std::sin(6.283185307179586 * modPhase[i]);
            modPhase[i] += modStep[i];
            if (modPhase[i] >= 1.0) modPhase[i] -= 1.0;
            v[i] = damp[i].lowpass(lines[i].readFrac(length[i] + kModDepth * m)) * gain[i];
        }
        // Decorrelated stereo taps: left takes the even lines, right the odd,
        // with alternating signs.
        double ol = v[0] - v[2] + v[4] - v[6];
        double orr = v[1] - v[3] + v[5] - v[7];
        hadamard(v);
        for (int i = 0; i < kLines; ++i) lines[i].write(v[i] + ((i & 1) ? xr : xl));
        out.l[t] += static_cast<float>(ol * outScale);
        out.r[t] += static_cast<float>(orr * outScale);
    }
}

}  // namespace synth
