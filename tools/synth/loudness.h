// Programme loudness after ITU-R BS.1770: K-weighting, 400 ms blocks with
// 75 % overlap, absolute (-70 LUFS) and relative (-10 LU) gates; momentary
// loudness (400 ms windows) and the loudness range of EBU Tech 3342. Used by
// the check to compare the sections of the track and its arrivals.
#pragma once

#include <cstddef>
#include <vector>

namespace synth {

// Per-frame K-weighted power (left^2 + right^2), ready for block averaging.
std::vector<double> kWeightedPower(const std::vector<float>& left, const std::vector<float>& right, double sampleRate);

// Peak of the signal between samples too (4x oversampled, BS.1770 annex 2
// style), the level a DAC's reconstruction filter actually reaches.
double truePeak(const std::vector<float>& left, const std::vector<float>& right);

// Gated integrated loudness (LUFS) of frames [from, to) of a power track;
// -inf (as -200) when everything is below the absolute gate.
double integratedLoudness(const std::vector<double>& power, size_t from, size_t to, double sampleRate);

// Highest momentary loudness (LUFS, a 400 ms window moved in 10 ms steps)
// among the windows that lie wholly inside [from, to); -200 when silent or
// when the range is shorter than one window.
double maxMomentaryLoudness(const std::vector<double>& power, size_t from, size_t to, double sampleRate);

// Loudness range (LU, EBU Tech 3342) of frames [from, to): short-term (3 s)
// loudness every 100 ms, gated at -70 LUFS and 20 LU below the gated mean,
// then the spread between the 10th and the 95th percentile.
double loudnessRange(const std::vector<double>& power, size_t from, size_t to, double sampleRate);

}  // namespace synth
