// synth: renders the show's soundtrack from the score and writes music.ogg.
//   synth <out.ogg> [--beats N] [--quality Q]
// --beats renders only the first N beats (for quick listening).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/synth/mix.h"
#include "tools/synth/score.h"
#include "tools/synth/timing.h"
#include "tools/synth/vorbis_writer.h"

using namespace synth;

int main(int argc, char** argv) {
    const char* outPath = nullptr;
    double beats = theScore().lengthBeats;
    float quality = 0.7f;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--beats") && i + 1 < argc) beats = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--quality") && i + 1 < argc) quality = static_cast<float>(std::atof(argv[++i]));
        else if (!outPath && argv[i][0] != '-') outPath = argv[i];
        else {
            std::fprintf(stderr, "synth: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (!outPath || beats <= 0.0) {
        std::fprintf(stderr, "usage: synth <out.ogg> [--beats N] [--quality Q]\n");
        return 2;
    }

    auto t0 = std::chrono::steady_clock::now();
    std::vector<Event> events;
    std::string error;
    if (!buildEvents(theScore(), events, error)) {
        std::fprintf(stderr, "synth: score: %s\n", error.c_str());
        return 1;
    }
    const size_t frames = static_cast<size_t>(std::ceil(beats * kSamplesPerBeat));
    StereoBuffer mix = renderMix(events, frames);
    auto t1 = std::chrono::steady_clock::now();

    std::vector<uint8_t> ogg;
    if (!encodeVorbis(mix, quality, ogg, error)) {
        std::fprintf(stderr, "synth: %s\n", error.c_str());
        return 1;
    }
    auto t2 = std::chrono::steady_clock::now();

    std::string tmp = std::string(outPath) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f || std::fwrite(ogg.data(), 1, ogg.size(), f) != ogg.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "synth: cannot write %s\n", tmp.c_str());
        return 1;
    }
    // Rename so an interrupted run never leaves a truncated music.ogg.
    if (std::rename(tmp.c_str(), outPath) != 0) {
        std::fprintf(stderr, "synth: cannot rename to %s\n", outPath);
        return 1;
    }
    using Sec = std::chrono::duration<double>;
    std::printf("synth: %zu events, %zu frames (%.2f beats, %.2f s), %zu bytes; render %.1f s, encode %.1f s\n",
                events.size(), frames, frames / kSamplesPerBeat, frames / double(kSampleRate), ogg.size(),
                Sec(t1 - t0).count(), Sec(t2 - t1).count());
    return 0;
}
