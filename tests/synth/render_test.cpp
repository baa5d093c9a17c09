// Rendering end to end: every instrument starts on its exact sample, a
// render is reproducible bit for bit, and the codec round trip keeps the
// length, format and sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tools/synth/instruments.h"
#include "tools/synth/limiter.h"
#include "tools/synth/mix.h"
#include "tools/synth/oscillator.h"
#include "tools/synth/timing.h"
#include "tools/synth/vorbis_reader.h"
#include "tools/synth/vorbis_writer.h"

using namespace synth;

namespace {

uint64_t fnv1a(const StereoBuffer& b) {
    uint64_t h = 0xcbf29ce484222325ull;
    auto eat = [&](const std::vector<float>& v) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(v.data());
        for (size_t i = 0; i < v.size() * sizeof(float); ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    };
    eat(b.l);
    eat(b.r);
    return h;
}

std::vector<Event> scoreEvents(double beforeBeat) {
    std::vector<Event> all, out;
    std::string err;
    EXPECT_TRUE(buildEvents(theScore(), all, err)) << err;
    for (const Event& e : all)
        if (e.beat < beforeBeat) out.push_back(e);
    return out;
}

}  // namespace

TEST(Render, EveryInstrumentStartsOnItsEventSample) {
    for (int p = 0; p < kPartCount; ++p) {
        for (double beat : {21.0, 69.25, 133.0}) {
            Event e;
            e.part = static_cast<Part>(p);
            e.beat = beat;
            e.length = 1.0;
            e.notes = {45, 52, 57, 60, 64};
            e.noteCount = 5;
            e.seed = 99;
            const int64_t s0 = beatToSample(beat);
            StereoBuffer b(static_cast<size_t>(s0 + 3 * kSampleRate));
            renderEvent(e, b);
            int64_t first = -1;
            for (size_t i = 0; i < b.frames() && first < 0; ++i)
                if (b.l[i] != 0.0f || b.r[i] != 0.0f) first = static_cast<int64_t>(i);
            EXPECT_TRUE(first == s0 || first == s0 + 1)
                << partName(e.part) << " at beat " << beat << " starts at " << first << ", wants " << s0;
            if (e.part == Part::Riser) {
                // A riser falls silent its cut before the sample where its
                // boundary hit lands, so the hit arrives into a gap.
                const int64_t end = beatToSample(beat + 1.0 - riserPatches()[0].cutBeats);
                ASSERT_LT(end, beatToSample(beat + 1.0));
                for (size_t i = static_cast<size_t>(end); i < b.frames(); ++i) ASSERT_EQ(b.l[i], 0.0f);
                EXPECT_NE(b.l[static_cast<size_t>(end - 2500)], 0.0f);
            }
        }
    }
}

TEST(Render, KicksInTheMixHitTheBeatGrid) {
    // The kick alone through the whole mix: each kick's first sample is on
    // round(beat * 26198.02), also far into the track.
    std::vector<Event> ev;
    for (const Event& e : scoreEvents(1e9))
        if (e.part == Part::Kick && (e.beat == 22.0 || e.beat == 193.0)) ev.push_back(e);
    ASSERT_EQ(ev.size(), 2u);
    const size_t frames = static_cast<size_t>(beatToSample(198.0));
    StereoBuffer mix = renderMix(ev, frames, Part::Kick);
    for (const Event& e : ev) {
        const size_t s0 = static_cast<size_t>(beatToSample(e.beat));
        // The reverb send keeps the kick's own start sample: nothing earlier.
        for (size_t i = s0 - 2000; i < s0; ++i) ASSERT_EQ(mix.l[i], 0.0f) << "beat " << e.beat << " sample " << i;
        EXPECT_NE(mix.l[s0 + 1], 0.0f);
    }
}

TEST(Render, IsDeterministicAndMastersBelowTheCeiling) {
    // The first 24 beats: pads, sub, lights, riser and the first impact.
    const auto ev = scoreEvents(24.0);
    const size_t frames = static_cast<size_t>(beatToSample(24.0));
    StereoBuffer a = renderMix(ev, frames, Part::Count, theScore().sends),
                 b = renderMix(ev, frames, Part::Count, theScore().sends);
    EXPECT_EQ(fnv1a(a), fnv1a(b));
    masterMix(a, kCeilingDb);
    masterMix(b, kCeilingDb);
    EXPECT_EQ(fnv1a(a), fnv1a(b));

    double peak = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        ASSERT_TRUE(std::isfinite(a.l[i]) && std::isfinite(a.r[i]));
        peak = std::max({peak, double(std::fabs(a.l[i])), double(std::fabs(a.r[i]))});
    }
    EXPECT_LE(peak, dbToGain(kCeilingDb) * (1.0 + 1e-6));
    EXPECT_GT(peak, dbToGain(kCeilingDb - 12.0));  // and it is not silent
    EXPECT_EQ(a.l.back(), 0.0f);                    // ends faded out

    std::vector<uint8_t> oggA, oggB;
    std::string err;
    ASSERT_TRUE(encodeVorbis(a, 0.7f, oggA, err)) << err;
    ASSERT_TRUE(encodeVorbis(b, 0.7f, oggB, err)) << err;
    EXPECT_EQ(oggA, oggB);
}

TEST(Vorbis, RoundTripKeepsLengthFormatAndSignal) {
    // An odd length, so a lost or padded last block would show.
    const size_t frames = 66151;
    StereoBuffer in(frames);
    for (size_t i = 0; i < frames; ++i) {
        in.l[i] = static_cast<float>(0.5 * std::sin(kTwoPi * 440.0 * i / kSampleRate));
        in.r[i] = static_cast<float>(0.25 * std::sin(kTwoPi * 660.0 * i / kSampleRate));
    }
    std::vector<uint8_t> ogg;
    std::string err;
    ASSERT_TRUE(encodeVorbis(in, 0.7f, ogg, err)) << err;
    DecodedAudio out;
    ASSERT_TRUE(decodeVorbis(ogg, out));
    EXPECT_EQ(out.rate, 44100);
    EXPECT_EQ(out.channels, 2);
    ASSERT_EQ(out.audio.frames(), frames);
    double errL = 0.0, sigL = 0.0, errR = 0.0, sigR = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        errL += std::pow(out.audio.l[i] - in.l[i], 2.0);
        sigL += std::pow(in.l[i], 2.0);
        errR += std::pow(out.audio.r[i] - in.r[i], 2.0);
        sigR += std::pow(in.r[i], 2.0);
    }
    EXPECT_LT(10.0 * std::log10(errL / sigL), -30.0);  // left stays left
    EXPECT_LT(10.0 * std::log10(errR / sigR), -30.0);
    // The serial number is fixed: bytes 14-17 of the first page.
    uint32_t serial = 0;
    std::memcpy(&serial, ogg.data() + 14, 4);
    EXPECT_EQ(serial, static_cast<uint32_t>(kOggSerial));
    EXPECT_EQ(std::memcmp(ogg.data(), "OggS", 4), 0);
}
