// Whole-file decoding of real libvorbis streams, and of streams that are
// truncated, corrupted or hostile: those must fail (or decode a prefix)
// without reading or writing outside their blocks. This suite also runs in an
// AddressSanitizer build (audio_decoder_asan_tests), which turns any stray
// access into a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/music_file.h"
#include "audio/vorbis_decoder.h"
#include "core/heap.h"
#include "tests/audio/ogg_encoder.h"

namespace {

struct Decoded {
  int32_t frames = -1;
  int32_t channels = 0;
  std::vector<int16_t> samples;
};

Decoded decode(const std::vector<uint8_t>& bytes) {
  Decoded d;
  int16_t* samples = nullptr;
  d.frames = decodeVorbis(bytes.data(), bytes.size(), &d.channels, &samples);
  if (d.frames > 0) d.samples.assign(samples, samples + static_cast<size_t>(d.frames) * d.channels);
  if (d.frames < 0) {
    EXPECT_EQ(samples, nullptr);
    EXPECT_EQ(d.channels, 0);
  }
  heapFree(samples);
  return d;
}

void writeLe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t readLe32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return v;
}

// Across libvorbis's quality range: the higher qualities use codebooks whose
// setup needs exact integer powers (a decoder with approximate pow rejects
// them).
TEST(VorbisDecoder, DecodesWhatLibvorbisEncoded) {
  struct Case {
    int32_t channels;
    float quality;
  } cases[] = {{1, -0.1f}, {1, 0.4f}, {1, 1.0f}, {2, -0.1f}, {2, 0.4f}, {2, 0.6f}, {2, 1.0f}};
  for (const Case& c : cases) {
    const int32_t channels = c.channels;
    SCOPED_TRACE(testing::Message() << channels << " channels, quality " << c.quality);
    const int32_t frames = 30000;
    const std::vector<int16_t> tone = makeTestTone(channels, frames);
    Decoded d = decode(encodeOggVorbis(channels, tone, c.quality));
    ASSERT_EQ(d.frames, frames);
    ASSERT_EQ(d.channels, channels);
    // Lossy, but the tone comes back: error energy well below the signal's.
    double signal = 0, error = 0;
    for (size_t i = 0; i < tone.size(); ++i) {
      signal += double(tone[i]) * tone[i];
      error += double(d.samples[i] - tone[i]) * (d.samples[i] - tone[i]);
    }
    EXPECT_LT(error, signal * 0.01) << "SNR " << 10 * std::log10(signal / error) << " dB";
  }
}

TEST(VorbisDecoder, RejectsWhatIsNotVorbis) {
  const char text[] = "this is not an ogg file, just some text that is long enough to look at";
  const std::vector<uint8_t> cases[] = {
      {},
      {'O', 'g', 'g', 'S'},
      std::vector<uint8_t>(text, text + sizeof(text)),
      std::vector<uint8_t>(4096, 0xFF),
      std::vector<uint8_t>(4096, 0x00),
  };
  for (const std::vector<uint8_t>& bytes : cases) EXPECT_LT(decode(bytes).frames, 0) << bytes.size();
  int32_t channels = 7;
  int16_t* samples = reinterpret_cast<int16_t*>(&channels);
  EXPECT_LT(decodeVorbis(nullptr, 100, &channels, &samples), 0);
  EXPECT_EQ(samples, nullptr);
}

TEST(VorbisDecoder, TruncatedStreamsDecodeAPrefixOrFail) {
  const std::vector<uint8_t> ogg = encodeOggVorbis(2, makeTestTone(2, 20000));
  const Decoded full = decode(ogg);
  ASSERT_EQ(full.frames, 20000);
  for (size_t cut = 0; cut < ogg.size(); cut += 1 + cut / 8) {
    SCOPED_TRACE(cut);
    Decoded d = decode(std::vector<uint8_t>(ogg.begin(), ogg.begin() + cut));
    ASSERT_LE(d.frames, full.frames);
    if (d.frames > 0) {
      ASSERT_EQ(d.channels, 2);
      // The packet cut by the end decodes from what is there, so the last
      // frame (at most one block) may differ; everything before is the same.
      size_t same = d.frames > 2048 ? size_t(d.frames - 2048) * 2 : 0;
      EXPECT_TRUE(std::equal(d.samples.begin(), d.samples.begin() + same, full.samples.begin()));
    }
  }
}

TEST(VorbisDecoder, CorruptedStreamsNeverCrash) {
  const std::vector<uint8_t> ogg = encodeOggVorbis(2, makeTestTone(2, 12000));
  uint32_t random = 12345;
  auto next = [&] { return random = random * 1664525u + 1013904223u; };
  for (int variant = 0; variant < 300; ++variant) {
    std::vector<uint8_t> bytes = ogg;
    int flips = 1 + variant % 8;
    for (int i = 0; i < flips; ++i) bytes[next() % bytes.size()] ^= static_cast<uint8_t>(1u << (next() % 8));
    Decoded d = decode(bytes);
    // Decoding garbage may give any count, but never more than the stream's
    // packets could hold.
    EXPECT_LT(d.frames, 20000 * 16) << variant;
  }
}

// Lengths and counts of the comment header that point far beyond the
// stream: each of these used to make the unfixed decoder allocate a block
// too small for what it then wrote, or free through a null list.
TEST(VorbisDecoder, HostileCommentHeadersAreRejected) {
  const std::vector<uint8_t> ogg = encodeOggVorbis(1, makeTestTone(1, 6000));
  const int64_t vendorAt = findVendorLengthOffset(ogg);
  ASSERT_GT(vendorAt, 0);
  const size_t countAt = static_cast<size_t>(vendorAt) + 4 + readLe32(ogg, static_cast<size_t>(vendorAt));
  ASSERT_EQ(readLe32(ogg, countAt), 1u);  // the encoder's one TITLE tag
  const size_t firstCommentAt = countAt + 4;

  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"vendor length -1 (a zero-byte block)", static_cast<size_t>(vendorAt), 0xFFFFFFFFu},
      {"vendor length near 2^31", static_cast<size_t>(vendorAt), 0x7FFFFFF0u},
      {"vendor length past the stream", static_cast<size_t>(vendorAt), static_cast<uint32_t>(ogg.size() + 1)},
      {"comment count whose list size overflows int", countAt, 0x10000000u},
      {"comment count whose list size truncates to 8 bytes", countAt, 0x20000001u},
      {"negative comment count", countAt, 0x80000000u},
      {"comment length -1", firstCommentAt, 0xFFFFFFFFu},
      {"comment length past the stream", firstCommentAt, 0x00100000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = ogg;
    writeLe32(bytes, c.at, c.value);
    EXPECT_LT(decode(bytes).frames, 0);
  }
}

// Streams the fuzzer once broke the decoder with (undefined behaviour in the
// sample conversion, in the codebook setup, ...): they must decode or fail
// quietly. Under AddressSanitizer and UBSan any relapse is a failure.
TEST(VorbisDecoder, RegressionInputsDecodeOrFailQuietly) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VORBIS_REGRESSION_DIR)) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    decode(bytes);
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace

// Chained files and damage, through the whole-file loader: chained streams
// alike in format play one after the other; damage with sound pages after
// it ends the music at the damage and says so; a file cut short is not
// damaged, it holds less. Under UBSan a chained file once hit a left shift
// of a negative overlap length in the decoder's window lookup.
TEST(MusicFile, ChainsAndDamage) {
  const std::vector<uint8_t> first = encodeOggVorbis(2, makeTestTone(2, 30000));
  const std::vector<uint8_t> second = encodeOggVorbis(2, makeTestTone(2, 50000));
  const std::vector<uint8_t> mono = encodeOggVorbis(1, makeTestTone(1, 30000));
  // Long enough for a few dozen pages, so damage lands in the middle of them.
  constexpr int32_t kLong = 600000;
  const std::vector<uint8_t> long_ = encodeOggVorbis(2, makeTestTone(2, kLong));
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  auto garbageAt = [](std::vector<uint8_t> bytes, size_t at, size_t length) {
    for (size_t i = at; i < at + length && i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
  };
  auto flipAt = [](std::vector<uint8_t> bytes, size_t at) {
    bytes[at] ^= 0x10;
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool loads;
    int32_t streams;
    int32_t framesAtLeast;  // what plays (at most `framesAtMost`)
    int32_t framesAtMost;
    bool damaged;
    const char* why;
  } cases[] = {
      {"one stream", first, true, 1, 30000, 30000, false, nullptr},
      {"two streams alike", join(first, second), true, 2, 80000, 80000, false, nullptr},
      {"three streams", join(join(first, second), first), true, 3, 110000, 110000, false, nullptr},
      {"mono then stereo", join(mono, first), false, 0, 0, 0, false,
       "its chained Ogg streams differ in channels or sample rate"},
      {"garbage in the middle", garbageAt(long_, long_.size() / 2, 4096), true, 1, kLong / 4, kLong * 3 / 4, true,
       nullptr},
      {"one changed byte in the middle", flipAt(long_, long_.size() / 2), true, 1, kLong / 4, kLong * 3 / 4, true,
       nullptr},
      {"garbage in the second stream", join(first, garbageAt(long_, long_.size() / 2, 2048)), true, 2,
       30000 + kLong / 4, 30000 + kLong * 3 / 4, true, nullptr},
      {"cut at half", std::vector<uint8_t>(long_.begin(), long_.begin() + long_.size() / 2), true, 1, kLong / 4,
       kLong * 3 / 4, false, nullptr},
      {"a chain cut in its second stream",
       [&] {
         std::vector<uint8_t> chain = join(first, long_);
         chain.resize(first.size() + long_.size() / 2);
         return chain;
       }(),
       true, 2, 30000 + kLong / 4, 30000 + kLong * 3 / 4, false, nullptr},
      {"no audio", encodeOggVorbis(2, {}), true, 1, 0, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedMusic music;
    const char* why = nullptr;
    ASSERT_EQ(decodeMusicFile(c.bytes.data(), c.bytes.size(), &music, &why), c.loads);
    if (!c.loads) {
      EXPECT_STREQ(why, c.why);
      EXPECT_EQ(music.samples, nullptr);
      continue;
    }
    EXPECT_EQ(music.streams, c.streams);
    EXPECT_EQ(music.channels, 2);
    EXPECT_GE(music.frames, c.framesAtLeast);
    EXPECT_LE(music.frames, c.framesAtMost);
    EXPECT_EQ(music.damaged, c.damaged);
    if (music.frames > 0) {
      // Every frame kept is real audio: the tone reaches well above silence
      // in every 2048-frame stretch (a gap of zeros would not).
      for (int32_t at = 0; at + 2048 <= music.frames; at += 2048) {
        int peak = 0;
        for (int32_t i = at * 2; i < (at + 2048) * 2; ++i) peak = std::max(peak, std::abs(int{music.samples[i]}));
        ASSERT_GT(peak, 4000) << "near frame " << at;
      }
    }
    heapFree(music.samples);
  }
}

// The decoder alone, given a chained file whole: it plays the first stream
// and stops at the second, with nothing undefined on the way.
TEST(VorbisDecoder, AChainedFileDecodesItsFirstStream) {
  for (int32_t frames : {30000, 44100, 12345, 4000}) {
    SCOPED_TRACE(frames);
    std::vector<uint8_t> chained = encodeOggVorbis(2, makeTestTone(2, frames));
    const std::vector<uint8_t> again = chained;
    chained.insert(chained.end(), again.begin(), again.end());
    const Decoded d = decode(chained);
    EXPECT_EQ(d.frames, frames);
  }
}
