// The environment map cache on the headless context: a stored map comes
// back texel for texel with its mip chains; a file is only ever used for
// the key it was stored under (a file renamed to another key, cut short or
// grown is refused); an empty folder name turns the cache off; each map
// keeps only the few newest files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "devkit/environment_cache.h"
#include "devkit/gl_fixture.h"
#include "render/environment_map.h"
#include "tests/scenes/scene_test_support.h"

namespace {
namespace fs = std::filesystem;

std::vector<float> faceTexels(uint32_t texture, int32_t face, int32_t level, int32_t mip) {
  glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
  const int32_t size = environmentLevelSize(level) >> mip;
  std::vector<float> texels(static_cast<size_t>(size) * size * 4);
  glGetTexImage(CUBE_FACES[face].target, mip, GL_RGBA, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
  return texels;
}

class EnvironmentCacheTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    dir = (fs::temp_directory_path() / ("environment_cache_test_" + std::to_string(getpid()))).string();
    fs::remove_all(dir);
    source.createTextures();
    // A different grey per level.
    for (int32_t level = 0; level < ENVIRONMENT_LEVELS; ++level) fillCube(source, level, 0.05f * level + 0.1f);
  }
  void TearDown() override {
    fs::remove_all(dir);
    GlTest::TearDown();
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }

  std::string dir;
  EnvironmentMap source;
};

TEST_F(EnvironmentCacheTest, StoredMapComesBackWithItsMipChains) {
  EnvironmentCache cache(dir);
  ASSERT_TRUE(cache.store(source, 0x1234, 0));
  EXPECT_EQ(files(), std::vector<std::string>{"environment_0000000000001234_0.bin"});
  EnvironmentMap restored;
  ASSERT_TRUE(cache.restore(restored, 0x1234, 0));
  for (int32_t level : {0, 1, 5, 10}) {
    for (int32_t face : {0, 5}) {
      EXPECT_EQ(faceTexels(restored.cubeTextures.items[level], face, level, 0),
                faceTexels(source.cubeTextures.items[level], face, level, 0))
          << "level " << level << " face " << face;
    }
    // The last mip level exists and holds the face's grey.
    const int32_t last = 31 - __builtin_clz(static_cast<unsigned>(environmentLevelSize(level)));
    EXPECT_NEAR(faceTexels(restored.cubeTextures.items[level], 2, level, last)[0], 0.05f * level + 0.1f, 1e-5f);
  }
}

TEST_F(EnvironmentCacheTest, AFileServesOnlyItsOwnKeyAndOnlyWhole) {
  EnvironmentCache cache(dir);
  ASSERT_TRUE(cache.store(source, 0x1234, 0));
  EnvironmentMap other;
  EXPECT_FALSE(cache.restore(other, 0x5678, 0)) << "no file for that key";
  EXPECT_FALSE(cache.restore(other, 0x1234, 1)) << "no file for that map";
  // Under another key's name, the key inside still tells it apart.
  fs::copy_file(cache.path(0x1234, 0), cache.path(0x5678, 0));
  EXPECT_FALSE(cache.restore(other, 0x5678, 0));
  // Cut short, or with a byte too many.
  const std::string path = cache.path(0x1234, 0);
  const uintmax_t size = fs::file_size(path);
  fs::resize_file(path, size - 1);
  EXPECT_FALSE(cache.restore(other, 0x1234, 0));
  fs::resize_file(path, size + 1);
  EXPECT_FALSE(cache.restore(other, 0x1234, 0));
  EXPECT_EQ(other.cubeTextures.count, 0) << "nothing created from a refused file";
}

TEST_F(EnvironmentCacheTest, EmptyFolderNameTurnsItOff) {
  EnvironmentCache off("");
  EXPECT_FALSE(off.enabled());
  EXPECT_FALSE(off.store(source, 1, 0));
  EnvironmentMap restored;
  EXPECT_FALSE(off.restore(restored, 1, 0));
  EXPECT_FALSE(fs::exists(dir));
}

TEST_F(EnvironmentCacheTest, KeepsTheNewestFewFilesOfEachMap) {
  EnvironmentCache cache(dir);
  const uint64_t stored = EnvironmentCache::kKeptFiles + 2;
  for (uint64_t key = 1; key <= stored; ++key) ASSERT_TRUE(cache.store(source, key, 0));
  ASSERT_TRUE(cache.store(source, 99, 1));  // another map's file is not counted
  EnvironmentMap restored;
  EXPECT_FALSE(cache.restore(restored, 1, 0));
  EXPECT_FALSE(cache.restore(restored, 2, 0));
  for (uint64_t key = 3; key <= stored; ++key) EXPECT_TRUE(cache.restore(restored, key, 0)) << key;
  EXPECT_TRUE(cache.restore(restored, 99, 1));
  for (const std::string& name : files()) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

}  // namespace
