// Scene dispatch: which scene plays, when activate runs, frameDelta, the
// links of a scene clip and the end scene.
#include <gtest/gtest.h>

#include <string>

#include "tests/timeline/timeline_fixture.h"
#include "timeline/camera_cut.h"
#include "timeline/scene.h"
#include "timeline/timeline.h"

namespace {

// Drives the timeline with recording scenes and checks which scene is chosen, which callbacks run
// in what order, and what the frame globals hold afterwards. RecordingScene appends its calls to
// this string, and the tests compare it with a literal. The fixture resets the engine context and
// the string before each test. Within a test updateTimeline carries the last scene and time over
// from call to call, so the order of the times matters. Link lookup and the end scene's exit are
// tested without running the timeline.
std::string calls;

class RecordingScene : public Scene {
 public:
  explicit RecordingScene(char name) : name_(name) {}
  void activate() override { record("activate"); }
  void preFrame(float local, float global) override { record("pre", local, global); }
  void renderView(float local, float global, int32_t) override { record("view", local, global); }
  void postFrame(float local, float global) override { record("post", local, global); }

 private:
  void record(const char* what, float local = 0, float global = 0) {
    calls += name_;
    calls += std::string(".") + what;
    // Only "activate" starts with an a, and it has no times. The others are logged in whole
    // tenths, 12.5 as 125, which avoids float formatting.
    if (what[0] != 'a') calls += "(" + std::to_string(static_cast<int>(local * 10)) + "," +
                                 std::to_string(static_cast<int>(global * 10)) + ")";
    calls += " ";
  }
  char name_;
};

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    resetEngineContext();
    calls.clear();
    // The camera reads slots 1..29: give the table that many.
    ParamTable& params = EngineContext::instance().params;
    addParamWithValues(params, {-1});
    // Zero in slot 1 keeps the camera rig off, so the camera slots from 20 on keep their keyed
    // values; the cut test relies on this.
    for (int i = 1; i < 30; ++i) addParamWithValues(params, {0});
  }
  void TearDown() override { resetEngineContext(); }

  Scene* addScene(char name, float start, float end) {
    Scene* scene = new RecordingScene(name);
    scene->clip.start = start;
    scene->clip.end = end;
    EngineContext::instance().scenes.push(scene);
    // The clip is a member of the scene, so this pointer is valid only while the scene exists.
    EngineContext::instance().clips.push(&scene->clip);
    return scene;
  }
};

TEST_F(Dispatch, RangesAreHalfOpenAndTheLaterSceneWinsAtABoundary) {
  Scene* a = addScene('a', 0, 21);
  Scene* b = addScene('b', 21, 37);
  EXPECT_EQ(findActiveScene(20.99f), a);
  EXPECT_EQ(findActiveScene(21), b);
  EXPECT_EQ(findActiveScene(37), nullptr);
  EXPECT_EQ(findActiveScene(-5), a);  // a negative time counts as beat 0
  // Overlapping ranges: the later scene in the list, unless disabled.
  Scene* c = addScene('c', 10, 30);
  // Beat 25 lies in both b (21 to 37) and c (10 to 30).
  EXPECT_EQ(findActiveScene(25), c);
  c->enabled = 0;
  EXPECT_EQ(findActiveScene(25), b);
}

TEST_F(Dispatch, ActivateRunsOncePerEntryAndFramesGetLocalAndGlobalTime) {
  addScene('a', 0, 10);
  addScene('b', 10, 20);
  updateTimeline(1);
  updateTimeline(2);
  // Scene b starts at beat 10, so global 12.5 is local 2.5, logged as (25,125).
  updateTimeline(12.5f);
  // Going back to a counts as a new entry, and activate runs again.
  updateTimeline(3);
  EXPECT_EQ(calls,
            "a.activate a.pre(10,10) a.view(10,10) a.post(10,10) "
            "a.pre(20,20) a.view(20,20) a.post(20,20) "
            "b.activate b.pre(25,125) b.view(25,125) b.post(25,125) "
            "a.activate a.pre(30,30) a.view(30,30) a.post(30,30) ");
}

TEST_F(Dispatch, AGapRunsNothingAndClearsTheLastScene) {
  Scene* a = addScene('a', 0, 10);
  addScene('b', 20, 30);
  updateTimeline(5);
  EXPECT_EQ(lastScene, a);
  calls.clear();
  updateTimeline(15);
  EXPECT_EQ(calls, "");
  EXPECT_EQ(lastScene, nullptr);
  // Scene a was the last to play, but the gap cleared lastScene, so it is activated anew.
  updateTimeline(6);
  EXPECT_EQ(calls.substr(0, 11), "a.activate ");
}

TEST_F(Dispatch, FrameDeltaNeverDropsBelowAFloor) {
  addScene('a', 0, 100);
  const struct {
    float time;
    float delta;
  } frames[] = {{0, 0.0001f}, {0, 0.0001f}, {0.5f, 0.5f}, {0.25f, 0.0001f}, {1.25f, 1.0f}};
  // From 0.5 back to 0.25 the difference is negative and is raised to the floor of 0.0001. The
  // next delta, 1.25 - 0.25 = 1, shows that previousTime follows time backwards too.
  for (const auto& frame : frames) {
    updateTimeline(frame.time);
    EXPECT_FLOAT_EQ(frameDelta, frame.delta) << frame.time;
    EXPECT_EQ(previousTime, frame.time);
  }
}

TEST_F(Dispatch, ACutIsANewSceneOrACameraFasterThanAnyKeyedMotion) {
  addScene('a', 0, 10);
  addScene('b', 10, 20);
  ParamTable& params = EngineContext::instance().params;
  // Speed decides, not distance: 17 units in 0.03 beats is about 567 units per beat and a cut,
  // while 4.8 units in 1.7 beats is only 2.8. A new scene or a step back in time is a cut whatever
  // the camera does.
  const struct {
    float time, x;  // camera position (x, 0, 0)
    bool cut;
    const char* what;
  } frames[] = {
      {1.0f, 0.0f, true, "the first frame of scene a"},
      {1.03f, 0.1f, false, "keyed motion at 3.3 units per beat"},
      {1.06f, 17.1f, true, "an in-scene cut: 17 units at once"},
      {1.09f, 17.2f, false, "on from the new shot"},
      {2.8f, 22.0f, false, "a slow frame: 4.8 units in 1.7 beats"},
      {10.5f, 22.0f, true, "the first frame of scene b, the camera still"},
      {10.53f, 22.0f, false, "scene b goes on"},
      {10.2f, 22.5f, true, "time went back"},
  };
  for (const auto& frame : frames) {
    // Slot 20 is the camera's x. No track keys it here, so its initial value is what the frame
    // sees.
    params.descriptor(20).initialValues.items[0] = frame.x;
    updateTimeline(frame.time);
    EXPECT_EQ(cameraCut, frame.cut) << frame.what;
    // Without this copy the next frame would measure the camera's movement from an older position.
    params.previousValues.assign(params.values);  // as the main loop does
  }
}

TEST_F(Dispatch, LinksAreFoundByKeyAndOccurrence) {
  Scene* scene = addScene('a', 0, 1);
  const int32_t pairs[][2] = {{4, 0}, {3, 25}, {4, 7}, {9, 65535}};
  for (const auto& pair : pairs) scene->addLink(pair[0], pair[1]);
  const Clip& clip = scene->clip;
  EXPECT_EQ(clip.findLink(4, 0), 0);
  // findLink returns the index in the link list, not the value: the second link with key 4 is the
  // third entry.
  EXPECT_EQ(clip.findLink(4, 1), 2);
  EXPECT_EQ(clip.findLink(4, 2), -1);
  EXPECT_EQ(clip.findLink(8, 0), -1);
  EXPECT_EQ(clip.linkValue(4, 1), 7);
  // The largest 16-bit value must stay apart from -1, which means not found.
  EXPECT_EQ(clip.linkValue(9, 0), 65535);
  EXPECT_EQ(clip.linkValue(3, 1), -1);
  // linkValue returns a reference, so a missing link needs an object to refer to, and different
  // misses share it.
  EXPECT_EQ(&clip.linkValue(1, 0), &clip.linkValue(5, 3));  // one shared constant
}

TEST(EndSceneDeathTest, EndsTheProcessOnlyAtANonZeroGlobalTime) {
  EndScene end;
  end.renderFrame(0, 0);  // warm-up renders pass through
  // A non-zero local time alone does not end the process.
  end.renderFrame(5, 0);
  // The exit happens in the death test's child process, so the test run itself goes on.
  EXPECT_EXIT(end.renderFrame(0, 198), ::testing::ExitedWithCode(0), "");
}

}  // namespace
