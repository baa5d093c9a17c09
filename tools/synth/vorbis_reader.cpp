// libvorbisfile over a memory buffer (see vorbis_reader.h).
#include "tools/synth/vorbis_reader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace synth {
namespace {

// Lets libvorbisfile read a byte vector as if it were a file, and gathers the decoded samples.
// decodeVorbis keeps a Cursor on its stack and passes its address on; the read, seek and tell
// callbacks get it back as `src` and share its position. The cursor only borrows the bytes, so
// both must live until ov_clear.
struct Cursor {
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

// Follows fread in returning whole items, with 0 at the end of the data.
size_t readCb(void* dst, size_t size, size_t count, void* src) {
    Cursor* c = static_cast<Cursor*>(src);
    size_t want = size * count, left = c->bytes->size() - c->pos;
    size_t n = std::min(want, left);
    std::memcpy(dst, c->bytes->data() + c->pos, n);
    c->pos += n;
    return size ? n / size : 0;
}

int seekCb(void* src, ogg_int64_t off, int whence) {
    Cursor* c = static_cast<Cursor*>(src);
    long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(c->pos)
                                                                : static_cast<long long>(c->bytes->size());
    long long p = base + off;
    // Keeps pos within 0..size, which readCb's subtraction relies on to not wrap. The end itself
    // is a valid target, as seeking there is how the length is found.
    if (p < 0 || p > static_cast<long long>(c->bytes->size())) return -1;
    c->pos = static_cast<size_t>(p);
    return 0;
}

long tellCb(void* src) { return static_cast<long>(static_cast<Cursor*>(src)->pos); }

}  // namespace

bool decodeVorbis(const std::vector<uint8_t>& bytes, DecodedAudio& out) {
    Cursor cur{&bytes, 0};
    // No close callback: the bytes belong to the caller.
    ov_callbacks cb{readCb, seekCb, nullptr, tellCb};
    OggVorbis_File vf;
    if (ov_open_callbacks(&cur, &vf, nullptr, 0, cb) != 0) return false;
    vorbis_info* vi = ov_info(&vf, -1);
    out.rate = static_cast<int>(vi->rate);
    out.channels = vi->channels;
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    out.audio.l.clear();
    out.audio.r.clear();
    if (total > 0) {
        out.audio.l.reserve(static_cast<size_t>(total));
        out.audio.r.reserve(static_cast<size_t>(total));
    }
    int section = 0;
    bool ok = true;
    for (;;) {
        float** pcm = nullptr;
        // n counts frames per channel, and pcm points into the decoder's own memory, so the
        // samples are copied before the next call. A negative n stops decoding, but what was
        // decoded so far stays in `out`.
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            ok = false;
            break;
        }
        // Channels past the second are ignored.
        const int right = out.channels > 1 ? 1 : 0;
        out.audio.l.insert(out.audio.l.end(), pcm[0], pcm[0] + n);
        out.audio.r.insert(out.audio.r.end(), pcm[right], pcm[right] + n);
    }
    ov_clear(&vf);
    return ok;
}

double peakOf(const StereoBuffer& b) {
    double p = 0.0;
    for (size_t i = 0; i < b.frames(); ++i)
        p = std::max({p, static_cast<double>(std::fabs(b.l[i])), static_cast<double>(std::fabs(b.r[i]))});
    return p;
}

}  // namespace synth
