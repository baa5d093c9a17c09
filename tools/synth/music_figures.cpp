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
// Both ends of the range pass.
constexpr double kMinIntegratedLufs = -14.0, kMaxIntegratedLufs = -10.0;
constexpr double kMaxTruePeakDb = -1.0;
constexpr double kMinRangeLu = 6.0;
constexpr double kMinLowCorrelation = 0.9;  // bass stays mono in every section
constexpr double kMaxAfterEndLufs = -50.0;  // the last hit has died away by the show's end

// The names must match the score's section names exactly. goalFailures reports a name it cannot
// find as a miss, so renaming a section cannot silently drop its goal.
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

// The bound is a maximum because wider sound has a lower left/right correlation; 1 means both
// channels carry the same shape.
struct WidthGoal {
    const char* section;
    double maxHighCorrelation;
};
constexpr WidthGoal kWidthGoals[] = {
    {"Drop", 0.85},
};

// All three values are always passed, and printf ignores those the format does not use. The format
// may hold only conversions for double: %d or %s here would be undefined behaviour. Longer text is
// cut at 199 characters.
std::string format(const char* fmt, double a, double b = 0.0, double c = 0.0) {
    char buf[200];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

// The pointer leads into f.sections and holds only while that vector is unchanged. If a name
// occurs twice, the first one counts.
const SectionFigures* findSection(const MusicFigures& f, const char* name) {
    for (const SectionFigures& s : f.sections)
        if (s.name == name) return &s;
    return nullptr;
}

// Clamps to 0..frames. The lower bound must come before the cast, since a negative sample would
// become a huge size_t. In a track shorter than the score, sections past the end become empty
// ranges.
size_t frameOf(double beat, size_t frames) {
    return std::min(frames, static_cast<size_t>(std::max<int64_t>(0, beatToSample(beat))));
}

}  // namespace

// The weighted power is computed once for the whole track, and each loudness figure reads a range
// of it. Beats become frames at kSampleRate, so the audio must have that rate; music_check tests
// it separately.
MusicFigures measureMusic(const StereoBuffer& audio, const Score& score) {
    MusicFigures f;
    const size_t n = audio.frames();
    const double sr = kSampleRate;
    const std::vector<double> power = kWeightedPower(audio.l, audio.r, sr);
    f.integratedLufs = integratedLoudness(power, 0, n, sr);
    f.truePeakDb = gainToDb(truePeak(audio.l, audio.r));
    f.rangeLu = loudnessRange(power, 0, n, sr);
    // If less than one 400 ms window follows the show's end, this is -200 and meets its goal.
    f.afterEndLufs = maxMomentaryLoudness(power, frameOf(score.showEndBeat, n), n, sr);

    // The bands are split over the whole track and then measured by section, so the filters do not
    // start afresh at each section's edge.
    const BandSplit width = splitBands(audio, kCrossoverHz, sr);
    const StereoBuffer air = splitBands(audio, kAirHz, sr).high;
    // 50 ms, or 2205 frames at 44100 Hz.
    const size_t airWindow = static_cast<size_t>(0.05 * sr);
    for (const Section& s : score.sections) {
        SectionFigures g;
        g.name = s.name;
        g.from = s.from;
        g.to = s.to;
        // The range is half open: where one section ends on the beat the next begins, the shared
        // frame belongs to the later one.
        const size_t a = frameOf(s.from, n), b = frameOf(s.to, n);
        g.lufs = integratedLoudness(power, a, b, sr);
        double pk = 0.0;
        for (size_t i = a; i < b; ++i) pk = std::max({pk, double(std::fabs(audio.l[i])), double(std::fabs(audio.r[i]))});
        g.peakDb = gainToDb(pk);
        g.corrLow = correlation(width.low, a, b);
        g.corrHigh = correlation(width.high, a, b);
        g.airDb = powerDb(air, a, b);
        g.airFloorDb = powerFloorDb(air, a, b, airWindow, 0.1);
        f.sections.push_back(g);
    }
    const size_t second = static_cast<size_t>(sr);
    for (double beat : score.arrivals) {
        ArrivalFigure r;
        r.beat = beat;
        const size_t at = frameOf(beat, n);
        // Windows lie wholly inside their second, so the hit itself never counts as "before". An
        // arrival within the first second uses what there is; with less than 400 ms, "before" is
        // -200 and the rise comes out very large.
        r.beforeLufs = maxMomentaryLoudness(power, at >= second ? at - second : 0, at, sr);
        r.afterLufs = maxMomentaryLoudness(power, at, std::min(n, at + second), sr);
        f.arrivals.push_back(r);
    }
    return f;
}

// The comparisons are written as "not within the goal" so that a NaN figure fails too: NaN >= 2 is
// false, and its negation reports the miss. Turning them into plain < or > would let NaN through.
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
    // Empty and silent sections are skipped, as correlation says nothing without a signal.
    for (const SectionFigures& s : f.sections)
        if (s.to > s.from && s.lufs > -70.0 && !(s.corrLow >= kMinLowCorrelation))
            out.push_back(s.name + format(": correlation below 150 Hz %.2f, wants at least %.2f (mono bass)", s.corrLow,
                                          kMinLowCorrelation));
    for (const LouderGoal& g : kLouderGoals) {
        const SectionFigures *a = findSection(f, g.louder), *b = findSection(f, g.than);
        if (!a || !b) {
            out.push_back(std::string("no section ") + (a ? g.than : g.louder));
            continue;
        }
        // Example: Drop at -10.5 and Lift-off at -12.0 LUFS differ by 1.5 LU, short of the 2.0
        // wanted, so a line is added.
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

std::vector<std::string> describeFigures(const MusicFigures& f) {
    std::vector<std::string> out;
    out.push_back(format("integrated %.1f LUFS, true peak %.2f dBTP, loudness range %.1f LU", f.integratedLufs,
                         f.truePeakDb, f.rangeLu));
    out.push_back(format("after the show's end: %.1f LUFS momentary at most", f.afterEndLufs));
    // The 150 and 10k in the headings are plain text and must follow kCrossoverHz and kAirHz. The
    // column widths match the two row formats below, so change all three together.
    out.push_back("section     beats     LUFS  peak dBFS  corr<150  corr>150  >10k dBFS  >10k floor");
    for (const SectionFigures& s : f.sections) {
        char buf[200];
        // Same -70 limit as the correlation goal, so a section shown as silent is also one whose
        // low correlation is not judged.
        if (s.lufs <= -70.0)  // silent: no width to speak of
            std::snprintf(buf, sizeof buf, "%-10s %4.0f-%-4.0f %6s %9s %9s %9s %10s %11s", s.name.c_str(), s.from, s.to,
                          "silent", "-", "-", "-", "-", "-");
        else
            std::snprintf(buf, sizeof buf, "%-10s %4.0f-%-4.0f %6.1f %9.2f %9.2f %9.2f %10.1f %11.1f", s.name.c_str(),
                          s.from, s.to, s.lufs, s.peakDb, s.corrLow, s.corrHigh, s.airDb, s.airFloorDb);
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
