// The message-before-frame rule of the main loop.
#include <gtest/gtest.h>

#include <string>

#include "app/main_loop.h"

namespace {
std::string events;
int queued = 0;

PlatformMessage fakeTake() {
  if (queued > 0) {
    --queued;
    events += 'm';
    return PlatformMessage::Handled;
  }
  if (events.size() > 12) return PlatformMessage::Quit;
  return PlatformMessage::None;
}
void fakeFrame() {
  events += 'F';
  if (events == "mmmF") queued = 2;  // messages arrive between frames
}
}  // namespace

TEST(MainLoop, MessagesFirstAndOneFramePerEmptyTurn) {
  events.clear();
  queued = 3;
  runMainLoop(MainLoopHooks{fakeTake, fakeFrame});
  // Three waiting messages before the first frame, then frames; the two
  // messages that arrive later are handled before the next frame.
  EXPECT_EQ(events.substr(0, 6), "mmmFmm");
  EXPECT_EQ(events.find("Fm"), 3u);
  EXPECT_EQ(events.back(), 'F');
}

TEST(MainLoop, QuitEndsTheLoopWithoutAFrame) {
  events.clear();
  queued = 0;
  runMainLoop(MainLoopHooks{[] { return PlatformMessage::Quit; }, fakeFrame});
  EXPECT_TRUE(events.empty());
}
