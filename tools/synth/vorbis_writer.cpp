// libvorbisenc wrapper (see vorbis_writer.h).
#include "tools/synth/vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

#include "tools/synth/timing.h"

namespace synth {
namespace {

// Turns float samples into an Ogg stream in memory. encodeVorbis writes the header packets, then
// feeds the audio in chunks; the encoder cuts it into blocks, blocks become packets, packets fill
// pages, and appendPage copies each page to `out`. The copy is made at once because a page points
// into the stream state's buffers, which later calls reuse.
void appendPage(const ogg_page& og, std::vector<uint8_t>& out) {
    out.insert(out.end(), og.header, og.header + og.header_len);
    out.insert(out.end(), og.body, og.body + og.body_len);
}

}  // namespace

bool encodeVorbis(const StereoBuffer& audio, float quality, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, kChannels, kSampleRate, quality) != 0) {
        // Only vi has been set up at this point, so it is all there is to clear.
        vorbis_info_clear(&vi);
        error = "vorbis_encode_init_vbr refused the settings";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, kOggSerial);

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    // Decoders expect the three headers in exactly this order.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    // The headers must end a page so the audio starts on a fresh one.
    while (ogg_stream_flush(&os, &og) != 0) appendPage(og, out);

    const size_t total = audio.frames();
    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        // 10000 frames go in as 4096, 4096 and 1808, then n is 0 and the end is marked. An empty
        // buffer goes straight to that mark.
        size_t n = std::min(chunk, total - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);  // end of stream
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::copy(audio.l.begin() + static_cast<long>(pos), audio.l.begin() + static_cast<long>(pos + n), buf[0]);
            std::copy(audio.r.begin() + static_cast<long>(pos), audio.r.begin() + static_cast<long>(pos + n), buf[1]);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        // The encoder holds samples back until it can complete a block, so one chunk may yield
        // none or several; all that are ready are drained before more is fed.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    appendPage(og, out);
                    // The outer loop has no other exit: the encoder flags its last packet after
                    // the zero-length write, and the page carrying it ends the encoding.
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }

    // Torn down in reverse order of set-up, since vb refers to vd and vd to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

}  // namespace synth
