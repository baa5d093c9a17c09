// Output files on a full disk: every writer of the tools and the frame
// capture either writes its whole file or reports the cause, exits non-zero
// and leaves the previous file as it was, with no partial file beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "devkit/frame_capture.h"
#include "tests/support/full_disk.h"
#include "devkit/file_output.h"

namespace {

std::string readText(const std::string& path) {
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

class FileOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/file_output_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const std::string& name) const { return folder_ + "/" + name; }

  // Names in the folder that a write left half-done.
  std::vector<std::string> partialFiles() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      if (entry.path().filename().string().find(".partial") != std::string::npos) found.push_back(entry.path());
    }
    return found;
  }

  std::string folder_;
};

TEST_F(FileOutput, AWholeFileReplacesTheOldOneAndAFailedWriteLeavesItAlone) {
  const std::string target = path("out.bin");
  std::ofstream(target) << "old";
  const std::string bytes(100000, 'x');
  std::string error;
  {
    FullDisk full;
    EXPECT_FALSE(writeFileReplacing(target, bytes, error));
  }
  EXPECT_EQ(error, "cannot write " + target + ": File too large");
  EXPECT_EQ(readText(target), "old");
  EXPECT_TRUE(partialFiles().empty());

  EXPECT_FALSE(writeFileReplacing(path("missing/out.bin"), bytes, error));
  EXPECT_EQ(error, "cannot write " + path("missing/out.bin") + ": No such file or directory");

  ASSERT_TRUE(writeFileReplacing(target, bytes, error)) << error;
  EXPECT_EQ(readText(target), bytes);
  EXPECT_TRUE(partialFiles().empty());

  // A device is written in place, never replaced by a file: the full one
  // says so, the empty one takes everything.
  EXPECT_FALSE(writeFileReplacing("/dev/full", bytes, error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
  EXPECT_TRUE(writeFileReplacing("/dev/null", bytes, error)) << error;
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_FALSE(std::filesystem::exists("/dev/null.partial"));

  // A link keeps naming the file, which gets the new bytes.
  const std::string link = path("link.bin");
  std::filesystem::create_symlink(target, link);
  ASSERT_TRUE(writeFileReplacing(link, std::string("new"), error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(readText(target), "new");
}

TEST_F(FileOutput, APictureThatDoesNotFitIsNotReportedWritten) {
  Picture picture;
  picture.width = picture.height = 64;
  picture.rgba.resize(64 * 64 * 4);
  uint32_t noise = 1;  // noise, which no PNG compresses much
  for (uint8_t& byte : picture.rgba) byte = static_cast<uint8_t>((noise = noise * 1664525u + 1013904223u) >> 24);
  const std::string target = path("beat_001.png");
  std::string error;
  {
    FullDisk full;
    EXPECT_FALSE(writePng(target, picture, &error));
  }
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_TRUE(partialFiles().empty());
  EXPECT_FALSE(writePng("/dev/full", picture, &error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
  ASSERT_TRUE(writePng(target, picture, &error)) << error;
  EXPECT_GT(std::filesystem::file_size(target), 10000u);
}

struct ToolOnAFullDisk {
  const char* what;
  std::string command;               // run in the test's folder
  std::vector<const char*> outputs;  // files it writes there
};

TEST_F(FileOutput, GeneratorsOnAFullDiskFailAndKeepTheirPreviousOutput) {
  const std::string data = SOURCE_DIR "/data";
  const ToolOnAFullDisk runs[] = {
      {"project", std::string(PROJECT_COMPILER) + " project project.cpp " + data + "/project", {"project.cpp"}},
      {"slots", std::string(PARAM_SLOTS) + " slots.h " + data + "/project/params.txt", {"slots.h"}},
      {"shaders", std::string(SHADER_EMBED) + " " + data + "/shaders .", {"shader_texts.cpp"}},
      {"meshes", std::string(MESH_TOOL) + " " + data + "/project/params.txt " + data + "/images/hull_atlas.txt meshes.dat",
       {"meshes.dat"}},
      {"music", std::string(SYNTH) + " music.ogg --beats 1", {"music.ogg"}},
      {"images", std::string(IMAGES) + " " + data + "/images .", {"image0.png"}},
  };
  for (const ToolOnAFullDisk& run : runs) {
    SCOPED_TRACE(run.what);
    for (const char* name : run.outputs) std::ofstream(path(name)) << "previous";
    const std::string log = path("log.txt");
    const std::string command =
        "cd '" + folder_ + "' && (" FULL_DISK_SHELL_PREFIX + run.command + ") >'" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = readText(log);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal:\n" << output;
    EXPECT_NE(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("File too large"), std::string::npos) << output;
    for (const char* name : run.outputs) EXPECT_EQ(readText(path(name)), "previous") << name;
    EXPECT_TRUE(partialFiles().empty());
  }
}

TEST_F(FileOutput, GeneratorsWritingToAFullDeviceSaySoAndEnd) {
  // /dev/full takes no byte; reading it never ends, so a generator that
  // compares its old output first must not read it.
  const std::string data = SOURCE_DIR "/data";
  const std::string runs[] = {
      std::string(PROJECT_COMPILER) + " project /dev/full " + data + "/project",
      std::string(PARAM_SLOTS) + " /dev/full " + data + "/project/params.txt",
      std::string(MESH_TOOL) + " " + data + "/project/params.txt " + data + "/images/hull_atlas.txt /dev/full",
  };
  for (const std::string& run : runs) {
    SCOPED_TRACE(run);
    const std::string log = path("log.txt");
    const int status = std::system(("timeout 60 " + run + " >'" + log + "' 2>&1").c_str());
    const std::string output = readText(log);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_NE(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(WEXITSTATUS(status), 124) << "did not end";
    EXPECT_NE(output.find("cannot write /dev/full: No space left on device"), std::string::npos) << output;
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

}  // namespace
