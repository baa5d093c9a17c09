// Mixing and mastering (see mix.h).
#include "tools/synth/mix.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "tools/synth/filters.h"
#include "tools/synth/instruments.h"
#include "tools/synth/limiter.h"
#include "tools/synth/ping_pong_delay.h"
#include "tools/synth/reverb.h"
#include "tools/synth/timing.h"

namespace synth {

const std::vector<TrackSettings>& trackSettings() {
    static const std::vector<TrackSettings> t = {
        // part        gainDb duck  reverb delay
        {Part::Kick,   -3.0,  0.00, 0.02, 0.00},
        {Part::Snare,  -7.0,  0.00, 0.30, 0.00},
        {Part::Hat,    -5.5,  0.10, 0.08, 0.00},
        {Part::Crash,  -17.0, 0.00, 0.25, 0.00},
        {Part::Bass,   -9.0,  0.75, 0.00, 0.00},
        {Part::Sub,    -10.0,  0.50, 0.00, 0.00},
        {Part::Pad,    -11.0, 0.55, 0.35, 0.00},
        {Part::Pluck,  -12.0, 0.35, 0.25, 0.35},
        {Part::Lead,   -10.0, 0.25, 0.30, 0.25},
        {Part::Riser,  -16.0, 0.00, 0.40, 0.00},
        {Part::Impact, -6.0,  0.00, 0.45, 0.00},
    };
    return t;
}

namespace {

constexpr double kMasterGainDb = -4.2;
constexpr double kReverbDuck = 0.3;
constexpr double kEchoDuck = 0.5;
// The echo steps aside while its own source plays: the return is lowered by
// up to this much when the dry send is loud, and comes back in the gaps.
constexpr double kEchoSelfDuck = 0.7;
constexpr double kEchoFollowerReleaseMs = 220.0;
constexpr double kEchoFollowerGain = 6.0;  // a send peak of 1/6 ducks fully
// The returns are thinned below this: the room and the echoes sit above the bass.
constexpr double kReturnHighpassHz = 240.0;

const PingPongSettings kEcho = {0.75, 0.42, 4500.0, 300.0};
const ReverbSettings kHall = {3.2, 1.0, 7500.0, 18.0, 200.0};
const CompressorSettings kGlue = {-10.0, 2.0, 6.0, 20.0, 250.0, 0.0};
const LimiterSettings kLimiter = {dbToGain(kCeilingDb), 3.0, 80.0};  // ceiling set per pass
constexpr double kSoftClipDrive = 1.15;

// Writes only to its own buffer and reads the shared events without changing them, which lets
// renderMix run it on several threads without locks.
void renderTrack(const std::vector<Event>& events, Part part, int64_t frames, StereoBuffer& out) {
    for (const Event& e : events)
        if (e.part == part && beatToSample(e.beat) < frames) renderEvent(e, out);
}

}  // namespace

// The values are the depth of the dip, 0 for untouched and 1 for a full-velocity kick; renderMix
// turns them into a gain as 1 - amount * depth.
std::vector<float> sidechainCurve(const std::vector<Event>& events, size_t frames) {
    // The dip: a 3 ms fall (no click) then an exponential recovery over
    // most of a beat (the classic pump), scaled by the kick's velocity.
    const double fall = 0.003 * kSampleRate;
    // Time constant of the recovery, 0.13 s: that long after the fall the depth is back to about
    // 0.37 of its top.
    const double recover = 0.13 * kSampleRate;
    std::vector<float> depth(frames, 0.0f);
    for (const Event& e : events) {
        if (e.part != Part::Kick) continue;
        int64_t s0 = beatToSample(e.beat);
        // Seven time constants, about 0.91 s: the depth left there is near exp(-7), or 0.001, so
        // stopping leaves no audible step.
        int64_t end = s0 + static_cast<int64_t>(recover * 7.0);
        // A kick before frame 0 enters partway through its dip, because dt still counts from s0.
        for (int64_t i = std::max<int64_t>(s0, 0); i < end && i < static_cast<int64_t>(frames); ++i) {
            double dt = static_cast<double>(i - s0);
            double d = dt < fall ? dt / fall : std::exp(-(dt - fall) / recover);
            float v = static_cast<float>(std::min(1.0, d * std::min(1.0, e.velocity)));
            // Overlapping dips take the deeper value instead of adding up. The depth so stays
            // within 1 and no gain turns negative, whatever the order of the events.
            if (v > depth[static_cast<size_t>(i)]) depth[static_cast<size_t>(i)] = v;
        }
    }
    return depth;
}

double sendFactor(const std::vector<SendRow>& rows, double beat, bool reverbSend) {
    if (rows.empty() || beat <= rows.front().beat) return rows.empty() ? 1.0 : (reverbSend ? rows.front().reverb : rows.front().delay);
    for (size_t k = 0; k + 1 < rows.size(); ++k)
        if (beat < rows[k + 1].beat) {
            double x = (beat - rows[k].beat) / (rows[k + 1].beat - rows[k].beat);
            double a = reverbSend ? rows[k].reverb : rows[k].delay, b = reverbSend ? rows[k + 1].reverb : rows[k + 1].delay;
            return a + (b - a) * x;
        }
    return reverbSend ? rows.back().reverb : rows.back().delay;
}

void shapeEchoReturn(const StereoBuffer& send, const std::vector<float>& duck, StereoBuffer& echoes) {
    const size_t frames = std::min({send.frames(), echoes.frames(), duck.size()});
    const double release = std::exp(-1.0 / (kEchoFollowerReleaseMs * 0.001 * kSampleRate));
    double follow = 0.0;
    OnePole hl1, hl2, hr1, hr2;
    for (OnePole* f : {&hl1, &hl2, &hr1, &hr2}) f->setLowpass(kReturnHighpassHz, kSampleRate);
    for (size_t i = 0; i < frames; ++i) {
        double in = 0.5 * std::fabs(send.l[i] + send.r[i]);
        follow = in > follow ? in : follow * release;
        double self = 1.0 - kEchoSelfDuck * std::min(1.0, follow * kEchoFollowerGain);
        double g = self * (1.0 - kEchoDuck * duck[i]);
        echoes.l[i] = static_cast<float>(hl2.highpass(hl1.highpass(echoes.l[i])) * g);
        echoes.r[i] = static_cast<float>(hr2.highpass(hr1.highpass(echoes.r[i])) * g);
    }
}

StereoBuffer renderMix(const std::vector<Event>& events, size_t frames, Part solo, const std::vector<SendRow>& sends) {
    const int64_t n = static_cast<int64_t>(frames);
    const auto& settings = trackSettings();

    // Tracks are independent, so each renders on its own thread; the result
    // does not depend on scheduling.
    std::vector<StereoBuffer> tracks(settings.size(), StereoBuffer(frames));
    {
        std::vector<std::thread> workers;
        for (size_t t = 0; t < settings.size(); ++t)
            workers.emplace_back([&, t] { renderTrack(events, settings[t].part, n, tracks[t]); });
        for (auto& w : workers) w.join();
    }

    const std::vector<float> duck = sidechainCurve(events, frames);
    StereoBuffer master(frames), reverbSend(frames), delaySend(frames);
    for (size_t t = 0; t < settings.size(); ++t) {
        const TrackSettings& s = settings[t];
        if (solo != Part::Count && s.part != solo) continue;
        const float g = static_cast<float>(dbToGain(s.gainDb));
        const StereoBuffer& tr = tracks[t];
        for (size_t i = 0; i < frames; ++i) {
            float dg = g * (1.0f - static_cast<float>(s.duck) * duck[i]);
            float l = tr.l[i] * dg, r = tr.r[i] * dg;
            master.l[i] += l;
            master.r[i] += r;
            reverbSend.l[i] += l * static_cast<float>(s.reverbSend);
            reverbSend.r[i] += r * static_cast<float>(s.reverbSend);
            delaySend.l[i] += l * static_cast<float>(s.delaySend);
            delaySend.r[i] += r * static_cast<float>(s.delaySend);
        }
        tracks[t] = StereoBuffer();  // free as we go
    }

    // Send automation, sampled once per frame.
    for (size_t i = 0; i < frames && !sends.empty(); ++i) {
        const double beat = static_cast<double>(i) / kSamplesPerBeat;
        const float rv = static_cast<float>(sendFactor(sends, beat, true));
        const float dl = static_cast<float>(sendFactor(sends, beat, false));
        reverbSend.l[i] *= rv;
        reverbSend.r[i] *= rv;
        delaySend.l[i] *= dl;
        delaySend.r[i] *= dl;
    }

    // The echo return: ducked under the kick and under its own source, thinned
    // below the bass, and fed on into the room.
    StereoBuffer echoes(frames);
    pingPongDelay(delaySend, kEcho, echoes);
    shapeEchoReturn(delaySend, duck, echoes);
    reverbSend.mixFrom(echoes, 0.3f);
    master.mixFrom(echoes, 1.0f);
    StereoBuffer wet(frames);
    reverb(reverbSend, kHall, wet);
    OnePole wl1, wl2, wr1, wr2;
    for (OnePole* f : {&wl1, &wl2, &wr1, &wr2}) f->setLowpass(kReturnHighpassHz, kSampleRate);
    for (size_t i = 0; i < frames; ++i) {
        double dg = 1.0 - kReverbDuck * duck[i];
        master.l[i] += static_cast<float>(wl2.highpass(wl1.highpass(wet.l[i])) * dg);
        master.r[i] += static_cast<float>(wr2.highpass(wr1.highpass(wet.r[i])) * dg);
    }

    return master;
}

// Changes the buffer in place, so a second pass needs a fresh copy of the mix. The limiter comes
// after every stage that can raise the level, and the fades behind it only multiply by 0 to 1, so
// they cannot lift a peak over the ceiling.
void masterMix(StereoBuffer& master, double ceilingDb, size_t quietFrom) {
    const size_t frames = master.frames();
    // Remove subsonic rumble and DC, make the lows mono (the side signal
    // through a fourth-order high-pass), glue, soft clip, limit.
    OnePole dcL, dcR;
    dcL.setLowpass(18.0, kSampleRate);
    dcR.setLowpass(18.0, kSampleRate);
    Svf side1, side2;
    side1.set(kMonoBelowHz, 0.7071, kSampleRate);
    side2.set(kMonoBelowHz, 0.7071, kSampleRate);
    for (size_t i = 0; i < frames; ++i) {
        double l = dcL.highpass(master.l[i]), r = dcR.highpass(master.r[i]);
        // Example: l = 1, r = 0 gives mid and side 0.5 each. Where the filters remove the side,
        // both channels become 0.5; where they pass it, 1 and 0 come back. The filters carry state
        // from frame to frame, so this loop must run in order.
        double mid = 0.5 * (l + r), side = side2.highpass(side1.highpass(0.5 * (l - r)));
        master.l[i] = static_cast<float>(mid + side);
        master.r[i] = static_cast<float>(mid - side);
    }
    const float pre = static_cast<float>(dbToGain(kMasterGainDb));
    for (size_t i = 0; i < frames; ++i) {
        master.l[i] *= pre;
        master.r[i] *= pre;
    }
    compress(master, kGlue);
    // Scales the curve so that an input of 1.0 comes out as 1.0 again, whatever the drive.
    const double clipNorm = 1.0 / softClip(kSoftClipDrive);
    for (size_t i = 0; i < frames; ++i) {
        master.l[i] = static_cast<float>(softClip(kSoftClipDrive * master.l[i]) * clipNorm);
        master.r[i] = static_cast<float>(softClip(kSoftClipDrive * master.r[i]) * clipNorm);
    }
    // Only the look-ahead and release come from kLimiter; its own ceiling is not used here.
    limit(master, {dbToGain(ceilingDb), kLimiter.lookaheadMs, kLimiter.releaseMs});
    // Silent after the show's end: a raised-cosine fade over the two beats
    // before it.
    if (quietFrom < frames) {
        // The fade is cut short when the end lies less than two beats in, so quietFrom - span
        // cannot wrap below zero. A render that stops before quietFrom skips this block.
        const size_t span = std::min(quietFrom, static_cast<size_t>(2.0 * kSamplesPerBeat));
        // The gain runs from 1 at the first frame of the span through 0.5 halfway to nearly 0, and
        // stays 0 from quietFrom on.
        for (size_t i = quietFrom - span; i < frames; ++i) {
            float g = 0.0f;
            if (i < quietFrom)
                g = static_cast<float>(0.5 + 0.5 * std::cos(3.141592653589793 * static_cast<double>(i - (quietFrom - span)) /
                                                             static_cast<double>(span)));
            master.l[i] *= g;
            master.r[i] *= g;
        }
    }
    // The render ends in silence, never mid-waveform.
    const size_t fade = std::min(frames, static_cast<size_t>(0.25 * kSamplesPerBeat));
    // Walks backwards from the last frame, which gets gain 0. With no frames, fade is 0 and the
    // index is never formed.
    for (size_t k = 0; k < fade; ++k) {
        float g = static_cast<float>(k) / static_cast<float>(fade);
        master.l[frames - 1 - k] *= g;
        master.r[frames - 1 - k] *= g;
    }
}

}  // namespace synth
