// Measuring the track and judging it against its goals (see music_figures.h).
#include "tools/synth/music_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/synth/band_measure.h"
#include "tools/synth/limiter.h"
#include "tools/synth/loudness.h"
#include "tools/synth/timing.h"

namespace synth {
namespace {

// The goals, as data.
constexpr double kMinArrivalLu = 2.0;
// Both ends pass: a track at exactly -14.0 or -10.0 LUFS meets the goal.
constexpr double kMinIntegratedLufs = -14.0, kMaxIntegratedLufs = -10.0;
// Exactly -1.0 passes here, while music_check's own true peak test uses >= and refuses it.
constexpr double kMaxTruePeakDb = -1.0;
constexpr double kMinRangeLu = 6.0;
constexpr double kMinLowCorrelation = 0.9;  // bass stays mono in every section
constexpr double kMaxAfterEndLufs = -50.0;  // the last hit has died away by the show's end
// The slope is signed and falls with frequency, so -5 passes and -7 fails.
constexpr double kMinSlopeDbPerOctave = -6.0;  // no section duller than this
// Consecutive phrases of a driving section that differ by less than this
// repeat each other (a copied phrase with fresh noise reads about 1 dB, the
// driving sections 4-10 dB).
constexpr double kMinPhraseDistanceDb = 2.5;
// Below this many dB under a phrase's loudest band-step, differences do not count.
constexpr double kPhraseFloorDb = 60.0;

// Band edges of the spectral figures, about half an octave apart and
// including every figure's edge.
const std::vector<double> kSpectrumEdges = {100, 150, 250, 400, 630, 1000, 1400, 2000, 3150, 5000, 7100, 10000};

// Section `louder` must exceed section `than` by at least byLu. The names have to match those in
// the score exactly, since a name that is not found counts as a missed goal.
struct LouderGoal {
    const char* louder;
    const char* than;
    double byLu;
};
constexpr LouderGoal kLouderGoals[] = {
    {"Drop", "Lift-off", 2.0},
    {"Climax", "Breakdown", 4.0},
    {"Peak", "Breakdown", 4.0},
};

// Correlation above the crossover must not exceed the limit: identical channels read 1, and a
// wider image reads lower.
struct WidthGoal {
    const char* section;
    double maxHighCorrelation;
};
constexpr WidthGoal kWidthGoals[] = {
    {"Drop", 0.85},
};

// Only floating-point conversions belong in fmt, because all arguments are doubles. A format may
// use fewer than three, as printf ignores the surplus. Text beyond 199 characters is cut.
std::string format(const char* fmt, double a, double b = 0.0, double c = 0.0) {
    char buf[200];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

// The pointer refers into f.sections, so it lives no longer than f. The first section of that name
// wins, and null means there is none.
const SectionFigures* findSection(const MusicFigures& f, const char* name) {
    for (const SectionFigures& s : f.sections)
        if (s.name == name) return &s;
    return nullptr;
}

// Clamped to 0..frames: a range that lies past the end of a short render becomes empty instead of
// reading outside the buffer.
size_t frameOf(double beat, size_t frames) {
    return std::min(frames, static_cast<size_t>(std::max<int64_t>(0, beatToSample(beat))));
}

// The 12 edges bound 13 bands. Band 0 runs from 0 to 100 Hz, band 3 from 250 to 400 Hz, and band
// 12 from 10000 Hz to half the sample rate.
double bandLow(size_t band) { return band == 0 ? 0.0 : kSpectrumEdges[band - 1]; }
double bandHigh(size_t band) { return band < kSpectrumEdges.size() ? kSpectrumEdges[band] : 22050.0; }

// Shares and slope of the band powers summed over [fromStep, toStep).
void spectralFigures(const BandSteps& steps, size_t fromStep, size_t toStep, SectionFigures& g) {
    std::vector<double> sum(kSpectrumEdges.size() + 1, 0.0);
    // toStep can lie past the last measured step when the audio ends before the section does.
    for (size_t k = fromStep; k < toStep && k < steps.power.size(); ++k)
        for (size_t b = 0; b < sum.size(); ++b) sum[b] += steps.power[k][b];
    double total = 0.0, low = 0.0, high = 0.0;
    for (size_t b = 0; b < sum.size(); ++b) {
        total += sum[b];
        // A band counts only if it lies wholly on one side of the limit, so the limits must be
        // band edges. A limit of 250 Hz takes 0-100, 100-150 and 150-250.
        if (bandHigh(b) <= kLowShareHz) low += sum[b];
        if (bandLow(b) >= kHighShareHz) high += sum[b];
    }
    // With no power the shares would be 0/0, so g keeps its initial values.
    if (total <= 0.0) return;
    g.lowShare = low / total;
    g.highShare = high / total;
    // Least squares of dB (power per Hz) over octaves, one point per band.
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0, m = 0.0;
    for (size_t b = 0; b < sum.size(); ++b) {
        if (bandLow(b) < kSlopeFromHz || bandHigh(b) > kSlopeToHz) continue;
        // The band's centre on an octave scale is the geometric mean of its edges: 100-150 Hz
        // gives about 122 Hz.
        double x = std::log2(std::sqrt(bandLow(b) * bandHigh(b)));
        // Dividing by the width keeps wide bands from reading louder just for being wide, so white
        // noise has slope 0. The 1e-30 keeps an empty band at -300 dB instead of minus infinity.
        double y = 10.0 * std::log10(std::max(sum[b] / (bandHigh(b) - bandLow(b)), 1e-30));
        sx += x, sy += y, sxx += x * x, sxy += x * y, m += 1.0;
    }
    // One point has no slope and would make the divisor 0. Points (7, -20) and (8, -26) give (2 *
    // -348 + 690) / (226 - 225) = -6 dB per octave.
    if (m >= 2.0) g.slopeDbPerOctave = (m * sxy - sx * sy) / (m * sxx - sx * sx);
}

// RMS dB difference of the band-step spectra of the phrases at steps
// [a, a + n) and [b, b + n).
double phraseDistanceDb(const BandSteps& steps, size_t a, size_t b, size_t n) {
    auto db = [](double p) { return 10.0 * std::log10(std::max(p, 1e-30)); };
    double top = -300.0;
    // A first pass finds the loudest band-step of both phrases, since the floor depends on it.
    // Steps are not range-checked here; the caller makes sure both phrases fit.
    for (size_t k = 0; k < n; ++k)
        for (size_t band = 0; band <= kSpectrumEdges.size(); ++band)
            top = std::max({top, db(steps.power[a + k][band]), db(steps.power[b + k][band])});
    // With a top of -20 dB the floor is -80: levels of -90 and -120 then count as equal, and -70
    // against -100 differs by 10 dB, not 30.
    const double floor = top - kPhraseFloorDb;
    double sum = 0.0, count = 0.0;
    for (size_t k = 0; k < n; ++k)
        for (size_t band = 0; band <= kSpectrumEdges.size(); ++band) {
            double d = std::max(db(steps.power[a + k][band]), floor) - std::max(db(steps.power[b + k][band]), floor);
            // Squaring lets a few large changes weigh more than many small ones: 6 dB in a quarter
            // of the cells and 0 elsewhere gives 3 dB, not 1.5.
            sum += d * d;
            count += 1.0;
        }
    return count > 0.0 ? std::sqrt(sum / count) : 0.0;
}

}  // namespace

MusicFigures measureMusic(const StereoBuffer& audio, const Score& score) {
    MusicFigures f;
    const size_t n = audio.frames();
    const double sr = kSampleRate;
    // Weighted once over the whole track and shared by all the loudness figures below, so sections
    // and arrivals are only different ranges of the same curve.
    const std::vector<double> power = kWeightedPower(audio.l, audio.r, sr);
    f.integratedLufs = integratedLoudness(power, 0, n, sr);
    f.truePeakDb = gainToDb(truePeak(audio.l, audio.r));
    f.rangeLu = loudnessRange(power, 0, n, sr);
    f.afterEndLufs = maxMomentaryLoudness(power, frameOf(score.showEndBeat, n), n, sr);

    const BandSplit width = splitBands(audio, kCrossoverHz, sr);
    const StereoBuffer air = splitBands(audio, kAirHz, sr).high;
    const size_t airWindow = static_cast<size_t>(0.05 * sr);
    // Sixteenth steps from beat 0 to the end.
    std::vector<size_t> stepStarts;
    // Step k starts at beat k / 4, and the list ends at the first step that would start at or past
    // the end. stepOf relies on this numbering.
    for (size_t k = 0; frameOf(0.25 * static_cast<double>(k), n) < n; ++k) stepStarts.push_back(frameOf(0.25 * k, n));
    const BandSteps steps = measureBandSteps(audio, kSpectrumEdges, stepStarts, sr);
    // Rounds to the nearest sixteenth, so a tiny error in a beat cannot select the step before:
    // beat 16 is step 64.
    auto stepOf = [](double beat) { return static_cast<size_t>(std::max(0.0, std::round(beat * 4.0))); };
    for (const Section& s : score.sections) {
        SectionFigures g;
        g.name = s.name;
        g.from = s.from;
        g.to = s.to;
        const size_t a = frameOf(s.from, n), b = frameOf(s.to, n);
        g.lufs = integratedLoudness(power, a, b, sr);
        double pk = 0.0;
        for (size_t i = a; i < b; ++i) pk = std::max({pk, double(std::fabs(audio.l[i])), double(std::fabs(audio.r[i]))});
        g.peakDb = gainToDb(pk);
        g.corrLow = correlation(width.low, a, b);
        g.corrHigh = correlation(width.high, a, b);
        g.airDb = powerDb(air, a, b);
        g.airFloorDb = powerFloorDb(air, a, b, airWindow, 0.1);
        spectralFigures(steps, stepOf(s.from), stepOf(s.to), g);
        g.sideShareHigh = sideShare(width.high, a, b);
        f.sections.push_back(g);
    }
    // Every pair of consecutive phrases inside a driving span, one bar apart.
    const size_t phraseSteps = static_cast<size_t>(kPhraseBeats * 4.0);
    // The 1e-9 keeps the last pair when adding bars leaves a rounding error. With 16-beat phrases
    // and 4-beat bars, a span of 64 to 112 gives five pairs, starting at 64, 68, 72, 76 and 80.
    for (const Section& d : score.driving)
        for (double from = d.from; from + 2.0 * kPhraseBeats <= d.to + 1e-9; from += kBeatsPerBar) {
            const size_t a = stepOf(from);
            // Both phrases must be fully measured before phraseDistanceDb indexes them. Later
            // starts reach further still, so the loop can stop.
            if (a + 2 * phraseSteps > steps.power.size()) break;
            f.phrases.push_back({d.name, from, phraseDistanceDb(steps, a, a + phraseSteps, phraseSteps)});
        }
    const size_t second = static_cast<size_t>(sr);
    for (double beat : score.arrivals) {
        ArrivalFigure r;
        r.beat = beat;
        const size_t at = frameOf(beat, n);
        // Within the first second the window is shortened to start at frame 0, as the unsigned
        // subtraction would wrap. Frame `at` itself belongs to the window after the arrival.
        r.beforeLufs = maxMomentaryLoudness(power, at >= second ? at - second : 0, at, sr);
        r.afterLufs = maxMomentaryLoudness(power, at, std::min(n, at + second), sr);
        f.arrivals.push_back(r);
    }
    return f;
}

// An empty result means every goal is met. Goals are tested as !(value >= goal) rather than value
// < goal, because a NaN figure then fails instead of slipping through.
std::vector<std::string> goalFailures(const MusicFigures& f) {
    std::vector<std::string> out;
    for (const ArrivalFigure& r : f.arrivals)
        if (!(r.lu() >= kMinArrivalLu))
            out.push_back(format("arrival at beat %.0f is %+.1f LU, wants at least %+.0f", r.beat, r.lu(), kMinArrivalLu));
    if (!(f.integratedLufs >= kMinIntegratedLufs && f.integratedLufs <= kMaxIntegratedLufs))
        out.push_back(format("integrated loudness %.1f LUFS is outside %.0f..%.0f", f.integratedLufs, kMinIntegratedLufs,
                             kMaxIntegratedLufs));
    if (!(f.truePeakDb <= kMaxTruePeakDb))
        out.push_back(format("true peak %.2f dBTP is above %.0f", f.truePeakDb, kMaxTruePeakDb));
    if (!(f.rangeLu >= kMinRangeLu)) out.push_back(format("loudness range %.1f LU, wants at least %.0f", f.rangeLu, kMinRangeLu));
    if (!(f.afterEndLufs <= kMaxAfterEndLufs))
        out.push_back(format("%.1f LUFS (momentary) after the show's end, wants at most %.0f", f.afterEndLufs,
                             kMaxAfterEndLufs));
    // Empty sections and those at -70 LUFS or below are skipped here and in the slope test: near
    // silence, correlation and slope say nothing about the music.
    for (const SectionFigures& s : f.sections)
        if (s.to > s.from && s.lufs > -70.0 && !(s.corrLow >= kMinLowCorrelation))
            out.push_back(s.name + format(": correlation below 150 Hz %.2f, wants at least %.2f (mono bass)", s.corrLow,
                                          kMinLowCorrelation));
    // The message turns the sign round: a slope of -7.2 reads as falling 7.2 dB per octave, at
    // most 6 wanted.
    for (const SectionFigures& s : f.sections)
        if (s.to > s.from && s.lufs > -70.0 && !(s.slopeDbPerOctave >= kMinSlopeDbPerOctave))
            out.push_back(s.name + format(": spectrum falls %.1f dB per octave, wants at most %.0f", -s.slopeDbPerOctave,
                                          -kMinSlopeDbPerOctave));
    // p.from is the start of the earlier phrase, so the one reported as the repeat begins
    // kPhraseBeats later.
    for (const PhraseFigure& p : f.phrases)
        if (!(p.distanceDb >= kMinPhraseDistanceDb))
            out.push_back(p.section + format(": the phrase at beat %.0f repeats the one before (%.1f dB apart, wants %.1f)",
                                             p.from + kPhraseBeats, p.distanceDb, kMinPhraseDistanceDb));
    for (const LouderGoal& g : kLouderGoals) {
        const SectionFigures *a = findSection(f, g.louder), *b = findSection(f, g.than);
        // Renaming a section in the score without updating the goal tables fails the check instead
        // of silently dropping the goal. If both names are missing, only `louder` is reported.
        if (!a || !b) {
            out.push_back(std::string("no section ") + (a ? g.than : g.louder));
            continue;
        }
        // Drop at -10.5 and Lift-off at -12.0 differ by 1.5 LU, which misses the 2.0 wanted.
        if (!(a->lufs - b->lufs >= g.byLu))
            out.push_back(a->name + " is " + format("%+.1f LU", a->lufs - b->lufs) + " over " + b->name +
                          format(", wants at least %+.0f", g.byLu));
    }
    for (const WidthGoal& g : kWidthGoals) {
        const SectionFigures* s = findSection(f, g.section);
        if (!s) out.push_back(std::string("no section ") + g.section);
        else if (!(s->corrHigh <= g.maxHighCorrelation))
            out.push_back(s->name + format(": correlation above 150 Hz %.2f, wants at most %.2f", s->corrHigh,
                                           g.maxHighCorrelation));
    }
    return out;
}

// Only formats what measureMusic found; judging is left to goalFailures. The heading strings and
// the field widths in the rows below must be changed together to keep the columns aligned.
std::vector<std::string> describeFigures(const MusicFigures& f) {
    std::vector<std::string> out;
    out.push_back(format("integrated %.1f LUFS, true peak %.2f dBTP, loudness range %.1f LU", f.integratedLufs,
                         f.truePeakDb, f.rangeLu));
    out.push_back(format("after the show's end: %.1f LUFS momentary at most", f.afterEndLufs));
    out.push_back(
        "section     beats     LUFS  peak dBFS  corr<150  corr>150  >10k dBFS  >10k floor  <250Hz  >2kHz  dB/oct  side>150");
    for (const SectionFigures& s : f.sections) {
        char buf[240];
        if (s.lufs <= -70.0)  // silent: no width to speak of
            std::snprintf(buf, sizeof buf, "%-10s %4.0f-%-4.0f %6s %9s %9s %9s %10s %11s %7s %6s %7s %9s", s.name.c_str(),
                          s.from, s.to, "silent", "-", "-", "-", "-", "-", "-", "-", "-", "-");
        else
            std::snprintf(buf, sizeof buf, "%-10s %4.0f-%-4.0f %6.1f %9.2f %9.2f %9.2f %10.1f %11.1f %6.1f%% %5.1f%% %7.1f %8.1f%%",
                          s.name.c_str(), s.from, s.to, s.lufs, s.peakDb, s.corrLow, s.corrHigh, s.airDb, s.airFloorDb,
                          100.0 * s.lowShare, 100.0 * s.highShare, s.slopeDbPerOctave, 100.0 * s.sideShareHigh);
        out.push_back(buf);
    }
    out.push_back("phrases (4 bars against the next 4)  section  beats      apart dB");
    for (const PhraseFigure& p : f.phrases) {
        char buf[160];
        // The empty string padded to 36 places puts the row under the section heading, clear of
        // the long title.
        std::snprintf(buf, sizeof buf, "%36s %8s  %3.0f-%-3.0f vs %3.0f-%-3.0f %6.1f", "", p.section.c_str(), p.from,
                      p.from + kPhraseBeats, p.from + kPhraseBeats, p.from + 2.0 * kPhraseBeats, p.distanceDb);
        out.push_back(buf);
    }
    out.push_back("arrival  before LUFS  after LUFS      LU");
    for (const ArrivalFigure& r : f.arrivals) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "%7.0f %12.1f %11.1f %+7.1f", r.beat, r.beforeLufs, r.afterLufs, r.lu());
        out.push_back(buf);
    }
    return out;
}

}  // namespace synth
