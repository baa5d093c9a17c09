// The tools refuse bad command lines with a clear message and a non-zero
// exit code before any long work: numbers that are not finite or are absurd,
// trailing junk, unknown options, and output folders that cannot be made or
// written. Each tool runs as a process in a temporary folder of the test's
// own, which is removed again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

struct ToolRun {
  int code = -1;
  std::string output;  // stdout and stderr together
};

class ToolOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tool_options_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // A plain file where a folder is expected.
    std::ofstream(folder_ + "/file") << "x";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // `args` may name the temporary folder as @. `stdoutOnly` leaves stderr out.
  ToolRun run(const char* tool, std::string args, bool stdoutOnly = false) const {
    for (size_t at; (at = args.find('@')) != std::string::npos;) args.replace(at, 1, folder_);
    const std::string log = folder_ + "/log.txt";
    const std::string command =
        "cd '" + folder_ + "' && '" + tool + "' " + args + " >'" + log + (stdoutOnly ? "' 2>/dev/null" : "' 2>&1");
    const int status = std::system(command.c_str());
    ToolRun result;
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    result.output = text.str();
    return result;
  }

  std::string folder_;
};

struct BadCommand {
  const char* tool;
  const char* args;
  const char* says;  // a part of the message
};

const BadCommand kBadCommands[] = {
    // The frame renderer: numbers, then the output folder (checked before loading).
    {FRAME_RENDERER, "--beats nan --out @/pictures", "bad value for --beats: nan"},
    {FRAME_RENDERER, "--beats 1,inf --out @/pictures", "bad value for --beats: 1,inf"},
    {FRAME_RENDERER, "--beats 1e30 --out @/pictures", "bad value for --beats: 1e30"},
    {FRAME_RENDERER, "--beats -1 --out @/pictures", "bad value for --beats: -1"},
    {FRAME_RENDERER, "--beats 12x --out @/pictures", "bad value for --beats: 12x"},
    {FRAME_RENDERER, "--beats 1,,2 --out @/pictures", "bad value for --beats: 1,,2"},
    {FRAME_RENDERER, "--range 0:nan --out @/pictures", "bad value for --range: 0:nan"},
    {FRAME_RENDERER, "--range 5:4 --out @/pictures", "bad value for --range: 5:4"},
    {FRAME_RENDERER, "--range 0:1e9 --out @/pictures", "bad value for --range: 0:1e9"},
    {FRAME_RENDERER, "--beats 1 --fps 0 --out @/pictures", "bad value for --fps: 0"},
    {FRAME_RENDERER, "--beats 1 --fps inf --out @/pictures", "bad value for --fps: inf"},
    {FRAME_RENDERER, "--beats 1 --size 0x10 --out @/pictures", "bad value for --size: 0x10"},
    {FRAME_RENDERER, "--beats 1 --size 99999999999x10 --out @/pictures", "bad value for --size"},
    {FRAME_RENDERER, "--beats 1 --size 64x64junk --out @/pictures", "bad value for --size"},
    {FRAME_RENDERER, "--beats 1 --settle -3 --out @/pictures", "bad value for --settle: -3"},
    {FRAME_RENDERER, "--beats 1 --settle 2.5 --out @/pictures", "bad value for --settle: 2.5"},
    {FRAME_RENDERER, "--beats 1 --view nan --out @/pictures", "bad value for --view: nan"},
    {FRAME_RENDERER, "--beats 1 --loading-step 0 --out @/pictures", "bad value for --loading-step: 0"},
    {FRAME_RENDERER, "--beats 1 --loading-step 47 --out @/pictures", "bad value for --loading-step: 47 (the loading screen has 46 steps)"},
    {FRAME_RENDERER, "--beats 1 --frobnicate 3", "unknown option --frobnicate"},
    {FRAME_RENDERER, "--out @/pictures", "give --beats or --range"},
    {FRAME_RENDERER, "--beats 1 --out @/file/pictures", "cannot make the output folder"},
    {FRAME_RENDERER, "--beats 1 --out @/file", "cannot make the output folder"},
    {FRAME_RENDERER, "--beats 1 --out /proc/version/pictures", "cannot make the output folder"},
    // The soundtrack generator: numbers, then the output's folder (checked before the rendering).
    {SYNTH, "@/music.ogg --beats nan", "--beats needs a number"},
    {SYNTH, "@/music.ogg --beats 0", "--beats needs a number"},
    {SYNTH, "@/music.ogg --beats 1e30", "--beats needs a number"},
    {SYNTH, "@/music.ogg --quality inf", "--quality needs a number"},
    {SYNTH, "@/music.ogg --quality 7", "--quality needs a number"},
    {SYNTH, "@/music.ogg --solo nobody", "no part called nobody"},
    {SYNTH, "@/file/music.ogg --beats 1", "cannot write into"},
    // The craft viewer: numbers, then the picture's folder (checked before loading).
    {CRAFT_VIEW, "m p s i @/out.png --yaw nan", "bad value for --yaw: nan"},
    {CRAFT_VIEW, "m p s i @/out.png --distance 0", "bad value for --distance: 0"},
    {CRAFT_VIEW, "m p s i @/out.png --distance abc", "bad value for --distance: abc"},
    {CRAFT_VIEW, "m p s i @/out.png --size 1e3x2", "bad value for --size: 1e3x2"},
    {CRAFT_VIEW, "m p s i @/out.png --target 1,2", "bad value for --target: 1,2"},
    {CRAFT_VIEW, "m p s i @/out.png --set glow=inf", "bad value for --set: glow=inf"},
    {CRAFT_VIEW, "m p s i @/out.png --view sideways", "bad value for --view: sideways"},
    {CRAFT_VIEW, "m p s i @/out.png --spin 3", "unknown option --spin"},
    {CRAFT_VIEW, "m p s i @/file/out.png", "cannot write into"},
    // The image generator: its output folder, checked before the layers are made.
    {IMAGES, "@ @/file", "cannot write into"},
    {IMAGES, "@ @/missing", "cannot write into"},
    // The shader embedder: an output folder that cannot be made.
    {SHADER_EMBED, "@ @/file/out", "cannot make"},
    {SHADER_EMBED, "@/missing @/out", "cannot read the folder @/missing"},
    // The video export: beats with no frame number, then the folders of its
    // outputs (checked before loading).
    {VIDEO_EXPORT, "--out @/clip.mp4 --poster inf", "bad value for --poster: inf"},
    {VIDEO_EXPORT, "--out @/clip.mp4 --poster 1e30", "bad value for --poster: 1e30"},
    {VIDEO_EXPORT, "--out @/clip.mp4 --range 0:1e30", "bad value for --range: 0:1e30"},
    {VIDEO_EXPORT, "--out @/clip.mp4 --range nan:4", "bad value for --range: nan:4"},
    {VIDEO_EXPORT, "--out @/file/clip.mp4", "cannot write into"},
    {VIDEO_EXPORT, "--out @/clip.mp4 --poster 3 --poster-out @/file/poster.png", "cannot write into"},
    {VIDEO_EXPORT, "--out @/clip.mp4 --sheet /proc/version/sheet.png", "cannot write into"},
    // The frame metrics: numbers, then folders that are not there.
    {SHOW_METRICS, "@ --fps inf", "bad value for --fps: inf"},
    {SHOW_METRICS, "@ --max-gap nan", "bad value for --max-gap: nan"},
    {SHOW_METRICS, "@ --hits 1,nan,9", "bad value for --hits: 1,nan,9"},
    {SHOW_METRICS, "@ --range-start 1e30 --fps 30", "bad value for --range-start: 1e30"},
    {SHOW_METRICS, "@ --craft-threshold 1e30", "bad value for --craft-threshold: 1e30"},
    {SHOW_METRICS, "@ --craft @/missing2 @/missing3", "cannot read folder @/missing2"},
    {SHOW_METRICS, "@/missing", "cannot read folder"},
    // Every option is checked before loading: unknown names are named,
    // beats lie inside the show (the end scene starts at beat 198), views
    // exist, the output's kind matches its codec.
    {FRAME_RENDERER, "--bogus", "frame_renderer: unknown option --bogus"},
    {FRAME_RENDERER, "--beats 1 --bogus", "frame_renderer: unknown option --bogus"},
    {FRAME_RENDERER, "--beats", "frame_renderer: --beats needs a value"},
    {FRAME_RENDERER, "--beats 500 --out @/pictures", "frame_renderer: beat 500 is at or past the show's end (beat 198)"},
    {FRAME_RENDERER, "--beats 12,198 --out @/pictures", "frame_renderer: beat 198 is at or past the show's end"},
    {FRAME_RENDERER, "--range 190:199 --out @/pictures", "frame_renderer: --range's last frame at beat 198.972 is at"},
    {FRAME_RENDERER, "--beats 1 --view 99 --out @/pictures", "frame_renderer: bad value for --view: 99"},
    {FRAME_RENDERER, "--beats 1 --view -1 --out @/pictures", "frame_renderer: bad value for --view: -1"},
    {VIDEO_EXPORT, "--bogus", "video_export: unknown option --bogus"},
    {VIDEO_EXPORT, "--out", "video_export: --out needs a value"},
    {VIDEO_EXPORT, "--out @/x.avi", "video_export: @/x.avi: name the video .mp4 (H.264) or .mkv (FFV1)"},
    {VIDEO_EXPORT, "--out @/x", "name the video .mp4 (H.264) or .mkv (FFV1)"},
    {VIDEO_EXPORT, "--out @/x.mkv --codec h264", "video_export: H.264 with AAC goes into MP4"},
    {VIDEO_EXPORT, "--out @/x.mp4 --codec ffv1", "video_export: FFV1 goes into Matroska"},
    {VIDEO_EXPORT, "--out @/x.mp4 --codec vp9", "video_export: bad value for --codec: vp9"},
    {VIDEO_EXPORT, "--out @/x.mp4 --range 0:300", "video_export: --range end 300 is at or past the show's end (beat 198)"},
    {VIDEO_EXPORT, "--out @/x.mp4 --range 199:200", "video_export: --range start 199 is at or past the show's end"},
    {VIDEO_EXPORT, "--out @/x.mp4 --poster 198", "video_export: --poster 198 is at or past the show's end"},
    {SHOW_METRICS, "@ --bogus", "show_metrics: unknown option --bogus"},
    {SHOW_METRICS, "@ --fps", "show_metrics: --fps needs a value"},
    {STUDIO, "--bogus", "luminal-studio: unknown option --bogus"},
    {STUDIO, "--beat", "luminal-studio: --beat needs a value"},
    {STUDIO, "--beat 500", "luminal-studio: bad value for --beat: 500"},
    {STUDIO, "--beat nan", "luminal-studio: bad value for --beat: nan"},
    {STUDIO, "--size 10x10", "luminal-studio: bad value for --size: 10x10"},
    {STUDIO, "--size 640x360junk", "luminal-studio: bad value for --size: 640x360junk"},
    {CLOCK_BENCH, "--bogus", "clock_bench: unknown option --bogus"},
    {CLOCK_BENCH, "--music", "clock_bench: --music needs a value"},
    {CLOCK_BENCH, "--seconds 1e9", "clock_bench: --seconds wants a number from 2 to 3600"},
    {PROJECT_COMPILER, "project @/out.cpp @ --bogus", "unknown option --bogus"},
};

TEST_F(ToolOptions, BadCommandLinesFailAtOnceWithAMessage) {
  for (const BadCommand& bad : kBadCommands) {
    SCOPED_TRACE(std::string(bad.tool) + " " + bad.args);
    const ToolRun result = run(bad.tool, bad.args);
    std::string says = bad.says;
    for (size_t at; (at = says.find('@')) != std::string::npos;) says.replace(at, 1, folder_);
    EXPECT_NE(result.code, 0);
    EXPECT_LT(result.code, 128) << "ended by a signal, not a message";
    EXPECT_NE(result.output.find(says), std::string::npos) << result.output;
    // Nothing was loaded, rendered or written first.
    EXPECT_EQ(result.output.find("load "), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/music.ogg"));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/out.png"));
  }
}

// --help (or -h), anywhere on the line, prints the usage and ends with 0
// before any other option is looked at or anything is loaded.
TEST_F(ToolOptions, HelpPrintsTheUsageAndEndsWithZero) {
  const struct {
    const char* tool;
    const char* args;
    const char* usage;
  } kHelp[] = {
      {FRAME_RENDERER, "--help", "usage: frame_renderer"},
      {FRAME_RENDERER, "--size 64x64 -h --beats nan", "usage: frame_renderer"},
      {VIDEO_EXPORT, "--help", "usage: video_export"},
      {VIDEO_EXPORT, "--quiet -h", "usage: video_export"},
      {SHOW_METRICS, "--help", "usage: show_metrics"},
      {SHOW_METRICS, "frames --fps nan -h", "usage: show_metrics"},
  };
  for (const auto& help : kHelp) {
    SCOPED_TRACE(std::string(help.tool) + " " + help.args);
    const ToolRun result = run(help.tool, help.args, true);
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_EQ(result.output.rfind(help.usage, 0), 0u) << "the usage goes to stdout: " << result.output;
    EXPECT_EQ(result.output.find("load "), std::string::npos) << result.output;
  }
}

// Options that answer at once and load nothing, as the usage and README
// name them: each is known to its tool's option check.
TEST_F(ToolOptions, QuickOptionsFromTheUsageRun) {
  const struct {
    const char* tool;
    std::string args;
    const char* prints;
  } kQuick[] = {
      {SHOW_METRICS, "--kick-beats", "70.1,70.5,"},
      {SHOW_METRICS, std::string("--project '") + SHOW_PROJECT_FOLDER + "' --kick-beats", "70.1,70.5,"},
  };
  for (const auto& quick : kQuick) {
    SCOPED_TRACE(std::string(quick.tool) + " " + quick.args);
    const ToolRun result = run(quick.tool, quick.args);
    EXPECT_EQ(result.code, 0) << result.output;
    EXPECT_NE(result.output.find(quick.prints), std::string::npos) << result.output;
  }
}

// A tool that runs the engine speaks with its own name, also when a signal
// ends it: the frame renderer stopped by SIGTERM while it loads (3 s in, or
// later on a loaded machine: once it has its window, the first line it
// prints), and while it draws its stills (after its load line).
TEST_F(ToolOptions, TheSignalLineNamesTheTool) {
  for (const char* awaited : {"", "^load "}) {
    SCOPED_TRACE(std::string("signalled after: ") + (*awaited ? awaited : "3 s or the first line"));
    const std::string wait = *awaited ? std::string("grep -q \"") + awaited + "\" @/tool.txt"
                                      : std::string("[ $i -ge 60 ] && [ -s @/tool.txt ]");
    const std::string script = std::string("\"") + FRAME_RENDERER +
                               "\" --size 64x36 --beats 1,2,3,4,5,6 --out @/pictures >@/tool.txt 2>&1 & tool=$!; "
                               "for i in $(seq 2400); do " + wait + " && break; sleep 0.05; done; "
                               "kill -TERM $tool; wait $tool; cat @/tool.txt";
    const ToolRun result = run("sh", "-c '" + script + "'");
    EXPECT_NE(result.output.find("frame_renderer: ended by signal 15 (Terminated), display restored"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("luminal:"), std::string::npos) << result.output;
  }
}

}  // namespace
