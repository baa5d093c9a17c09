// music_check: decodes music.ogg and checks it against what the show needs.
//   music_check <music.ogg>
// Prints duration (seconds and beats), rate, channels, peak, DC and the
// track's figures (music_figures.h: loudness, width and air per section,
// every arrival, loudness range); exits 1 if the rate is not 44100 Hz, the
// file is not stereo, it is shorter than 206 beats, its peak (sample or 4x
// oversampled true peak) reaches -1 dBFS, a section that should carry music
// is silent, or a figure misses its goal. The file is decoded twice: with
// libvorbisfile, and with stb_vorbis as the show does (to 16-bit); the two
// must agree on the length and both peaks must stay below the bound.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>
#undef STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "tools/synth/loudness.h"
#include "tools/synth/music_figures.h"
#include "tools/synth/score.h"
#include "tools/synth/timing.h"
#include "tools/synth/vorbis_reader.h"

using namespace synth;

namespace {

constexpr double kMinBeats = 206.0;
constexpr double kMaxPeakDb = -1.0;
constexpr double kSilenceLufs = -40.0;

double toDb(double g) { return 20.0 * std::log10(std::max(g, 1e-10)); }

bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

// The show's decoder: whole file to interleaved 16-bit samples.
bool decodeLikeTheShow(const std::vector<uint8_t>& bytes, long& frames, int& peak16) {
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    int n = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &pcm);
    if (n < 0 || !pcm) return false;
    frames = n;
    peak16 = 0;
    for (long i = 0; i < static_cast<long>(n) * channels; ++i) peak16 = std::max(peak16, std::abs(static_cast<int>(pcm[i])));
    std::free(pcm);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: music_check <music.ogg>\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    DecodedAudio dec;
    if (!readFile(argv[1], bytes) || !decodeVorbis(bytes, dec)) {
        std::fprintf(stderr, "music_check: cannot decode %s\n", argv[1]);
        return 1;
    }
    const int rate = dec.rate, channels = dec.channels;
    const std::vector<float>& l = dec.audio.l;
    const std::vector<float>& r = dec.audio.r;
    const size_t frames = l.size();
    double peakL = 0.0, peakR = 0.0, dcL = 0.0, dcR = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        peakL = std::max(peakL, static_cast<double>(std::fabs(l[i])));
        peakR = std::max(peakR, static_cast<double>(std::fabs(r[i])));
        dcL += l[i];
        dcR += r[i];
    }
    dcL /= std::max<size_t>(frames, 1);
    dcR /= std::max<size_t>(frames, 1);
    const double peakDb = toDb(std::max(peakL, peakR));
    const double beats = frames / kSamplesPerBeat;

    std::printf("file       %s\n", argv[1]);
    std::printf("format     %d Hz, %d channels\n", rate, channels);
    std::printf("duration   %zu frames = %.3f s = %.3f beats\n", frames, frames / double(kSampleRate), beats);
    std::printf("peak       %.2f dBFS (L %.2f, R %.2f)\n", peakDb, toDb(peakL), toDb(peakR));
    std::printf("dc         L %+.6f  R %+.6f\n", dcL, dcR);

    const Score& score = theScore();
    const MusicFigures figures = measureMusic(dec.audio, score);
    std::printf("true peak  %.2f dBFS (4x oversampled)\n", figures.truePeakDb);
    for (const std::string& line : describeFigures(figures)) std::printf("%s\n", line.c_str());
    bool silent = false;
    for (const SectionFigures& s : figures.sections)
        if (s.to <= score.showEndBeat && s.lufs < kSilenceLufs) {
            std::printf("SILENT: %s\n", s.name.c_str());
            silent = true;
        }

    long stbFrames = -1;
    int stbPeak = 0;
    const bool stbOk = decodeLikeTheShow(bytes, stbFrames, stbPeak);
    const double stbPeakDb = toDb(stbPeak / 32768.0);
    if (stbOk) std::printf("stb_vorbis %ld frames, 16-bit peak %d = %.2f dBFS\n", stbFrames, stbPeak, stbPeakDb);

    bool ok = true;
    auto fail = [&](const char* what) {
        std::printf("FAIL: %s\n", what);
        ok = false;
    };
    if (rate != kSampleRate) fail("sample rate is not 44100 Hz");
    if (channels != kChannels) fail("not stereo");
    if (static_cast<double>(frames) < kMinBeats * kSamplesPerBeat) fail("shorter than 206 beats");
    if (peakDb >= kMaxPeakDb) fail("peak at or above -1 dBFS");
    if (figures.truePeakDb >= kMaxPeakDb) fail("true peak at or above -1 dBFS");
    if (silent) fail("a section of the show is silent");
    for (const std::string& miss : goalFailures(figures)) fail(miss.c_str());
    if (!stbOk) fail("stb_vorbis cannot decode the file");
    else if (stbFrames != static_cast<long>(frames)) fail("stb_vorbis and libvorbisfile disagree on the length");
    else if (stbPeakDb >= kMaxPeakDb) fail("16-bit peak at or above -1 dBFS");
    if (ok) std::printf("OK\n");
    return ok ? 0 : 1;
}
