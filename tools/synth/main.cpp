// synth: renders the show's soundtrack from the score and writes music.ogg.
//   synth <out.ogg> [--beats N] [--quality Q] [--solo PART]
// --beats renders only the first N beats, --solo only one part (kick, bass,
// pad, ...), both for listening to a detail.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "devkit/file_output.h"
#include "tools/option_checks.h"
#include "tools/synth/limiter.h"
#include "tools/synth/loudness.h"
#include "tools/synth/mix.h"
#include "tools/synth/score.h"
#include "tools/synth/timing.h"
#include "tools/synth/vorbis_reader.h"
#include "tools/synth/vorbis_writer.h"

using namespace synth;

namespace {

int partByName(const char* name) {
    for (int p = 0; p < kPartCount; ++p)
        if (!std::strcmp(partName(static_cast<Part>(p)), name)) return p;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* outPath = nullptr;
    double beats = theScore().lengthBeats;
    float quality = 0.7f;
    int solo = -1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--beats") && i + 1 < argc) {
            // Up to a few times the show's length; more is a typing error.
            if (!parseNumberIn(argv[++i], 0.001, 1000.0, beats)) {
                std::fprintf(stderr, "synth: --beats needs a number above 0 and at most 1000, not %s\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--quality") && i + 1 < argc) {
            // libvorbis's quality scale.
            if (!parseNumberIn(argv[++i], -0.1, 1.0, quality)) {
                std::fprintf(stderr, "synth: --quality needs a number from -0.1 to 1, not %s\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--solo") && i + 1 < argc) {
            solo = partByName(argv[++i]);
            if (solo < 0) {
                std::fprintf(stderr, "synth: no part called %s\n", argv[i]);
                return 2;
            }
        } else if (!outPath && argv[i][0] != '-') outPath = argv[i];
        else {
            std::fprintf(stderr, "synth: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (!outPath || beats <= 0.0) {
        std::fprintf(stderr, "usage: synth <out.ogg> [--beats N] [--quality Q] [--solo PART]\n");
        return 2;
    }

    // The output's folder is checked before the rendering.
    std::string why;
    if (!folderIsWritable(folderOf(outPath), why)) {
        std::fprintf(stderr, "synth: %s\n", why.c_str());
        return 1;
    }

    auto t0 = std::chrono::steady_clock::now();
    std::vector<Event> events;
    std::string error;
    if (!buildEvents(theScore(), events, error)) {
        std::fprintf(stderr, "synth: score: %s\n", error.c_str());
        return 1;
    }
    if (solo >= 0) {
        std::vector<Event> kept;
        for (const Event& e : events)
            if (static_cast<int>(e.part) == solo || e.part == Part::Kick) kept.push_back(e);
        events.swap(kept);
    }
    const size_t frames = static_cast<size_t>(std::ceil(beats * kSamplesPerBeat));
    const StereoBuffer mix = renderMix(events, frames, solo >= 0 ? static_cast<Part>(solo) : Part::Count, theScore().sends);
    auto t1 = std::chrono::steady_clock::now();

    // The codec's ringing lifts peaks a little above the master's; master
    // again with a lower ceiling until the decoded file keeps its margin.
    double ceiling = kCeilingDb, decodedPeak = 0.0;
    std::vector<uint8_t> ogg;
    int passes = 0;
    for (;;) {
        StereoBuffer mastered = mix;
        masterMix(mastered, ceiling, static_cast<size_t>(beatToSample(theScore().showEndBeat)));
        if (!encodeVorbis(mastered, quality, ogg, error)) {
            std::fprintf(stderr, "synth: %s\n", error.c_str());
            return 1;
        }
        ++passes;
        DecodedAudio dec;
        if (!decodeVorbis(ogg, dec)) {
            std::fprintf(stderr, "synth: cannot decode our own stream\n");
            return 1;
        }
        // Between-sample crests count too: a DAC reconstructs them.
        decodedPeak = gainToDb(truePeak(dec.audio.l, dec.audio.r));
        if (decodedPeak <= kDecodedPeakTargetDb || passes == 6) break;
        ceiling -= decodedPeak - kDecodedPeakTargetDb + 0.05;
    }
    auto t2 = std::chrono::steady_clock::now();
    if (decodedPeak > kDecodedPeakTargetDb) {
        std::fprintf(stderr, "synth: decoded peak %.2f dBFS stays above %.2f\n", decodedPeak, kDecodedPeakTargetDb);
        return 1;
    }
    // Written whole or not at all (a failed write also leaves no partial file).
    if (!writeFileReplacing(outPath, ogg.data(), ogg.size(), error)) {
        std::fprintf(stderr, "synth: %s\n", error.c_str());
        return 1;
    }
    using Sec = std::chrono::duration<double>;
    std::printf("synth: %zu events, %zu frames (%.2f beats, %.2f s), %zu bytes\n", events.size(), frames,
                frames / kSamplesPerBeat, frames / double(kSampleRate), ogg.size());
    std::printf("synth: ceiling %.2f dBFS, decoded true peak %.2f dBFS after %d pass(es); render %.1f s, master+encode %.1f s\n",
                ceiling, decodedPeak, passes, Sec(t1 - t0).count(), Sec(t2 - t1).count());
    return 0;
}
