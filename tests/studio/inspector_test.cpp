// The parameter inspector (values at a beat and who set them), the value
// range warnings and the camera keys, on the fixture project; and the
// shipped project: the inspector evaluates it exactly as the engine does,
// every key's recorded position in its file is right, a camera key merges
// into the clip's tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "app/project_reader.h"
#include "core/demo_globals.h"
#include "core/engine_context.h"
#include "studio/camera_keys.h"
#include "studio/edit_session.h"
#include "studio/param_inspector.h"
#include "studio/source_edit.h"
#include "tests/studio/edit_fixture.h"
#include "tests/timeline/timeline_fixture.h"
#include "timeline/camera.h"
#include "timeline/scene.h"
#include "timeline/track_eval.h"
#include "tools/project_compiler/encoder.h"
#include "tools/project_compiler/project_folder.h"
#include "tools/project_compiler/value_ranges.h"

using namespace edit_fixture;

namespace {

// Makes the replacements one after another, each on the text the earlier ones left, and takes the
// first place that matches. A new text may hold line breaks of its own, so one line can become
// several. An empty new text leaves an empty line here, since the "\n" is put back in any case.
std::string withLines(std::string text, const std::vector<std::pair<std::string, std::string>>& lines) {
  for (const auto& [from, to] : lines) {
    // The line break is part of the search, so "@0 3" at the end of an old line cannot match a
    // longer "@0 35". Nothing ties the match to the start of a line, so the old line has to be
    // given from its first space.
    const size_t at = text.find(from + "\n");
    // ASSERT_NE needs a function that returns void, so a missing line is noted as a failure here
    // and the replacement is skipped by the check that follows.
    EXPECT_NE(at, std::string::npos) << "no line '" << from << "'";
    if (at != std::string::npos) text.replace(at, from.size() + 1, to + "\n");
  }
  return text;
}

// Gives each test a temporary project folder of its own, an editor opened on it and an inspector
// that holds the compiled project. The inspector is not connected to the editor: a test that edits
// and then asks for rows has to call setProject again.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeProject();
    std::string error;
    // A fatal failure in SetUp makes googletest skip the test's body but still run TearDown, so
    // the folder is removed even when the fixture does not open or compile.
    ASSERT_TRUE(editor_.open(dir_.string(), error)) << error;
    ASSERT_TRUE(editor_.compiles()) << editor_.sourceError();
    inspector_.setProject(editor_.project());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The name goes to rowsAt as a filter, which may let several parameters through, so the row with
  // exactly this name is picked from the answer. A missing row is reported and an empty one
  // returned. A caller that wants to index into writers must therefore first check how many there
  // are.
  ParamRow row(float beat, const std::string& name) {
    for (const ParamRow& r : inspector_.rowsAt(beat, name))
      if (r.name == name) return r;
    ADD_FAILURE() << "no row " << name;
    return {};
  }

  fs::path dir_;
  SourceEditor editor_;
  ParamInspector inspector_;
};

TEST_F(EditorTest, InspectorSaysWhatSetEachValue) {
  // The rows name files by their full path, so the expected names are built from the temporary
  // folder and not from the bare file names.
  const std::string show = (dir_ / "10_show.txt").string(), more = (dir_ / "20_more.txt").string();
  // Two keys of a hermite clip: linear between them.
  ParamRow fov = row(2, "camera.fov");
  // opening.wide starts at beat 0, so beat 2 is local time 2, a quarter of the way from 46 at 0 to
  // 42 at 8: 46 - 4 * 0.25 = 45. The numbers have exact binary forms, which is why a plain
  // comparison is enough.
  EXPECT_EQ(fov.value, std::vector<float>{45});
  ASSERT_EQ(fov.writers.size(), 1u);
  EXPECT_EQ(fov.writers[0].clip, "opening.wide");
  EXPECT_EQ(fov.writers[0].file, show);
  EXPECT_EQ(fov.writers[0].trackLine, 10);
  // keyBefore and keyAfter are indexes from 0 into the track's keys, while file lines count from
  // 1. Both keys stand on the track's own line, the tenth of the show file.
  EXPECT_EQ(fov.writers[0].keyBefore, 0);
  EXPECT_EQ(fov.writers[0].keyAfter, 1);
  EXPECT_EQ(fov.writers[0].keyAfterLine, 10);
  EXPECT_FALSE(fov.fromRig);
  // The tooltip's words for the keys around the playhead count keys from 1,
  // as the key panel and the messages do.
  const struct {
    float beat;
    const char* param;
    const char* text;
  } around[] = {
      {2, "camera.fov", "between keys 1 and 2 (lines 10, 10)"},
      {2, "camera.up", "at or after its last key, 1 (line 9)"},
      {1, "dof.focusDistance", "before its first key, 1 (line 17)"},
      {13, "fog.exponent", "no keys"},
  };
  // The four rows cover the four positions of a playhead: between two keys, behind the last one
  // (camera.up has a single key at 0), before the first one (dof.focusDistance starts at local
  // time 2) and a track that has no keys. writers.back() takes the last writer of the row.
  for (const auto& a : around) {
    const ParamRow r = row(a.beat, a.param);
    ASSERT_FALSE(r.writers.empty()) << a.param;
    EXPECT_EQ(keysAroundText(r.writers.back()), a.text) << a.param << " at " << a.beat;
  }

  // A clip that adds, then one that replaces: the replacing one decides.
  ParamRow fog = row(10, "fog.exponent");
  // At beat 10 both closing.grade (8 to 16, add) and closing.shot (8 to 12) hold fog.exponent. The
  // value is the 3 of closing.shot, with nothing added to it, and the adding clip is left out of
  // the writers because nothing of it remains in the result.
  EXPECT_EQ(fog.value, std::vector<float>{3});
  ASSERT_EQ(fog.writers.size(), 1u);
  EXPECT_EQ(fog.writers[0].clip, "closing.shot");
  EXPECT_EQ(fog.writers[0].file, more);
  // Only the adding clip (a track without keys adds the initial value).
  fog = row(13, "fog.exponent");
  // closing.shot ended at 12, so closing.grade is left: the parameter's initial 10 plus the 10
  // that a track written as "initial" contributes makes 20.
  EXPECT_EQ(fog.value, std::vector<float>{20});
  ASSERT_EQ(fog.writers.size(), 1u);
  EXPECT_EQ(fog.writers[0].clip, "closing.grade");
  // The adding clip is listed with blend mode 1, which is what the word "add" in its line gives.
  EXPECT_EQ(fog.writers[0].blendMode, 1);

  // No clip: the initial value and its line in the parameter list.
  const ParamRow aperture = row(2, "dof.aperture");
  EXPECT_TRUE(aperture.writers.empty());
  EXPECT_EQ(aperture.value, aperture.initial);
  EXPECT_EQ(aperture.paramsFile, (dir_ / "params.txt").string());
  EXPECT_EQ(aperture.paramsLine, 19);

  // The rig drives the camera from beat 12 on.
  const ParamRow rigFov = row(13, "camera.fov");
  EXPECT_TRUE(rigFov.fromRig);
  // This 45 is the initial value of rig.fov, not the 45 that opening.wide happens to give at beat
  // 2. That clip ended at beat 8, so without the rig the row would show camera.fov's own initial
  // 60.
  EXPECT_EQ(rigFov.value, std::vector<float>{45});

  // The filter, in any case.
  std::vector<std::string> names;
  for (const ParamRow& r : inspector_.rowsAt(2, "CAMERA.")) names.push_back(r.name);
  // The rows keep the order of the parameter list. The rig's parameters do not contain the
  // filter's text and stay out, and with no filter, as in the next check, there is one row for
  // each parameter.
  EXPECT_EQ(names, (std::vector<std::string>{"camera.position", "camera.direction", "camera.up", "camera.fov"}));
  EXPECT_EQ(inspector_.rowsAt(2).size(), editor_.project().params.size());

  const std::vector<float> camera = inspector_.cameraAt(2);
  // The ten numbers are position, direction, up and field of view. Position is halfway between its
  // keys at 0 and 4, so x is (-5 - 4.2) / 2 = -4.6. Direction is a quarter of the way to its key
  // at 8, so x is 0.1 / 4 = 0.025, and it is not brought to length 1. Values such as 0.025 have no
  // exact float, hence the tolerance.
  const std::vector<float> expected = {-4.6f, 2.15f, 43, 0.025f, 0, -1, 0, 1, 0, 45};
  ASSERT_EQ(camera.size(), expected.size());
  for (size_t i = 0; i < camera.size(); ++i) EXPECT_NEAR(camera[i], expected[i], 1e-5f) << i;
  // Time 4 is halfway between 46 and 42, which gives 44. A parameter for which the clip has no
  // track gives an empty vector instead of falling back to the initial value, as the next line
  // shows.
  EXPECT_EQ(inspector_.trackValueAt("opening.wide", "camera.fov", 4), std::vector<float>{44});
  EXPECT_TRUE(inspector_.trackValueAt("opening.wide", "rig.on", 4).empty());

  // Asking leaves the show's time alone.
  demoTime = 123.0f;
  inspector_.rowsAt(7);
  // demoTime is a global that the inspector shares with the show. The odd value set before the
  // call would be gone if rowsAt(7) moved the time to evaluate at and did not put it back.
  EXPECT_EQ(demoTime, 123.0f);
}

TEST(ValueRanges, SensibleRangesByName) {
  // An empty third field means that no warning is expected. The rows pin the edges: 180 degrees is
  // already refused, -1e5 is still accepted, and an up vector of 1e-7 counts as length 0. They
  // also pin which names a rule reaches: floor.roughness is limited but march.roughnessGain is
  // not, and a colour may exceed 1 but not fall below 0.
  const std::vector<std::tuple<const char*, std::vector<float>, const char*>> cases = {
      {"camera.fov", {60}, ""},
      {"camera.fov", {-500}, "a field of view of -500 degrees"},
      {"rig.fov", {180}, "a field of view of 180 degrees"},
      {"camera.position", {0, 3e38f, 0}, "the value 3e+38 is beyond +-1e5"},
      {"camera.position", {0, -1e5f, 0}, ""},
      {"camera.direction", {0, 0, 0}, "a direction of length 0"},
      {"camera.up", {0, 1e-7f, 0}, "an up vector of length 0"},
      {"fog.color", {0.1f, -0.2f, 0}, "a colour component of -0.2"},
      {"thruster.ringColor", {0, 1, 5}, ""},
      {"floor.roughness", {1.5f}, "a roughness of 1.5"},
      {"hall.stoneRoughness", {0.2f}, ""},
      {"craft.metallic", {-0.1f}, "a metallic of -0.1"},
      {"overlay.opacity", {3}, ""},
      {"march.roughnessGain", {40}, ""},
      {"spots.intensity", {150}, ""},
  };
  for (const auto& [name, values, problem] : cases) {
    const std::string found = project::valueRangeProblem(name, values);
    // The empty case needs its own comparison, because an empty text is found in any string and
    // the search below would pass whatever warning came back.
    if (*problem == 0) {
      EXPECT_EQ(found, "") << name;
    } else {
      EXPECT_NE(found.find(problem), std::string::npos) << name << ": " << found;
    }
  }
}

TEST_F(EditorTest, RangeWarningsNameTheLine) {
  const std::string show = (dir_ / "10_show.txt").string();
  // An edit that makes a value out of range is made, and says so.
  EditResult result = editor_.setKeyValue({"opening.wide", "camera.fov", 1}, 0, -500);
  ASSERT_TRUE(result.ok) << result.message;
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0], show + ":10: clip 'opening.wide', track 'camera.fov', key 2: a field of view of -500 "
                                       "degrees (sensible: 0 to 180)");
  // 3e38 still fits into a float, whose largest value is about 3.4e38, so it is a finite number.
  // The edit is accepted and the value is left to the range check.
  ASSERT_TRUE(editor_.setInitialValue("fog.exponent", 0, 3e38f).ok);
  const std::vector<project::ValueWarning> all = project::checkValueRanges(editor_.project());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].file, (dir_ / "params.txt").string());
  EXPECT_EQ(all[0].line, 22);
  EXPECT_NE(all[0].text.find("parameter 'fog.exponent': the value 3e+38"), std::string::npos) << all[0].text;
  EXPECT_EQ(all[1].line, 10);
  // The inspector shows the warning where the value holds.
  inspector_.setProject(editor_.project());
  // The warning goes with the value at the beat, not with the key. At 7.9 the field of view is 46
  // - 546 * 7.9 / 8, about -493, while at beat 0 it is still 46 and there is nothing to warn
  // about. rfind with position 0 tests that the text starts this way, so the interpolated number
  // is left open.
  EXPECT_EQ(row(7.9f, "camera.fov").rangeWarning.rfind(show + ":10: camera.fov: a field of view of", 0), 0u)
      << row(7.9f, "camera.fov").rangeWarning;
  EXPECT_EQ(row(0, "camera.fov").rangeWarning, "");
}

TEST_F(EditorTest, CameraKeysMergeIntoTheClipsTracks) {
  CameraPose pose;
  // The 3.00004 here and the beat 2.0001 below appear in the file as 3 and @2, so the test also
  // shows that a camera key's numbers are rounded before they are written.
  const float p[3] = {1, 2, 3.00004f}, d[3] = {0, 0, -1}, u[3] = {0, 1, 0};
  std::copy(p, p + 3, pose.position);
  std::copy(d, d + 3, pose.direction);
  std::copy(u, u + 3, pose.up);
  pose.fov = 50;
  const std::string show = readFile(dir_ / "10_show.txt");

  // Into the four existing tracks, between their keys.
  CameraKeyTarget target = findCameraKeyTarget(editor_.project(), 2);
  EXPECT_EQ(target.clip, "opening.wide");
  EXPECT_TRUE(target.hasTracks);
  // The target's time counts from the clip's start. It equals the beat here because opening.wide
  // starts at 0.
  EXPECT_EQ(target.localTime, 2);
  EditResult result = setCameraKey(editor_, 2.0001f, pose);
  ASSERT_TRUE(result.ok) << result.message;
  // The whole file is compared, so a change outside the four camera lines would fail as well. Keys
  // that stood behind the new one move right, and the comment at the end of the position line
  // stays.
  EXPECT_EQ(readFile(dir_ / "10_show.txt"),
            withLines(show, {{"  camera.position   @0 -5 2.2 46      @4 -4.2 2.1 40   # dolly",
                              "  camera.position   @0 -5 2.2 46      @2 1 2 3      @4 -4.2 2.1 40   # dolly"},
                             {"  camera.direction  @0 0 0 -1         @8 0.1 0 -1",
                              "  camera.direction  @0 0 0 -1         @2 0 0 -1         @8 0.1 0 -1"},
                             {"  camera.up         @0 0 1 0", "  camera.up         @0 0 1 0  @2 0 1 0"},
                             {"  camera.fov        @0 46             @8 42",
                              "  camera.fov        @0 46             @2 50             @8 42"}}));
  // Four tracks changed, but they make one step, so a single undo takes back the whole camera key.
  EXPECT_EQ(editor_.history().size(), 1u);
  // Again at the same beat: the keys there take the new values.
  pose.fov = 52;
  // The second call finds keys at local time 2 and replaces their values instead of adding keys
  // beside them. It is a step of its own, which is why two undos follow.
  ASSERT_TRUE(setCameraKey(editor_, 2, pose).ok);
  EXPECT_NE(readFile(dir_ / "10_show.txt").find("@2 52             @8 42"), std::string::npos);
  ASSERT_TRUE(editor_.undo().ok);
  ASSERT_TRUE(editor_.undo().ok);
  EXPECT_EQ(readFile(dir_ / "10_show.txt"), show);

  // A named clip without camera tracks gets them, after its last track.
  const std::string more = readFile(dir_ / "20_more.txt");
  // closing.shot starts at beat 8, so beat 9 is written as @1. The pose still has the 52 set
  // above. The clip has no camera track to extend, so it has to be named, and four new lines are
  // added whose keys begin in the column of the existing track.
  result = setCameraKey(editor_, 9, pose, "closing.shot");
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(readFile(dir_ / "20_more.txt"),
            withLines(more, {{"  fog.exponent      @0 3",
                              "  fog.exponent      @0 3\n"
                              "  camera.position   @1 1 2 3\n"
                              "  camera.direction  @1 0 0 -1\n"
                              "  camera.up         @1 0 1 0\n"
                              "  camera.fov        @1 52"}}));
  ASSERT_TRUE(editor_.undo().ok);

  // Refused: no clip keys the camera at the beat; the rig drives it; the
  // named clip does not hold the beat.
  const std::vector<std::tuple<float, const char*, std::string>> refusals = {
      {9, "", "no clip keys the camera at beat 9.000: name the clip to key it in"},
      {13, "", "the camera rig drives the camera at beat 13.000 (rig.on at " + (dir_ / "20_more.txt").string() + ":5)"},
      {7, "closing.shot", "does not hold beat 7.000"},
      {2, "no.clip", "no clip 'no.clip'"},
  };
  for (const auto& [beat, clip, message] : refusals) {
    result = setCameraKey(editor_, beat, pose, clip);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(message), std::string::npos) << result.message;
  }
  EXPECT_EQ(readFile(dir_ / "10_show.txt"), show);
  EXPECT_EQ(readFile(dir_ / "20_more.txt"), more);
}

// The shipped project ---------------------------------------------------------

class StandInScene : public Scene {
 public:
  // Draws nothing: the test that uses this scene compares parameter values and needs no picture.
  void renderView(float, float, int32_t) override {}
};
Scene* createStandInScene() { return new StandInScene(); }

// Works on a temporary copy of the shipped project, because the tests below write into the folder
// they open. TearDown removes the copy, and the source data stays as it was.
class ShippedSource : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = freshDir();
    // freshDir has already made the folder, and copying a folder onto an existing one puts its
    // contents straight into it. The project's files therefore lie directly in dir_, where the
    // editor looks for them.
    fs::copy(fs::path(STUDIO_SOURCE_DATA_DIR) / "project", dir_, fs::copy_options::recursive);
    std::string error;
    ASSERT_TRUE(editor_.open(dir_.string(), error)) << error;
    ASSERT_TRUE(editor_.compiles()) << editor_.sourceError();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  SourceEditor editor_;
};

TEST_F(ShippedSource, InspectorEvaluatesAsTheEngine) {
  // The engine's reader on the compiled blocks, without the images.
  project::Blocks blocks = project::encodeProject(editor_.project());
  size_t links = 0;
  for (const project::Scene& scene : editor_.project().scenes) links += scene.links.size();
  // The image count is found from the end of the words: behind it stand one word for each scene
  // and two for each link. A project with two scenes and one link would have it at size - 1 - 2 -
  // 2, the fifth word from the end.
  const size_t imageCount = blocks.words.size() - 1 - editor_.project().scenes.size() - 2 * links;
  // Guards the position worked out above. The shipped project has one image, so another number
  // here means that the encoder's layout or the project changed, and the next line would clear the
  // wrong word.
  ASSERT_EQ(blocks.words[imageCount], 1u);
  blocks.words[imageCount] = 0;
  // The engine's context is a single shared instance, so it is reset before the project is loaded
  // and again after the comparison. Other tests in the same program then do not meet this
  // project's state.
  resetEngineContext();
  EngineContext& context = EngineContext::instance();
  context.sceneFactories.push(createStandInScene);
  context.sceneFactories.push(createEndScene);
  // C++ has no arrays of length 0, so each empty table is one unused element passed with the
  // length 0.
  static const uint32_t noTable[1] = {0};
  static const uint8_t noBlob[1] = {0};
  // The blocks are handed over as pointers into the vectors of blocks, so those must not be
  // resized or destroyed while the engine may read them.
  loadProject(ProjectBlocks{blocks.words.data(), blocks.words.size(), noTable, 0, blocks.floats.data(),
                            blocks.floats.size(), noBlob, 0});

  ParamInspector inspector;
  inspector.setProject(editor_.project());
  int mismatches = 0;
  // The step of 0.37 gives about 557 beats that fall at many different places within a beat, so
  // the comparison is not limited to whole beats, where keys and clip edges are likely to be.
  for (float beat = 0.0f; beat < 206.0f; beat += 0.37f) {
    evaluateParams(beat);
    // The inspector's rows show the camera as the rig leaves it, so the engine has to place its
    // camera too, and after evaluateParams, before the two are compared.
    placeCamera();
    const std::vector<ParamRow> rows = inspector.rowsAt(beat);
    ASSERT_EQ(rows.size(), static_cast<size_t>(context.params.descriptors.count));
    // Each component is compared with the engine's slot, firstSlot plus its index, and without a
    // tolerance: the two evaluations must agree to the bit. All mismatches are counted, but the
    // first four alone are printed, so a broken evaluation does not flood the log.
    for (const ParamRow& r : rows)
      for (size_t j = 0; j < r.value.size(); ++j)
        if (r.value[j] != context.params.values.items[static_cast<size_t>(r.firstSlot) + j] && ++mismatches < 5)
          ADD_FAILURE() << r.name << "[" << j << "] at beat " << beat << ": " << r.value[j];
  }
  EXPECT_EQ(mismatches, 0);
  resetEngineContext();
}

TEST_F(ShippedSource, EveryKeyKnowsWhereItStands) {
  size_t literal = 0;
  for (const project::Clip& clip : editor_.project().clips) {
    const std::string& text = editor_.texts().at(clip.file);
    for (const project::Track& track : clip.tracks) {
      // A span is a half-open range of offsets into the file's text, so end - begin is its length.
      // Cutting it out must give the parameter's name and nothing around it.
      EXPECT_EQ(text.substr(track.nameSpan.begin, track.nameSpan.end - track.nameSpan.begin), track.paramName);
      for (size_t k = 0; k < track.keys.size(); ++k) {
        const project::Key& key = track.keys[k];
        if (key.span.empty()) continue;  // made by an 'every' pattern
        ++literal;
        const std::string words = text.substr(key.span.begin, key.span.end - key.span.begin);
        ASSERT_EQ(words[0], '@') << clip.file << ":" << key.line;
        // A move to where the key is rewrites nothing.
        const EditResult result = editor_.moveKey({clip.name, track.paramName, static_cast<int32_t>(k)}, key.time,
                                                  key.values);
        ASSERT_TRUE(result.ok) << result.message;
        // An edit that changes nothing succeeds with an empty file name. That tells it apart from
        // an edit that wrote, and also shows that the key's time and values are formatted just as
        // they stand in the file.
        ASSERT_TRUE(result.file.empty()) << clip.file << ":" << key.line << " " << words;
      }
    }
  }
  // Without a minimum the test would pass if spans were empty throughout and the loop skipped all
  // keys.
  EXPECT_GT(literal, 1000u);
  EXPECT_FALSE(editor_.history().canUndo());
  // Nothing of the shipped project is out of range.
  for (const project::ValueWarning& warning : project::checkValueRanges(editor_.project()))
    ADD_FAILURE() << warning.text;
}

// Every clip's tracks and keys as (clip, parameter) -> keys, to compare two
// readings of a project.
std::map<std::pair<std::string, std::string>, std::vector<project::Key>> keysOf(const project::Project& project) {
  std::map<std::pair<std::string, std::string>, std::vector<project::Key>> out;
  // The keys are copied, so the map stays valid when an edit makes the editor compile the project
  // again. The pair is a sufficient name because the compiler refuses two clips of the same name.
  for (const project::Clip& clip : project.clips)
    for (const project::Track& track : clip.tracks) out[{clip.name, track.paramName}] = track.keys;
  return out;
}

// Compares time, values and flags exactly. The line and the span are left out on purpose: an edit
// moves the text behind it, and keys that did not change would otherwise look different.
bool sameKeys(const std::vector<project::Key>& a, const std::vector<project::Key>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].time != b[k].time || a[k].values != b[k].values || a[k].flags != b[k].flags) return false;
  return true;
}

TEST_F(ShippedSource, AKeySetInAnyTrackChangesThatTrackAlone) {
  const auto before = keysOf(editor_.project());
  const std::map<std::string, std::string> texts = editor_.texts();
  int made = 0, tried = 0;
  for (const auto& [where, keys] : before) {
    // Takes every fourth track, because each try edits, compiles and compares the whole project.
    if (++tried % 4 != 0) continue;
    const project::Clip& clip = *editor_.findClip(where.first);
    // Halfway between the first two keys, or a third into the clip.
    const float time = keys.size() >= 2 ? (keys[0].time + keys[1].time) / 2 : (clip.end - clip.start) / 3;
    const int p = editor_.project().findParam(where.second);
    // One value for each component the parameter has. 0.125 is exact both as a float and in its
    // short decimal form, so what is read back equals what was set.
    std::vector<float> values(editor_.project().params[static_cast<size_t>(p)].initialValues.size(), 0.125f);
    const EditResult result = editor_.setKey(where.first, {where.second, time, values});
    if (!result.ok) {
      // The only refusal: a time inside an 'every' pattern.
      EXPECT_NE(result.message.find("repeated pattern"), std::string::npos) << result.message;
      continue;
    }
    ++made;
    // The expectation is the state before the edit with this one track changed by hand. Comparing
    // all tracks against it shows both that the key arrived and that the others stayed.
    auto expected = before;
    std::vector<project::Key>& track = expected[where];
    project::Key key;
    key.time = time;
    key.values = values;
    key.flags = 0;
    size_t at = 0;
    while (at < track.size() && track[at].time < time) ++at;
    // Follows the editor's rule that a key at practically the same time takes the new values, and
    // keeps its flags, instead of getting a neighbour.
    if (at < track.size() && std::fabs(track[at].time - time) <= 1e-4f) {
      track[at].values = values;
    } else {
      track.insert(track.begin() + static_cast<std::ptrdiff_t>(at), key);
    }
    const auto after = keysOf(editor_.project());
    ASSERT_EQ(after.size(), expected.size());
    // A track that should not exist would get an empty entry from expected[name], and its keys
    // would then fail the comparison.
    for (const auto& [name, keysNow] : after)
      ASSERT_TRUE(sameKeys(keysNow, expected[name])) << name.first << " " << name.second << " after " << result.message;
    // Each try must start from the same text, so the edit is undone and all files are compared
    // byte for byte before the next track.
    ASSERT_TRUE(editor_.undo().ok);
    ASSERT_EQ(editor_.texts(), texts) << "after undoing " << result.message;
  }
  EXPECT_GT(made, 100);
}

TEST_F(ShippedSource, DeletingAnyKeyTakesThatKeyAlone) {
  const auto before = keysOf(editor_.project());
  const std::map<std::string, std::string> texts = editor_.texts();
  int deleted = 0, tracksGone = 0, tried = 0;
  for (const auto& [where, keys] : before) {
    if (++tried % 6 != 0) continue;
    // The first, a middle and the last key: the track's line, a line of
    // its own, a key between two.
    for (size_t k = 0; k < keys.size(); ++k) {
      // Picks indexes 0, size / 2 and the last: 0, 2 and 4 of five keys, or both of two. Keys made
      // by a pattern have no text of their own to delete and are passed over.
      if (keys[k].span.empty() || (k != 0 && k != keys.size() / 2 && k + 1 != keys.size())) continue;
      const EditResult result = editor_.deleteKey({where.first, where.second, static_cast<int32_t>(k)});
      ASSERT_TRUE(result.ok) << result.message;
      ++deleted;
      auto expected = before;
      // A track's only key takes the track with it, so the entry itself disappears from the
      // expectation instead of staying with an empty list.
      if (keys.size() == 1) {
        expected.erase(where);
        ++tracksGone;
      } else {
        expected[where].erase(expected[where].begin() + static_cast<std::ptrdiff_t>(k));
      }
      const auto after = keysOf(editor_.project());
      ASSERT_EQ(after.size(), expected.size()) << result.message;
      for (const auto& [name, keysNow] : after)
        ASSERT_TRUE(sameKeys(keysNow, expected[name])) << name.first << " " << name.second << " after " << result.message;
      // The undo also keeps k valid: the next round again counts in the keys as they were before
      // the deletion.
      ASSERT_TRUE(editor_.undo().ok);
      ASSERT_EQ(editor_.texts(), texts) << "after undoing " << result.message;
    }
  }
  // The two minimums make sure that both outcomes were met, a key taken from a track and a track
  // removed with its only key.
  EXPECT_GT(deleted, 150);
  EXPECT_GT(tracksGone, 20);
}

TEST_F(ShippedSource, CameraKeyMergesIntoTheShot) {
  // What the C key printed for beat 4 collided with the clip's tracks.
  const fs::path file = dir_ / "21_ignition.txt";
  const std::string before = readFile(file);
  CameraPose pose;
  const std::vector<float> camera = [&] {
    ParamInspector inspector;
    inspector.setProject(editor_.project());
    return inspector.cameraAt(4.5f);
  }();
  // The copies below read ten numbers without a check of their own, so a shorter answer has to end
  // the test here.
  ASSERT_EQ(camera.size(), 10u);
  std::copy(camera.begin(), camera.begin() + 3, pose.position);
  std::copy(camera.begin() + 3, camera.begin() + 6, pose.direction);
  std::copy(camera.begin() + 6, camera.begin() + 9, pose.up);
  pose.fov = camera[9];
  // No clip is named, so the clip has to be found from the beat by its camera tracks.
  const EditResult result = setCameraKey(editor_, 4.5f, pose);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.file, file.string());
  const std::string after = readFile(file);
  // The same lines, the four camera tracks of ignition.wide longer by a key.
  const std::vector<std::string> a = splitKeepingEndings(before), b = splitKeepingEndings(after);
  ASSERT_EQ(a.size(), b.size());
  int changed = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == b[i]) continue;
    ++changed;
    // The space after the time keeps a longer number such as 4.51 from matching. The next check
    // wants the parameter's name right after two spaces, so the changed line is the one that opens
    // a track.
    EXPECT_NE(b[i].find("@4.5 "), std::string::npos) << b[i];
    EXPECT_EQ(b[i].find("camera."), 2u) << b[i];
  }
  EXPECT_EQ(changed, 4);
  // The rig drives the camera in the liftoff.
  EXPECT_FALSE(setCameraKey(editor_, 40, pose).ok);
  std::string error;
  project::Project compiled;
  project::Blocks blocks;
  // Reads the folder from disk again with the project compiler, so the result does not rest on
  // what the editor holds in memory.
  EXPECT_TRUE(project::compileProjectFolder(dir_.string(), compiled, blocks, error)) << error;
}

}  // namespace

// The session's command lines ------------------------------------------------

namespace {

TEST(EditSessionTest, ASetValueGoesWhereTheValueComesFrom) {
  const fs::path dir = makeProject();
  EditSession session;
  std::string error;
  ASSERT_TRUE(session.open(dir.string(), error)) << error;
  const struct {
    float beat;
    const char* line;
    bool ok;
    const char* file;  // where the text is expected (ok), or "" and the message's words
    const char* text;
  } cases[] = {
      // A replacing clip's track: a key at the playhead.
      {2, "set camera.fov 50", true, "10_show.txt", "  camera.fov        @0 46             @2 50             @8 42\n"},
      {2, "set fog.color 0.2 0.1 0.15", true, "10_show.txt", "@0 0.1 0.1 0.1  @2 0.2 0.1 0.15\n"},
      // No clip sets it: the initial value, every component in one step.
      {2, "set dof.aperture 0.5", true, "params.txt", "dof.aperture       1   0.5\n"},
      {2, "set global.vector 1 2 0 4", true, "params.txt", "global.vector      4   1 2 0 4\n"},
      {2, "undo", true, "params.txt", "global.vector      4   0 0 0 0\n"},
      // Values that typing cannot give as typed.
      {13, "set fog.exponent 5", false, "", "added to or multiplied by closing.grade"},
      {13, "set camera.fov 30", false, "", "the camera rig's"},
      {2, "set camera.fov 1 2", false, "", "camera.fov has 1 components, not 2"},
      {2, "set no.such 1", false, "", "no parameter 'no.such'"},
  };
  // The lines run in one session and build on each other. The undo takes back all four components
  // of global.vector at once, and the edits before it stay. The text field is looked for in the
  // file when the command should succeed and in the message when it should not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const EditResult result = session.command(c.line, c.beat);
    EXPECT_EQ(result.ok, c.ok) << result.message;
    if (c.ok) {
      EXPECT_NE(readFile(dir / c.file).find(c.text), std::string::npos) << readFile(dir / c.file);
    } else {
      EXPECT_NE(result.message.find(c.text), std::string::npos) << result.message;
    }
  }
  // A value that is not a number writes none of the components.
  const std::string params = readFile(dir / "params.txt");
  // The two components before the bad one are valid, so writing one component at a time would
  // leave 1 2 in the file. The comparison below shows that the values are judged together before a
  // byte is written.
  const EditResult nan = session.setValueAt("global.vector", 2, {1, 2, std::nanf(""), 4});
  EXPECT_FALSE(nan.ok);
  EXPECT_NE(nan.message.find("not a finite number"), std::string::npos) << nan.message;
  EXPECT_EQ(readFile(dir / "params.txt"), params);
  // The inspector shows what was typed.
  const std::vector<ParamRow> fov = session.inspector().rowsAt(2, "camera.fov");
  ASSERT_EQ(fov.size(), 1u);
  // The session's own inspector needs no setProject from outside. 50 is the key that the first
  // command put at beat 2.
  EXPECT_EQ(fov[0].value, std::vector<float>{50});
  fs::remove_all(dir);
}

TEST(EditSessionTest, CommandLinesMakeTheEdits) {
  const fs::path dir = makeProject();
  EditSession session;
  std::string error;
  ASSERT_TRUE(session.open(dir.string(), error)) << error;
  const std::string show = (dir / "10_show.txt").string();
  // Keys count from 1 in these lines and components from 0. camera.fov goes from 46, 42 to 46, 44,
  // 42, then the middle key becomes 43 at 5, the last 41, and the middle one is deleted. The
  // camera key at beat 2 then writes 46 - 5 * 2 / 8 = 44.75. An empty text marks edits to other
  // files, which are checked after the loop.
  const std::vector<std::tuple<const char*, bool, std::string>> cases = {
      {"key set opening.wide camera.fov @4 44", true, "  camera.fov        @0 46             @4 44             @8 42\n"},
      {"key move opening.wide camera.fov 2 @5 43", true, "@5 43             @8 42\n"},
      {"key value opening.wide camera.fov 3 0 41", true, "@5 43             @8 41\n"},
      {"key delete opening.wide camera.fov 2", true, "  camera.fov        @0 46             @8 41\n"},
      {"undo", true, "@5 43             @8 41\n"},
      {"redo", true, "  camera.fov        @0 46             @8 41\n"},
      {"initial fog.exponent 0 12", true, ""},
      {"camera key 2", true, "  camera.fov        @0 46             @2 44.75             @8 41\n"},
      {"camera key 9", false, "no clip keys the camera at beat 9.000"},
      {"camera key 9 in closing.shot", true, ""},
      {"key move opening.wide camera.fov 0 @1 1", false, "has no key 0"},
      {"key set opening.wide camera.fov 4 44", false, "commands: key set"},
      {"frobnicate", false, "commands: key set"},
      {"", false, "commands: key set"},
  };
  for (const auto& [line, ok, expected] : cases) {
    SCOPED_TRACE(line);
    // The playhead is at 2 for all lines; "camera key 9" carries its own beat and is judged there.
    const EditResult result = session.command(line, 2.0f);
    EXPECT_EQ(result.ok, ok) << result.message;
    if (ok && !expected.empty()) {
      EXPECT_NE(readFile(show).find(expected), std::string::npos) << readFile(show);
    } else if (!ok) {
      EXPECT_NE(result.message.find(expected), std::string::npos) << result.message;
    }
  }
  // The camera key took the show's camera at beat 2; the inspector follows
  // every edit.
  EXPECT_NE(readFile(show).find("@2 -4.6 2.15 43"), std::string::npos) << readFile(show);
  // At beat 9 no clip keys the camera, so the field of view written is the initial 60, at 9 - 8 =
  // 1 in closing.shot.
  EXPECT_NE(readFile(dir / "20_more.txt").find("  camera.fov        @1 60\n"), std::string::npos)
      << readFile(dir / "20_more.txt");
  EXPECT_NE(readFile(dir / "params.txt").find("fog.exponent       1   12\n"), std::string::npos);
  const std::vector<ParamRow> rows = session.inspector().rowsAt(13, "fog.exponent");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value, std::vector<float>{24});  // 12 and the added initial 12
  // The free camera, when given, is what becomes the keys.
  CameraPose free;
  free.fov = 33;
  // The beat comes from the command, not from the playhead at 0, and the pose passed by pointer
  // takes the place of the show's own camera.
  ASSERT_TRUE(session.command("camera key 6", 0.0f, &free).ok);
  EXPECT_NE(readFile(show).find("@6 33"), std::string::npos) << readFile(show);
  EXPECT_TRUE(session.rangeWarnings().empty());
  fs::remove_all(dir);
}

}  // namespace
