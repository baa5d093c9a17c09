// libvorbis encoding for the audio tests and the fuzz seeds.
#include "tests/audio/ogg_encoder.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>

// Synthesises interleaved sine tones and turns them into a complete Ogg Vorbis stream in memory.
// Samples pass through libvorbis analysis in chunks, the resulting packets go into one Ogg stream,
// and each finished page is appended to the output bytes. A last helper searches such bytes for a
// field of the comment header.
std::vector<int16_t> makeTestTone(int32_t channels, int32_t frames) {
  std::vector<int16_t> samples(static_cast<size_t>(channels) * frames);
  for (int32_t i = 0; i < frames; ++i) {
    for (int32_t c = 0; c < channels; ++c) {
      double hz = 220.0 * (c + 1);
      samples[static_cast<size_t>(i) * channels + c] =
          static_cast<int16_t>(16000.0 * std::sin(2.0 * M_PI * hz * i / 44100.0));
    }
  }
  return samples;
}

namespace {
// Copies both parts at once, because the page only points into memory owned by the stream, which
// later calls on it may reuse.
void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}
}  // namespace

std::vector<uint8_t> encodeOggVorbis(int32_t channels, const std::vector<int16_t>& samples, float quality,
                                     long rate) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, quality);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "TITLE", "test tone");
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1234);  // fixed serial: deterministic bytes

  std::vector<uint8_t> out;
  ogg_packet id, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
  ogg_stream_packetin(&stream, &id);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  // Flushing forces out the three headers even though they don't fill a page, so that audio starts
  // on a fresh page as Vorbis requires.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) appendPage(out, page);

  const int32_t frames = static_cast<int32_t>(samples.size() / channels);
  const int32_t chunk = 1024;
  // No loop condition, since a final pass with count 0 must still reach the encoder. 5000 frames
  // go in as four chunks of 1024, one of 904, then 0; an empty input makes just the last pass.
  for (int32_t first = 0;; first += chunk) {
    int32_t left = frames - first;
    int32_t count = left <= 0 ? 0 : (left < chunk ? left : chunk);
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, count);
      for (int32_t i = 0; i < count; ++i) {
        for (int32_t c = 0; c < channels; ++c) {
          buffer[c][i] = samples[static_cast<size_t>(first + i) * channels + c] / 32768.0f;
        }
      }
    }
    vorbis_analysis_wrote(&dsp, count);  // 0 marks the end
    // One chunk may yield no block or several, as analysis holds samples back until it has enough
    // to choose block sizes.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      // No packet is taken here: the bitrate calls below hand them out.
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) appendPage(out, page);
      }
    }
    if (count == 0) break;
  }
  while (ogg_stream_flush(&stream, &page)) appendPage(out, page);

  // Torn down in reverse order of dependence: the block and dsp state refer to info, so it is
  // cleared last.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

int64_t findVendorLengthOffset(const std::vector<uint8_t>& ogg) {
  static const uint8_t marker[7] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
  // The extra 4 ensures the whole length field lies within the data; input under 11 bytes skips
  // the loop and gives -1.
  for (size_t i = 0; i + sizeof(marker) + 4 <= ogg.size(); ++i) {
    if (std::memcmp(&ogg[i], marker, sizeof(marker)) == 0) return static_cast<int64_t>(i + sizeof(marker));
  }
  return -1;
}
