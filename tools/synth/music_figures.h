// The soundtrack's figures and their goals: loudness per section and at
// every arrival, width per band, energy above 10 kHz, loudness range, true
// peak and the silence after the show's end. music_check prints them and
// fails on every goal they miss.
#pragma once

#include <string>
#include <vector>

#include "tools/synth/score.h"
#include "tools/synth/stereo_buffer.h"

namespace synth {

struct SectionFigures {
    std::string name;
    double from = 0.0, to = 0.0;  // beats
    double lufs = -200.0;         // integrated
    double peakDb = -200.0;       // sample peak, dBFS
    double corrLow = 1.0;         // left/right correlation below the crossover
    double corrHigh = 1.0;        // ... and above it
    double airDb = -300.0;        // power above 10 kHz, dBFS
    double airFloorDb = -300.0;   // its quiet floor (10th percentile of 50 ms windows)
};

struct ArrivalFigure {
    double beat = 0.0;
    double beforeLufs = -200.0;  // highest momentary loudness in the second before
    double afterLufs = -200.0;   // ... and in the second after
    double lu() const { return afterLufs - beforeLufs; }
};

struct MusicFigures {
    double integratedLufs = -200.0;
    double truePeakDb = 0.0;
    double rangeLu = 0.0;  // EBU R128 loudness range of the whole track
    double afterEndLufs = -200.0;  // highest momentary loudness after the show's end
    std::vector<SectionFigures> sections;
    std::vector<ArrivalFigure> arrivals;
};

// Crossover of the width figures: below it the bass must stay mono.
constexpr double kCrossoverHz = 150.0;
// Lower edge of the "air" band, where only hats, risers and impacts belong.
constexpr double kAirHz = 10000.0;

MusicFigures measureMusic(const StereoBuffer& audio, const Score& score);

// One line per goal the figures miss (empty when all are met).
std::vector<std::string> goalFailures(const MusicFigures& f);

// The figures as the check's table, one line each.
std::vector<std::string> describeFigures(const MusicFigures& f);

}  // namespace synth
