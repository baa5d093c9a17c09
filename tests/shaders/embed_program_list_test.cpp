// The embed tool run as the build runs it, on a copy of data/shaders: a new
// program is its files and its rows in interfaces.txt and bindings.txt, and
// the program, stage and loading-step counts, the stage table and the
// externs all follow; a row without its file, or a program without its
// binding row, fails with the file and line to edit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "devkit/whole_file.h"

namespace fs = std::filesystem;

namespace {

class EmbedProgramList : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/embed_program_list.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::copy(SHADER_DATA_DIR, root_ / "shaders");
    fs::create_directory(root_ / "project");
    fs::copy_file(SHADER_DATA_DIR "/../project/params.txt", root_ / "project/params.txt");
    // The interfaces.txt line the new program's row lands on.
    std::string text;
    ASSERT_TRUE(readWholeFile((root_ / "shaders/interfaces.txt").string(), text));
    newRowLine_ = 1;
    for (char c : text) newRowLine_ += c == '\n';
  }
  void TearDown() override { fs::remove_all(root_); }

  void append(const char* file, const std::string& text) {
    std::ofstream(root_ / "shaders" / file, std::ios::app) << text;
  }
  // Exit code, and stderr in `output`.
  int embed(std::string& output) {
    const std::string log = (root_ / "log.txt").string();
    const std::string command = std::string("'") + SHADER_EMBED + "' '" + (root_ / "shaders").string() + "' '" +
                                (root_ / "out").string() + "' 2>'" + log + "'";
    const int status = std::system(command.c_str());
    readWholeFile(log, output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string generated(const char* name) {
    std::string text;
    readWholeFile((root_ / "out" / name).string(), text);
    return text;
  }

  fs::path root_;
  int newRowLine_ = 0;
};

const char* const kNewRow =
    "program 28 extra_glow A\n  uniform 1000 vec2 read\n  sampler 0 sampler2D read\n  output 0\n";
const char* const kNewText =
    "#version 430\nlayout(location = 1000) uniform vec2 texelSize;\nlayout(binding = 0) uniform sampler2D "
    "source;\nlayout(location = 0) out vec4 color;\nvoid main() { color = texture(source, gl_FragCoord.xy * "
    "texelSize); }\n";

TEST_F(EmbedProgramList, ANewProgramIsItsFileAndItsTwoRows) {
  append("interfaces.txt", kNewRow);
  append("bindings.txt", "28: (none)\n");
  append("extra_glow.frag.glsl", kNewText);
  std::string output;
  ASSERT_EQ(embed(output), 0) << output;
  const std::string ids = generated("program_ids.h");
  EXPECT_NE(ids.find("constexpr int32_t PROGRAM_EXTRA_GLOW = 28;"), std::string::npos) << ids;
  EXPECT_NE(ids.find("SHADER_PROGRAM_COUNT = 29;"), std::string::npos);
  EXPECT_NE(ids.find("SHADER_STAGE_COUNT = 61;"), std::string::npos);
  EXPECT_NE(ids.find("SHADER_BUILD_LOADING_STEPS = 29;"), std::string::npos);
  const std::string stages = generated("program_stages.cpp");
  EXPECT_NE(stages.find("// 28: extra_glow\n    {GL_VERTEX_SHADER, shaderFullscreenA},\n"
                        "    {GL_FRAGMENT_SHADER, shaderFragment28},"),
            std::string::npos)
      << stages;
  EXPECT_NE(generated("shader_texts.h").find("extern const char shaderFragment28[];"), std::string::npos);
  EXPECT_NE(generated("shader_texts.cpp").find("const char shaderFragment28[]"), std::string::npos);
}

TEST_F(EmbedProgramList, MistakesNameTheFileAndLineToEdit) {
  const std::string dir = (root_ / "shaders").string() + "/";
  std::string output;
  // A row without its text.
  append("interfaces.txt", kNewRow);
  append("bindings.txt", "28: (none)\n");
  EXPECT_EQ(embed(output), 1);
  EXPECT_NE(output.find(dir + "interfaces.txt:" + std::to_string(newRowLine_) +
                        ": program 28 extra_glow needs extra_glow.frag.glsl"),
            std::string::npos)
      << output;
  // The text, but no binding row.
  append("extra_glow.frag.glsl", kNewText);
  fs::copy_file(SHADER_DATA_DIR "/bindings.txt", root_ / "shaders/bindings.txt", fs::copy_options::overwrite_existing);
  EXPECT_EQ(embed(output), 1);
  EXPECT_NE(output.find(dir + "bindings.txt: 28 rows, but interfaces.txt lists 29 programs"), std::string::npos)
      << output;
  // A broken row.
  append("interfaces.txt", "program 30 late A\n");
  append("bindings.txt", "28: (none)\n");
  EXPECT_EQ(embed(output), 1);
  EXPECT_NE(output.find(dir + "interfaces.txt:" + std::to_string(newRowLine_ + 4) + ": programs out of order"),
            std::string::npos)
      << output;
}

}  // namespace
