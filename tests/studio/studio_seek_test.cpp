// The studio's picture after the transport jumps (a seek, a step, a loop
// wrap): the frame at the new beat must not blend in the picture of the
// beat it came from (the temporal accumulation's history), nor carry the
// frame count or the last frame's camera over. Every way of arriving at a
// beat gives the very bytes that arriving there from elsewhere gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "studio/picture_target.h"
#include "studio/studio.h"
#include "studio/transport.h"
#include "tests/studio/loaded_studio.h"

namespace {

std::vector<uint8_t> pictureBytes(Studio& studio) {
  const PictureTarget& picture = studio.picture();
  std::vector<uint8_t> pixels(static_cast<size_t>(picture.width()) * picture.height() * 4);
  picture.read(pixels.data());
  return pixels;
}

size_t differingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

// Paused frames at one beat, so the history holds that beat's picture.
void settleAt(Studio& studio, float beat) {
  studio.transport().seek(beat);
  for (int i = 0; i < 3; ++i) studio.frame(0.0);
}

TEST(StudioSeek, TheFrameAfterAJumpIsTheSameWhereverTheJumpCameFrom) {
  Studio& studio = *loadedStudio();
  Transport& t = studio.transport();
  t.setPlaying(false);
  t.clearLoop();
  const struct {
    const char* how;
    float from;              // settled here first
    void (*jump)(Studio&);   // then this moves the transport
    bool rendersItsFrame;    // the jump happens inside a frame
  } cases[] = {
      {"a seek from another scene", 12.0f, [](Studio& s) { s.transport().seek(61.0f); }, false},
      {"a seek within the scene", 61.5f, [](Studio& s) { s.transport().seek(61.0f); }, false},
      {"a step", 60.2f, [](Studio& s) { s.transport().step(1.0f); }, false},
      {"a loop wrap", 63.9f,
       [](Studio& s) {
         // A 4-beat loop over 60..64; at speed 2 the wall clock moves the
         // transport (the music stays paused) past the loop's end.
         Transport& tr = s.transport();
         tr.cycleLoop();
         tr.faster();
         tr.setPlaying(true);
         s.frame(1.1 * 60.0 / (BEATS_PER_MINUTE * 2.0));
         tr.setPlaying(false);
         tr.slower();
         tr.clearLoop();
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    settleAt(studio, c.from);
    c.jump(studio);
    if (!c.rendersItsFrame) studio.frame(0.0);
    const float beat = t.beat();
    ASSERT_NEAR(beat, 61.0f, 0.01f);
    const std::vector<uint8_t> arrived = pictureBytes(studio);
    // The same beat reached from far away, another scene and camera.
    settleAt(studio, 150.0f);
    t.seek(beat);
    studio.frame(0.0);
    EXPECT_EQ(differingBytes(arrived, pictureBytes(studio)), 0u) << "at beat " << beat;
  }
  EXPECT_DOUBLE_EQ(t.speed(), 1.0);
}

}  // namespace
