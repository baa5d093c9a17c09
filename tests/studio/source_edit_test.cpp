// The studio's source edits on a small fixture project: every edit kind
// diffed against the lines it should leave (comments and columns kept),
// edits that must be refused leave every byte alone, undo and redo restore
// the bytes exactly, an edit made in another editor is never overwritten,
// and a failed write leaves the old file and no partial one.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <sys/resource.h>

#include "studio/source_edit.h"
#include "tests/studio/edit_fixture.h"

using namespace edit_fixture;

namespace {

// `text` with each (old line, new lines) replacement made; an empty
// replacement deletes the line. Every old line must occur exactly once.
std::string withLines(std::string text, const std::vector<std::pair<std::string, std::string>>& lines) {
  for (const auto& [from, to] : lines) {
    // The line break belongs to the old line, so a line that merely begins with the same text does
    // not match, and a deletion takes the break along.
    const std::string line = from + "\n";
    const size_t at = text.find(line);
    EXPECT_NE(at, std::string::npos) << "no line '" << from << "'";
    if (at == std::string::npos) continue;
    // With two equal lines the first would be replaced whichever one the edit had changed, so a
    // repeated line is reported. The search goes on one character behind the first match.
    EXPECT_EQ(text.find(line, at + 1), std::string::npos) << "twice: '" << from << "'";
    // An empty new text adds no line break either, so the line disappears completely. A new text
    // with a break inside turns one line into two, as a new track needs.
    text.replace(at, line.size(), to.empty() ? "" : to + "\n");
  }
  return text;
}

// One row of the table: the edit to run on a freshly opened editor, the one file it may change,
// and the replacements that turn that file's fixture text into the expected one. The name shows up
// in failure messages.
struct EditCase {
  const char* name;
  std::function<EditResult(SourceEditor&)> edit;
  const char* file;
  std::vector<std::pair<std::string, std::string>> lines;
};

// Each test gets its own temporary folder and an editor that has read and compiled it. The
// fixture's constants serve as the expected contents, so a test compares with what was written at
// the start and not with what the editor says it holds.
class SourceEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeProject();
    std::string error;
    ASSERT_TRUE(editor_.open(dir_.string(), error)) << error;
    ASSERT_TRUE(editor_.compiles()) << editor_.sourceError();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string original(const std::string& file) const {
    // Any name but the first two gives the text of 20_more.txt, so a misspelt file name is not
    // noticed here.
    return file == "params.txt" ? kParams : file == "10_show.txt" ? kShow : kMore;
  }
  // Every file of the folder as the fixture made it.
  void expectUntouched() {
    // Reads the files from disk, so a refused edit that had written something would show even if
    // the editor's own texts were right.
    for (const char* file : {"params.txt", "10_show.txt", "20_more.txt"})
      EXPECT_EQ(readFile(dir_ / file), original(file)) << file;
  }

  fs::path dir_;
  SourceEditor editor_;
};

TEST_F(SourceEditTest, EachEditRewritesOnlyItsLines) {
  // Keys and components count from 0. The pattern "every 4 2 @0 0.2 @2 0.4" makes the keys at 0,
  // 2, 4 and 6 of floor.roughness, so the written @12 has index 4. Kinds are numbers too: the rows
  // show 0 as step, 3 as cosine and 4 as hermite. Tangent flags appear behind the key's time, as
  // in @0/2.
  const std::vector<EditCase> cases = {
      {"move a key in time and value",
       [](SourceEditor& e) { return e.moveKey({"opening.wide", "camera.fov", 1}, 6, {40}); },
       "10_show.txt",
       {{"  camera.fov        @0 46             @8 42", "  camera.fov        @0 46             @6 40"}}},
      {"a longer value: the comment keeps its column down to two spaces",
       [](SourceEditor& e) { return e.setKeyValue({"opening.wide", "camera.position", 1}, 2, 38.5f); },
       "10_show.txt",
       {{"  camera.position   @0 -5 2.2 46      @4 -4.2 2.1 40   # dolly",
         "  camera.position   @0 -5 2.2 46      @4 -4.2 2.1 38.5  # dolly"}}},
      {"a shorter value: the next key keeps its column",
       [](SourceEditor& e) { return e.setKeyValue({"opening.wide", "camera.position", 0}, 2, 5); },
       "10_show.txt",
       {{"  camera.position   @0 -5 2.2 46      @4 -4.2 2.1 40   # dolly",
         "  camera.position   @0 -5 2.2 5       @4 -4.2 2.1 40   # dolly"}}},
      {"insert a key between two",
       [](SourceEditor& e) { return e.setKey("opening.wide", {"camera.fov", 4, {44}}); },
       "10_show.txt",
       {{"  camera.fov        @0 46             @8 42",
         "  camera.fov        @0 46             @4 44             @8 42"}}},
      {"insert a key after the last",
       [](SourceEditor& e) { return e.setKey("opening.wide", {"fog.color", 5, {0.2f, 0.2f, 0.25f}}); },
       "10_show.txt",
       {{"  fog.color         @0 0.1 0.1 0.1", "  fog.color         @0 0.1 0.1 0.1  @5 0.2 0.2 0.25"}}},
      {"a key at an existing time takes the new values",
       [](SourceEditor& e) { return e.setKey("opening.wide", {"camera.fov", 8.00001f, {40}}); },
       "10_show.txt",
       {{"  camera.fov        @0 46             @8 42", "  camera.fov        @0 46             @8 40"}}},
      {"a new track follows the clip's last track, aligned with the first",
       [](SourceEditor& e) { return e.setKey("opening.wide", {"dof.focusDistance", 2, {10}}); },
       "10_show.txt",
       {{"  fog.color         @0 0.1 0.1 0.1", "  fog.color         @0 0.1 0.1 0.1\n  dof.focusDistance @2 10"}}},
      {"a track without keys takes its first",
       [](SourceEditor& e) { return e.setKey("closing.grade", {"fog.exponent", 1, {5}}); },
       "10_show.txt",
       {{"  fog.exponent initial", "  fog.exponent @1 5"}}},
      {"insert after a repeated pattern, before the key below it",
       [](SourceEditor& e) { return e.setKey("opening.floor", {"floor.roughness", 10, {0.3f}}); },
       "10_show.txt",
       {{"                    @12 0.5", "                    @10 0.3  @12 0.5"}}},
      {"delete the first of two keys: the second takes its column",
       [](SourceEditor& e) { return e.deleteKey({"opening.wide", "camera.fov", 0}); },
       "10_show.txt",
       {{"  camera.fov        @0 46             @8 42", "  camera.fov        @8 42"}}},
      {"delete the last key of a line: the comment stays",
       [](SourceEditor& e) { return e.deleteKey({"opening.wide", "camera.position", 1}); },
       "10_show.txt",
       {{"  camera.position   @0 -5 2.2 46      @4 -4.2 2.1 40   # dolly",
         "  camera.position   @0 -5 2.2 46   # dolly"}}},
      {"delete the only key of a line under the track: the line goes",
       [](SourceEditor& e) { return e.deleteKey({"opening.floor", "floor.roughness", 4}); },
       "10_show.txt",
       {{"                    @12 0.5", ""}}},
      {"delete a track's only key: the track goes",
       [](SourceEditor& e) { return e.deleteKey({"opening.wide", "camera.up", 0}); },
       "10_show.txt",
       {{"  camera.up         @0 0 1 0", ""}}},
      {"delete the only key of the track's line: the keys below move up",
       [](SourceEditor& e) { return e.deleteKey({"opening.floor", "dof.focusDistance", 0}); },
       "10_show.txt",
       {{"  dof.focusDistance @2 1", "  dof.focusDistance @6 2 @7 3"}, {"                    @6 2 @7 3", ""}}},
      {"delete the last key of a line under the track",
       [](SourceEditor& e) { return e.deleteKey({"opening.floor", "dof.focusDistance", 2}); },
       "10_show.txt",
       {{"                    @6 2 @7 3", "                    @6 2"}}},
      {"an initial value: the comment keeps its column",
       [](SourceEditor& e) { return e.setInitialValue("camera.fov", 0, 55.5f); },
       "params.txt",
       {{"16  29   camera.fov         1   60          # degrees", "16  29   camera.fov         1   55.5        # degrees"}}},
      {"a clip's kind: its word replaced, the comment keeps its column",
       [](SourceEditor& e) { return e.setClipKind("opening.wide", 3); },
       "10_show.txt",
       {{"clip opening.wide 0 8 hermite   # the first shot", "clip opening.wide 0 8 cosine    # the first shot"}}},
      {"a clip without a kind word takes one after its range",
       [](SourceEditor& e) { return e.setClipKind("opening.floor", 0); },
       "10_show.txt",
       {{"clip opening.floor 0 16", "clip opening.floor 0 16 step"}}},
      {"a clip's kind before its blend mode",
       [](SourceEditor& e) { return e.setClipKind("closing.grade", 4); },
       "10_show.txt",
       {{"clip closing.grade 8 16 linear add", "clip closing.grade 8 16 hermite add"}}},
      {"a key's tangents: the flags after its time, the next key keeps its column",
       [](SourceEditor& e) { return e.setKeyFlags({"opening.wide", "camera.fov", 0}, 2); },
       "10_show.txt",
       {{"  camera.fov        @0 46             @8 42", "  camera.fov        @0/2 46           @8 42"}}},
      {"the last key's tangents straight",
       [](SourceEditor& e) { return e.setKeyFlags({"opening.wide", "camera.fov", 1}, 0); },
       "10_show.txt",
       {{"  camera.fov        @0 46             @8 42", "  camera.fov        @0 46             @8/0 42"}}},
      {"a key of the other file",
       [](SourceEditor& e) { return e.moveKey({"closing.shot", "fog.exponent", 0}, 1.25f, {2.5f}); },
       "20_more.txt",
       {{"  fog.exponent      @0 3", "  fog.exponent      @1.25 2.5"}}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls the fixture's own steps by hand, so each row starts from an untouched folder and a
    // newly opened editor. A row's expected text can then be written against the fixture, whatever
    // the rows before it did.
    TearDown();
    SetUp();
    // Rows with aligned text show how spaces absorb a change. 46 becoming 5 is one character
    // shorter and gets one more space, so the next key stays put. 40 becoming 38.5 needs two more
    // characters, but the gap of three gives up just one, and the comment moves right by one
    // column.
    const EditResult result = c.edit(editor_);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.file, (dir_ / c.file).string());
    for (const char* file : {"params.txt", "10_show.txt", "20_more.txt"}) {
      // One side is made a std::string so that the names are compared by their characters; two
      // char pointers would be compared by address.
      const std::string expected = file == std::string(c.file) ? withLines(original(file), c.lines) : original(file);
      EXPECT_EQ(readFile(dir_ / file), expected) << file;
    }
    // What the editor holds is what it wrote, and it still compiles.
    EXPECT_EQ(editor_.texts().at(result.file), readFile(result.file));
    EXPECT_TRUE(editor_.compiles()) << editor_.sourceError();
    // A write goes through a temporary file next to the target, named with ".partial" at the end.
    // After a successful edit it must be gone.
    EXPECT_FALSE(fs::exists(result.file + ".partial"));
  }
}

TEST_F(SourceEditTest, RefusedEditsWriteNothing) {
  // A NaN that the lambda below captures by value. It cannot be written as a number in the source,
  // so the edit has to be refused before the text is built.
  const float nan = std::nanf("");
  const std::vector<std::pair<std::function<EditResult(SourceEditor&)>, const char*>> cases = {
      {[](SourceEditor& e) { return e.moveKey({"opening.wide", "camera.fov", 1}, 9, {42}); },
       "10_show.txt:10: clip 'opening.wide', track 'camera.fov', key 2: the time 9 lies outside the clip (0 to 8)"},
      {[](SourceEditor& e) { return e.moveKey({"opening.wide", "camera.position", 0}, 5, {-5, 2.2f, 46}); },
       "is not before key 2 at 4"},
      {[](SourceEditor& e) { return e.moveKey({"opening.wide", "camera.position", 1}, 0, {-5, 2.2f, 46}); },
       "is not after key 1 at 0"},
      {[](SourceEditor& e) { return e.moveKey({"opening.wide", "camera.fov", 0}, 0, {1, 2}); },
       "'camera.fov' has 1 components, not 2"},
      {[](SourceEditor& e) { return e.moveKey({"opening.floor", "floor.roughness", 1}, 2, {0.1f}); },
       "10_show.txt:15: clip 'opening.floor', track 'floor.roughness', key 2: the key is made by the repeated pattern"},
      {[](SourceEditor& e) { return e.deleteKey({"opening.floor", "floor.roughness", 0}); }, "repeated pattern"},
      {[](SourceEditor& e) { return e.setKey("opening.floor", {"floor.roughness", 3, {0.1f}}); },
       "falls inside the repeated pattern"},
      {[](SourceEditor& e) { return e.setKey("opening.wide", {"camera.fov", -1, {50}}); }, "lies outside the clip"},
      {[](SourceEditor& e) { return e.setKey("opening.wide", {"no.such", 1, {50}}); }, "no parameter 'no.such'"},
      {[](SourceEditor& e) { return e.setKey("no.clip", {"camera.fov", 1, {50}}); }, "no clip 'no.clip'"},
      {[](SourceEditor& e) { return e.setClipKind("no.clip", 1); }, "no clip 'no.clip'"},
      {[](SourceEditor& e) { return e.setKeyFlags({"closing.shot", "fog.exponent", 0}, 0); },
       "20_more.txt:2: clip 'closing.shot', track 'fog.exponent', key 1: tangents belong to hermite clips only"},
      {[](SourceEditor& e) { return e.setKeyFlags({"opening.wide", "camera.fov", 0}, 4); }, "no tangent flags 4"},
      {[](SourceEditor& e) { return e.setClipKind("opening.wide", 5); }, "no interpolation kind 5"},
      {[](SourceEditor& e) { return e.moveKey({"opening.wide", "camera.fov", 5}, 1, {50}); },
       "track camera.fov of opening.wide has no key 6 (it has 2)"},
      {[nan](SourceEditor& e) { return e.setKeyValue({"opening.wide", "camera.fov", 0}, 0, nan); },
       "not a finite number"},
      {[](SourceEditor& e) {
         // Each of the two keys would be accepted by itself, at 1 and at 2 within the clip. One
         // call that names the same parameter twice is refused as a whole.
         return e.setKeys("opening.wide", {{"camera.fov", 1, {50}}, {"camera.fov", 2, {50}}}, "two");
       },
       "two keys of camera.fov"},
  };
  // The rows share one editor and one folder without a reset, which works because each refusal
  // must leave both as they were. The messages count keys from 1 where the calls count from 0:
  // index 5 is reported as key 6.
  for (const auto& [edit, message] : cases) {
    SCOPED_TRACE(message);
    const EditResult result = edit(editor_);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(message), std::string::npos) << result.message;
    // The empty file name says that nothing was written, and the files themselves are then
    // compared with the fixture.
    EXPECT_TRUE(result.file.empty());
    expectUntouched();
  }
  // None of the refusals may leave a step behind, or the next undo would seem to do nothing.
  EXPECT_FALSE(editor_.history().canUndo());
}

TEST_F(SourceEditTest, UndoAndRedoRestoreTheBytes) {
  const std::vector<std::function<EditResult(SourceEditor&)>> edits = {
      [](SourceEditor& e) { return e.moveKey({"opening.wide", "camera.fov", 1}, 6, {40}); },
      [](SourceEditor& e) { return e.setKey("opening.wide", {"camera.position", 2, {1, 2, 3}}); },
      [](SourceEditor& e) { return e.deleteKey({"opening.wide", "camera.up", 0}); },
      [](SourceEditor& e) { return e.setKey("closing.shot", {"camera.fov", 1, {30}}); },
      [](SourceEditor& e) { return e.setInitialValue("fog.color", 1, 0.25f); },
      [](SourceEditor& e) { return e.deleteKey({"opening.floor", "dof.focusDistance", 0}); },
  };
  // Joins all three files into one text, so a step that restored one file and disturbed another
  // would be noticed.
  auto folder = [&] {
    return readFile(dir_ / "params.txt") + readFile(dir_ / "10_show.txt") + readFile(dir_ / "20_more.txt");
  };
  // states[i] is the folder after i edits, and states[0] the folder before the first. Undoing edit
  // i must lead to states[i - 1], redoing it to states[i].
  std::vector<std::string> states{folder()};
  for (const auto& edit : edits) {
    const EditResult result = edit(editor_);
    ASSERT_TRUE(result.ok) << result.message;
    states.push_back(folder());
  }
  ASSERT_EQ(editor_.history().size(), edits.size());
  // Counts down to 1 and uses i - 1 inside, because an unsigned index cannot go below 0 to end the
  // loop.
  for (size_t i = edits.size(); i > 0; --i) {
    const EditResult result = editor_.undo();
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(folder(), states[i - 1]) << "after undoing edit " << i;
  }
  // With all six steps undone there is nothing left, and a further undo has to fail and not touch
  // the files. The same holds for redo at the other end.
  EXPECT_FALSE(editor_.undo().ok);
  expectUntouched();
  for (size_t i = 1; i <= edits.size(); ++i) {
    const EditResult result = editor_.redo();
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(folder(), states[i]) << "after redoing edit " << i;
  }
  EXPECT_FALSE(editor_.redo().ok);
  // A new edit after an undo drops the steps that were undone.
  ASSERT_TRUE(editor_.undo().ok);
  // The last step has just been undone and could be redone. The new edit starts from that state,
  // so the undone step no longer fits the text and is dropped.
  ASSERT_TRUE(editor_.setKeyValue({"closing.shot", "fog.exponent", 0}, 0, 4).ok);
  EXPECT_FALSE(editor_.history().canRedo());
  EXPECT_TRUE(editor_.compiles()) << editor_.sourceError();
}

TEST_F(SourceEditTest, ADragIsOneUndoStep) {
  // Edits that pass the same group number are joined into one step. A new number for each drag
  // keeps two drags apart.
  const uint32_t drag = editor_.newGroup();
  for (float value : {41.0f, 43.5f, 47.25f})
    ASSERT_TRUE(editor_.setKeyValue({"opening.wide", "camera.fov", 0}, 0, value, drag).ok);
  EXPECT_EQ(editor_.history().size(), 1u);
  // The file holds the last of the three values. The space behind it makes sure that the number
  // ends there.
  EXPECT_NE(readFile(dir_ / "10_show.txt").find("@0 47.25 "), std::string::npos);
  // One undo goes back to the text before the first of the three edits, not to the value before
  // the last.
  ASSERT_TRUE(editor_.undo().ok);
  expectUntouched();
  // A drag back to where it began leaves nothing to undo.
  const uint32_t back = editor_.newGroup();
  // The first move changes the file and the second restores it. The joined step would lead from a
  // text to the same text, so it is removed from the history.
  ASSERT_TRUE(editor_.moveKey({"opening.wide", "camera.fov", 1}, 7, {42}, back).ok);
  ASSERT_TRUE(editor_.moveKey({"opening.wide", "camera.fov", 1}, 8, {42}, back).ok);
  expectUntouched();
  EXPECT_FALSE(editor_.history().canUndo());
}

TEST_F(SourceEditTest, AnEditMadeElsewhereIsNeverOverwritten) {
  const fs::path show = dir_ / "10_show.txt";
  const std::string elsewhere = std::string(kShow) + "# saved in another editor\n";
  // Writes past the editor, whose own copy of the text is now older than the file.
  writeFile(show, elsewhere);
  // The edit is built on the text the editor read earlier, so writing it would lose the added
  // line. The file on disk is compared with that text first, and a difference refuses the edit.
  EditResult result = editor_.moveKey({"opening.wide", "camera.fov", 1}, 6, {40});
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("10_show.txt: changed on disk since the studio read it"), std::string::npos)
      << result.message;
  EXPECT_EQ(readFile(show), elsewhere);
  // The editor read the folder again: the same edit now keeps the other one.
  result = editor_.moveKey({"opening.wide", "camera.fov", 1}, 6, {40});
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(readFile(show), withLines(elsewhere, {{"  camera.fov        @0 46             @8 42",
                                                   "  camera.fov        @0 46             @6 40"}}));

  // Undo refuses once the file changed after the edit.
  const std::string later = readFile(show) + "# and again\n";
  writeFile(show, later);
  // The first undo is refused like the edit above, because the file differs from what the editor
  // holds, and this refusal too makes the editor read the newer text.
  result = editor_.undo();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(readFile(show), later);
  // The editor now holds the newer text, which the step did not leave.
  result = editor_.undo();
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("not as the edit left it"), std::string::npos) << result.message;
  EXPECT_EQ(readFile(show), later);
}

TEST_F(SourceEditTest, AnEditIsCheckedWithTheOtherFilesAsTheyAreNow) {
  // Saved elsewhere, not yet reloaded: a second clip of the same name.
  const std::string more = std::string(kMore) + "clip opening.wide 12 13\n  fog.exponent @0 1\n";
  writeFile(dir_ / "20_more.txt", more);
  // The edit concerns 10_show.txt alone, yet it is checked together with the other files as they
  // are on disk. Judged by the editor's older copy of 20_more.txt it would have passed.
  const EditResult result = editor_.moveKey({"opening.wide", "camera.fov", 1}, 6, {40});
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("20_more.txt:6: clip 'opening.wide' is defined twice"), std::string::npos)
      << result.message;
  EXPECT_EQ(readFile(dir_ / "10_show.txt"), kShow);
  EXPECT_EQ(readFile(dir_ / "20_more.txt"), more);
  // The newer text of the other file stays with the editor after the refusal, so the project now
  // counts as not compiling.
  EXPECT_FALSE(editor_.compiles());
}

TEST_F(SourceEditTest, ASourceThatDoesNotCompileHoldsEditsBack) {
  writeFile(dir_ / "20_more.txt", std::string(kMore) + "  camera.fov @0 x\n");
  // The result of reload says whether anything on disk had changed, not whether the source is
  // good. Here it is true although the project no longer compiles, and compiles() has to be asked
  // separately.
  EXPECT_TRUE(editor_.reload());
  EXPECT_FALSE(editor_.compiles());
  EXPECT_NE(editor_.sourceError().find("20_more.txt:6:"), std::string::npos) << editor_.sourceError();
  // The last project that compiled stays for the views.
  EXPECT_NE(editor_.findClip("opening.wide"), nullptr);
  // The clip can still be found in the last good project, but its recorded positions need not fit
  // the current text, so edits are refused until the source compiles again.
  const EditResult result = editor_.moveKey({"opening.wide", "camera.fov", 1}, 6, {40});
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.message.find("does not compile"), std::string::npos) << result.message;
  EXPECT_EQ(readFile(dir_ / "10_show.txt"), kShow);
  // Fixed elsewhere: edits go again.
  writeFile(dir_ / "20_more.txt", kMore);
  EXPECT_TRUE(editor_.reload());
  // A second reload without a change in between returns false, so a caller can poll it and update
  // its views when something is new.
  EXPECT_FALSE(editor_.reload());  // nothing changed since
  EXPECT_TRUE(editor_.moveKey({"opening.wide", "camera.fov", 1}, 6, {40}).ok);
}

TEST_F(SourceEditTest, AFailedWriteLeavesTheOldFileAndNoPartialOne) {
  const fs::path show = dir_ / "10_show.txt";
  // A way to make the write fail and the way to undo it. They form a pair because both rows change
  // something outside the editor, a limit of the whole process or the contents of the folder.
  struct Failure {
    const char* name;
    std::function<void()> arrange, restore;
  };
  rlimit kept{};
  // Keeps the current limit, so the restore step can set the same value again.
  getrlimit(RLIMIT_FSIZE, &kept);
  const std::vector<Failure> failures = {
      {"the file grows beyond what the process may write",
       [&] {
         // Going beyond the size limit raises SIGXFSZ, which ends the process by default. With the
         // signal ignored, the write itself fails and the editor gets to report it.
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit small = kept;
         // 64 bytes is far less than the show's text, so the write breaks off. Just the soft limit
         // is lowered; the hard one stays, and a process may raise its soft limit back up to that
         // without special rights.
         small.rlim_cur = 64;
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] { setrlimit(RLIMIT_FSIZE, &kept); }},
      {"the temporary file cannot be made",
       [&] { fs::create_directory(show.string() + ".partial"); },
       [&] { fs::remove(show.string() + ".partial"); }},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    failure.arrange();
    const EditResult result = editor_.moveKey({"opening.wide", "camera.fov", 1}, 6, {40});
    // Asks for a regular file, because in the second row a folder of this name was put there by
    // the test itself. It has to be asked before restore, which removes that folder.
    const bool partialLeft = fs::is_regular_file(show.string() + ".partial");
    // Comes before the checks, so that the limit of 64 bytes no longer applies to whatever the
    // test or googletest writes next.
    failure.restore();
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find("cannot write " + show.string()), std::string::npos) << result.message;
    EXPECT_FALSE(partialLeft);
    expectUntouched();
    EXPECT_FALSE(editor_.history().canUndo());
    // The editor still holds the file as it is.
    EXPECT_EQ(editor_.texts().at(show.string()), kShow);
  }
  // With the causes gone the same edit succeeds, so the failures left nothing in the editor or the
  // folder that stands in its way.
  EXPECT_TRUE(editor_.moveKey({"opening.wide", "camera.fov", 1}, 6, {40}).ok);
}

TEST_F(SourceEditTest, AFileWithCarriageReturnsKeepsThem) {
  // The same show saved by an editor that ends its lines with "\r\n".
  std::string crlf;
  // Puts "\r\n" for each line break and copies the other characters, which gives the fixture's
  // text with different line ends and nothing else changed.
  for (char c : std::string(kShow)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  writeFile(dir_ / "10_show.txt", crlf);
  // The editor was opened on the text with plain line breaks, so it has to read the folder again;
  // otherwise the next edit would be refused as a change on disk.
  ASSERT_TRUE(editor_.reload());
  // The four edits cover a line added, a line removed, a line joined with the one below it and a
  // value changed in place. In each of them a lost or doubled "\r" would show in the comparison.
  ASSERT_TRUE(editor_.setKey("opening.wide", {"dof.focusDistance", 2, {10}}).ok);
  ASSERT_TRUE(editor_.deleteKey({"opening.floor", "floor.roughness", 4}).ok);
  ASSERT_TRUE(editor_.deleteKey({"opening.floor", "dof.focusDistance", 0}).ok);
  ASSERT_TRUE(editor_.setKeyValue({"opening.wide", "camera.fov", 1}, 0, 40.5f).ok);
  // The replacements are made on the text with plain line breaks, because withLines looks for a
  // line followed directly by "\n" and would find none with "\r" between. The line added first
  // ends in "@2 10" and so does not match the later search for "@2 1" and its line break.
  std::string expected = withLines(kShow, {{"  fog.color         @0 0.1 0.1 0.1",
                                            "  fog.color         @0 0.1 0.1 0.1\n  dof.focusDistance @2 10"},
                                           {"                    @12 0.5", ""},
                                           {"  dof.focusDistance @2 1", "  dof.focusDistance @6 2 @7 3"},
                                           {"                    @6 2 @7 3", ""},
                                           {"  camera.fov        @0 46             @8 42",
                                            "  camera.fov        @0 46             @8 40.5"}});
  std::string expectedCrlf;
  for (char c : expected) expectedCrlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(readFile(dir_ / "10_show.txt"), expectedCrlf);
}

TEST(SourceNumberTest, ShortestTextThatReadsBack) {
  // The text is the shortest that gives the same float again: 0.1 needs one digit, while 1/3 needs
  // eight, 0.33333334. Minus zero is written without its sign, and very small or large numbers
  // take the form with an exponent.
  const std::vector<std::pair<float, const char*>> cases = {
      {0.0f, "0"}, {-0.0f, "0"}, {1.0f, "1"}, {0.1f, "0.1"}, {-4.2f, "-4.2"}, {38.5f, "38.5"},
      {1.0f / 3.0f, "0.33333334"}, {1e-5f, "1e-05"}, {3e38f, "3e+38"}, {123456.0f, "123456"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(formatSourceNumber(value), text);
}

}  // namespace
