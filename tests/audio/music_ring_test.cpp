// The buffer ring against a fake device: which frames each write covers, in
// which slot, for pieces of every length that matters.
#include <gtest/gtest.h>

#include <vector>

#include "audio/music_ring.h"
#include "audio/pcm_format.h"
#include "tests/audio/fake_music_device.h"

namespace {

// Both sides of the ring test are reduced to this type: a row's expected buffers and the writes
// recorded by the fake device become lists of spans, compared whole, so order, slot, start and
// length all count. The ring is driven directly, without a player or worker thread, so the outcome
// depends only on the row's numbers. A separate test checks the wave format derived from the
// channel count.
struct Span {
  int32_t slot;
  int32_t firstFrame;
  uint32_t frames;
  bool operator==(const Span& o) const { return slot == o.slot && firstFrame == o.firstFrame && frames == o.frames; }
};

// Found by argument-dependent lookup, so it must stay in the namespace of Span for a failed vector
// comparison to print readable spans.
std::ostream& operator<<(std::ostream& out, const Span& s) {
  return out << "{slot " << s.slot << ", frame " << s.firstFrame << ", " << s.frames << " frames}";
}

std::vector<Span> initialEight() {
  std::vector<Span> spans;
  for (int32_t i = 0; i < 8; ++i) spans.push_back({i, 2048 * i, 2048});
  return spans;
}

struct RingCase {
  const char* what;
  int32_t channels;
  int32_t totalFrames;
  // May exceed the refills expected: the surplus calls check that a finished ring queues nothing
  // more. The wrapping row sends 12 for 10 refills.
  int32_t doneMessages;
  std::vector<Span> refills;  // expected after the initial queue (full pieces) or everything (short ones)
  bool fullInitialQueue;
  // One past the last frame queued, which is totalFrames except where a single frame is left over
  // (16384 of 16385).
  int32_t finalCursor;
};

TEST(MusicRing, QueuesFramesInRingOrder) {
  const RingCase cases[] = {
      {"first refill continues at 16384", 2, 40000, 1, {{0, 16384, 2048}}, true, 18432},
      {"20000 frames: 2048, then the last 1568, then nothing",
       2, 20000, 5, {{0, 16384, 2048}, {1, 18432, 1568}}, true, 20000},
      {"exactly eight buffers: nothing to refill", 1, 16384, 3, {}, true, 16384},
      {"refills wrap around the ring", 1, 16384 + 2048 * 9 + 7, 12,
       {{0, 16384, 2048}, {1, 18432, 2048}, {2, 20480, 2048}, {3, 22528, 2048}, {4, 24576, 2048},
        {5, 26624, 2048}, {6, 28672, 2048}, {7, 30720, 2048}, {0, 32768, 2048}, {1, 34816, 7}},
       true, 34823},
      // The refill stops once the cursor reaches the last frame: a single
      // frame left over is not queued.
      {"one frame past eight buffers stays unqueued", 2, 16385, 2, {}, true, 16384},
      {"short piece queues only what exists", 2, 5000, 3, {{0, 0, 2048}, {1, 2048, 2048}, {2, 4096, 904}}, false,
       5000},
      {"one frame", 1, 1, 1, {{0, 0, 1}}, false, 1},
      {"no frames", 2, 0, 2, {}, false, 0},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The extra element keeps data() pointing at real storage when the piece has no frames.
    std::vector<int16_t> samples(static_cast<size_t>(c.totalFrames) * c.channels + 1);
    FakeMusicDevice device;
    MusicRing ring;
    ring.samples = samples.data();
    ring.channels = c.channels;
    ring.totalFrames = c.totalFrames;
    ring.queueInitial(device);
    for (int32_t i = 0; i < c.doneMessages; ++i) ring.refill(device);

    std::vector<Span> expected = c.fullInitialQueue ? initialEight() : std::vector<Span>{};
    expected.insert(expected.end(), c.refills.begin(), c.refills.end());
    std::vector<Span> actual;
    for (const RecordedWrite& w : device.writes()) {
      // The pointer difference counts samples, not frames, hence the division: in stereo, sample
      // offset 32768 is frame 16384.
      actual.push_back({w.slot, static_cast<int32_t>((w.samples - samples.data()) / c.channels), w.frames});
      // Every buffer lies inside the decoded samples.
      EXPECT_LE((w.samples - samples.data()) + static_cast<ptrdiff_t>(w.frames) * c.channels,
                static_cast<ptrdiff_t>(c.totalFrames) * c.channels);
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(ring.cursor, c.finalCursor);
  }
}

TEST(MusicRing, FormatFieldsFollowTheChannelCount) {
  struct Case {
    int32_t channels;
    uint16_t blockAlign;
    // The frame rate times blockAlign, so stereo gives 44100 * 4 = 176400.
    uint32_t averageBytesPerSecond;
  } cases[] = {{1, 2, 88200}, {2, 4, 176400}};
  for (const Case& c : cases) {
    PcmFormat format = pcmFormatFor(c.channels);
    EXPECT_EQ(format.formatTag, 1);
    EXPECT_EQ(format.channels, c.channels);
    EXPECT_EQ(format.samplesPerSecond, 44100u);
    EXPECT_EQ(format.blockAlign, c.blockAlign);
    EXPECT_EQ(format.averageBytesPerSecond, c.averageBytesPerSecond);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.extraSize, 0);
  }
}

}  // namespace
