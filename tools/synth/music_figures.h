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
    double lowShare = 0.0;        // share of the power below 250 Hz
    double highShare = 0.0;       // ... and above 2 kHz
    double slopeDbPerOctave = 0.0;  // long-term spectrum, power per Hz, fitted over 100 Hz - 10 kHz
    double sideShareHigh = 0.0;   // share of the power above the crossover in the side signal
};

// Two consecutive four-bar phrases of a driving section: how far apart
// their sixteenth-step band spectra are (RMS of the dB differences). A
// phrase that repeats the one before reads near 0.
struct PhraseFigure {
    std::string section;
    double from = 0.0;  // first phrase's start; the second starts 16 beats later
    double distanceDb = 0.0;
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
    std::vector<PhraseFigure> phrases;
};

// Crossover of the width figures: below it the bass must stay mono.
constexpr double kCrossoverHz = 150.0;
// Lower edge of the "air" band, where only hats, risers and impacts belong.
constexpr double kAirHz = 10000.0;
// Edges of the spectral figures: the bass share, the bright share, and the
// slope's fitting range.
constexpr double kLowShareHz = 250.0;
constexpr double kHighShareHz = 2000.0;
constexpr double kSlopeFromHz = 100.0, kSlopeToHz = 10000.0;
// A four-bar phrase, in beats.
constexpr double kPhraseBeats = 16.0;

MusicFigures measureMusic(const StereoBuffer& audio, const Score& score);

// One line per goal the figures miss (empty when all are met).
std::vector<std::string> goalFailures(const MusicFigures& f);

// The figures as the check's table, one line each.
std::vector<std::string> describeFigures(const MusicFigures& f);

}  // namespace synth
