// The embedded project as the show loads it: the figures fixed for the show
// (the scene table, the parameter layout, the eight images), the rules the
// content keeps (what the reader loads is what the compiler counted; keys
// hold, no overshoot), the camera hand-over between keys and rig, and the
// image array. Figures that content edits move are printed by the compiler.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstring>
#include <vector>

#include "app/project_reader.h"
#include "gl/gl_entry_table.h"
#include "render/image_array.h"
#include "devkit/gl_fixture.h"
#include "tests/timeline/timeline_fixture.h"
#include "timeline/camera.h"
#include "timeline/param_slots.h"
#include "timeline/project_data.h"
#include "timeline/scene.h"
#include "timeline/track_eval.h"
#include "tools/project_compiler/encoder.h"
#include "tools/project_compiler/project_folder.h"

namespace {

class StandInScene : public Scene {
 public:
  void renderView(float, float, int32_t) override {}
};
Scene* createStandInScene() { return new StandInScene(); }

class ShippedProject : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    resetEngineContext();
    EngineContext& context = EngineContext::instance();
    context.sceneFactories.push(createStandInScene);
    context.sceneFactories.push(createEndScene);
    read = loadProject(embeddedProject());
  }
  void TearDown() override {
    resetEngineContext();
    GlTest::TearDown();
  }
  ProjectReadCounts read{};
};

// The reader takes every word and float the compiler wrote, and the image
// table of the eight images (their count and eight sizes) and every byte.
TEST_F(ShippedProject, StreamsAreConsumedExactly) {
  EXPECT_EQ(read.words, projectWordCount);
  EXPECT_EQ(read.floats, projectFloatCount);
  EXPECT_EQ(read.imageTableValues, 9u);
  EXPECT_EQ(read.imageTableValues, projectImageTableCount);
  EXPECT_EQ(read.imageBytes, projectImageBlobSize);
}

TEST_F(ShippedProject, SceneTable) {
  const struct {
    bool end;
    float start, finish;
    int32_t program;
  } scenes[] = {{true, 198, 206, -1}, {false, 0, 21, 25},   {false, 21, 37, 25},   {false, 37, 69, 26},
                {false, 69, 101, 26}, {false, 101, 133, 26}, {false, 133, 180, 26}, {false, 180, 198, 26}};
  const DynArray<Scene*>& list = EngineContext::instance().scenes;
  ASSERT_EQ(list.count, 8);
  for (int s = 0; s < 8; ++s) {
    const Clip& clip = list.items[s]->clip;
    EXPECT_EQ(dynamic_cast<EndScene*>(list.items[s]) != nullptr, scenes[s].end) << s;
    EXPECT_EQ(clip.start, scenes[s].start) << s;
    EXPECT_EQ(clip.end, scenes[s].finish) << s;
    EXPECT_EQ(clip.tracks.count, 0) << s;
    if (scenes[s].end) {
      EXPECT_EQ(clip.links.count, 0);
      continue;
    }
    const int32_t links[6][2] = {{4, 0}, {1, 0}, {3, scenes[s].program}, {9, 0}, {10, 24}, {8, 0}};
    ASSERT_EQ(clip.links.count, 6) << s;
    for (int l = 0; l < 6; ++l) {
      EXPECT_EQ(clip.links.items[l].key, links[l][0]) << s;
      EXPECT_EQ(clip.links.items[l].value, links[l][1]) << s;
    }
  }
}

// The figures that content moves (clips, tracks, keys, ...) are not pinned
// here: the compiler prints them on every build. What the reader loaded
// must be what the compiler counts in data/project, and every key must
// follow the rules: one value per component, times in order, slot 0 (the
// time override) never written.
TEST_F(ShippedProject, ReaderLoadsWhatTheCompilerCounts) {
  project::Project source;
  project::Blocks blocks;
  std::string error;
  ASSERT_TRUE(project::compileProjectFolder(PROJECT_SOURCE_DIR, source, blocks, error)) << error;
  const project::Figures figures = project::countFigures(source, blocks);
  EXPECT_EQ(static_cast<uint32_t>(figures.words), projectWordCount);
  EXPECT_EQ(static_cast<uint32_t>(figures.floats), projectFloatCount);

  EngineContext& context = EngineContext::instance();
  const DynArray<Clip*>& clips = context.clips;
  const ParamTable& params = context.params;
  int tracks = 0, keys = 0, values = 0, keyless = 0, writesTime = 0, links = 0;
  int blend[4] = {}, interpolation[5] = {};
  for (int32_t c = 0; c < clips.count; ++c) {
    const Clip& clip = *clips.items[c];
    ++blend[clip.blendMode >= 0 && clip.blendMode < 3 ? clip.blendMode : 3];
    if (clip.interpolation >= 0 && clip.interpolation < 5) ++interpolation[clip.interpolation];
    for (int32_t t = 0; t < clip.tracks.count; ++t) {
      const ParamTrack& track = clip.tracks.items[t];
      ++tracks;
      keys += track.keys.count;
      keyless += track.keys.count == 0;
      writesTime += track.param == TIME_OVERRIDE_PARAM;
      for (int32_t k = 0; k < track.keys.count; ++k) {
        values += track.keys.items[k].values.count;
        EXPECT_EQ(track.keys.items[k].values.count, params.descriptors.items[track.param].componentCount);
        if (k > 0) {
          EXPECT_GE(track.keys.items[k].time, track.keys.items[k - 1].time);
        }
      }
    }
  }
  for (int32_t s = 0; s < context.scenes.count; ++s) links += context.scenes.items[s]->clip.links.count;
  EXPECT_EQ(context.scenes.count, figures.scenes);
  EXPECT_EQ(clips.count, figures.clips);
  for (int b = 0; b < 4; ++b) EXPECT_EQ(blend[b], figures.blendModeCounts[b]) << "blend mode " << b;
  for (int k = 0; k < 5; ++k) EXPECT_EQ(interpolation[k], figures.interpolationCounts[k]) << "kind " << k;
  EXPECT_EQ(tracks, figures.tracks);
  EXPECT_EQ(keyless, figures.tracksWithoutKeys);
  EXPECT_EQ(keys, figures.keys);
  EXPECT_EQ(values, figures.keyValues);
  EXPECT_EQ(links, figures.links);
  EXPECT_EQ(params.descriptors.count, figures.params);
  EXPECT_EQ(params.values.count, figures.components);
  EXPECT_EQ(writesTime, 0);
}

TEST_F(ShippedProject, ParameterLayout) {
  const ParamTable& params = EngineContext::instance().params;
  // 247 parameters in 471 slots, without gaps.
  ASSERT_EQ(params.descriptors.count, 247);
  EXPECT_EQ(params.values.count, 471);
  int32_t next = 0;
  for (int32_t p = 0; p < params.descriptors.count; ++p) {
    EXPECT_EQ(params.descriptors.items[p].firstSlot, next) << p;
    next += params.descriptors.items[p].componentCount;
  }
  // The slots that code addresses by number.
  const struct {
    int32_t param, firstSlot, components;
  } fixed[] = {{0, 0, 1},     {1, 1, 1},     {2, 2, 3},     {11, 13, 3},   {12, 16, 4},   {13, 20, 3},
               {16, 29, 1},   {36, 53, 1},   {43, 63, 1},   {203, 318, 3}, {204, 321, 13}, {205, 334, 1},
               {206, 335, 1}, {208, 337, 16}, {210, 369, 16}, {211, 385, 1}, {222, 396, 3}, {246, 468, 3}};
  for (const auto& f : fixed) {
    EXPECT_EQ(params.descriptors.items[f.param].firstSlot, f.firstSlot) << f.param;
    EXPECT_EQ(params.descriptors.items[f.param].componentCount, f.components) << f.param;
  }
  const float initial[] = {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 45, 0};  // slots 0..12
  for (int i = 0; i < 13; ++i) EXPECT_EQ(params.values.items[i], initial[i]) << i;
  const float camera[] = {1, 1, 1, 0, 0, -1, 0, 1, 0, 60};  // slots 20..29
  for (int i = 0; i < 10; ++i) EXPECT_EQ(params.values.items[20 + i], camera[i]) << 20 + i;
}

TEST_F(ShippedProject, KeyedCameraBefore37AndFrom180TheRigBetween) {
  EngineContext& context = EngineContext::instance();
  for (float t = 0; t < 198; t += 0.25f) {
    evaluateParams(t);
    const bool rig = t >= 37 && t < 180;
    EXPECT_EQ(context.params.values.items[1] > 0, rig) << "beat " << t;
    // Outside the rig's range some active clip keys the camera position.
    bool keyed = false;
    for (int32_t c = 0; c < context.clips.count; ++c) {
      const Clip& clip = *context.clips.items[c];
      if (!(clip.start <= t && t < clip.end)) continue;
      for (int32_t k = 0; k < clip.tracks.count; ++k) keyed |= clip.tracks.items[k].param == 13;
    }
    EXPECT_EQ(keyed, !rig) << "beat " << t;
  }
}

// Linear tracks run on past their last key, so a flash keyed down to 0 keeps
// falling: a fade weight below 0 subtracts the fade colour and darkens the
// picture for the rest of the clip. (Above 1 it runs past the fade colour,
// where the encoding clamps it.) The weight is the fade's fourth component.
TEST_F(ShippedProject, FadeWeightNeverFallsBelowZero) {
  EngineContext& context = EngineContext::instance();
  for (float t = 0; t < 206; t += 0.125f) {
    evaluateParams(t);
    EXPECT_GE(context.params.values.items[SLOT_COMPOSITE_FADE + 3], 0.0f) << "beat " << t;
  }
}

// Patterns of pulses and bobs stay between the values their keys give: a
// linear track that ends on a slope, or a Hermite tangent across keys spaced
// unevenly, would carry a colour below black or lift the craft past its bob.
TEST_F(ShippedProject, PulsesAndBobsStayBetweenTheirKeys) {
  const struct {
    const char* name;
    int32_t slot, components;
    float from, to, low, high;
  } bounded[] = {
      {"thruster.ringColor", SLOT_THRUSTER_RING_COLOR, 3, 0, 206, 0.0f, 5.0f},
      {"craft.engineGlow", SLOT_CRAFT_ENGINE_GLOW, 3, 0, 206, 0.0f, 1.0f},
      {"lights.rigGain", SLOT_LIGHTS_RIG_GAIN, 1, 0, 206, 0.0f, 4.0f},
      {"composite.exposure", SLOT_COMPOSITE_EXPOSURE, 1, 0, 206, 0.3f, 3.5f},
      // The bob's height per scene, as its pattern keys it.
      {"craft.bob", SLOT_CRAFT_BOB, 3, 21, 37, 0.0f, 0.05f},
      {"craft.bob", SLOT_CRAFT_BOB, 3, 37, 69, 0.0f, 0.12f},
      {"craft.bob", SLOT_CRAFT_BOB, 3, 69, 101, 0.0f, 0.18f},
      {"craft.bob", SLOT_CRAFT_BOB, 3, 101, 133, 0.0f, 0.12f},
      {"craft.bob", SLOT_CRAFT_BOB, 3, 133, 180, 0.0f, 0.15f},
      {"craft.bob", SLOT_CRAFT_BOB, 3, 180, 189, 0.0f, 0.06f},
      {"craft.bob", SLOT_CRAFT_BOB, 3, 189, 198, 0.0f, 0.04f},
  };
  constexpr float kSlack = 1e-4f;
  EngineContext& context = EngineContext::instance();
  for (float t = 0; t < 206; t += 1.0f / 32.0f) {
    evaluateParams(t);
    for (const auto& b : bounded) {
      if (t < b.from || t >= b.to) continue;
      for (int c = 0; c < b.components; ++c) {
        const float v = context.params.values.items[b.slot + c];
        EXPECT_GE(v, b.low - kSlack) << b.name << "[" << c << "] at beat " << t;
        EXPECT_LE(v, b.high + kSlack) << b.name << "[" << c << "] at beat " << t;
      }
    }
  }
}

// A linear track carries on along its last segment past its last key: one
// that ends on a slope before its clip ends keeps drifting (fog thickening
// to black, a tint growing without bound). Every such track ends on a hold.
TEST_F(ShippedProject, LinearTracksHoldAfterTheirLastKey) {
  const DynArray<Clip*>& clips = EngineContext::instance().clips;
  for (int32_t c = 0; c < clips.count; ++c) {
    const Clip& clip = *clips.items[c];
    // Muted clips (a blend mode past the real ones) have no effect.
    if (clip.interpolation != InterpolationLinear || clip.blendMode >= BLEND_MODE_COUNT) continue;
    for (int32_t t = 0; t < clip.tracks.count; ++t) {
      const DynArray<TrackKey>& keys = clip.tracks.items[t].keys;
      if (keys.count < 2) continue;
      const TrackKey& last = keys.items[keys.count - 1];
      const TrackKey& before = keys.items[keys.count - 2];
      if (last.time >= clip.end - clip.start || last.time == before.time) continue;
      for (int32_t j = 0; j < last.values.count; ++j) {
        EXPECT_EQ(last.values.items[j], before.values.items[j])
            << "clip " << c << " (" << clip.start << " to " << clip.end << "), parameter "
            << clip.tracks.items[t].param << ", component " << j << " drifts after beat " << clip.start + last.time;
      }
    }
  }
}

TEST_F(ShippedProject, ImageArrayHoldsTheEightImagesTopRowFirst) {
  EngineContext& context = EngineContext::instance();
  ASSERT_EQ(context.imageArrays.count, 1);
  const ImageArray& array = *context.imageArrays.items[0];
  EXPECT_EQ(array.layerCount, 8);
  EXPECT_EQ(array.width, 1280);
  EXPECT_EQ(array.height, 720);
  glBindTexture(GL_TEXTURE_2D_ARRAY, array.texture);
  std::vector<uint8_t> layers(8u * 1280 * 720 * 4);
  glGetTexImage(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA, GL_UNSIGNED_BYTE, layers.data());
  const uint8_t* png = projectImageBlob;
  for (int i = 0; i < 8; ++i) {
    const uint32_t size = projectImageTable[1 + i];
    int w = 0, h = 0, n = 0;
    uint8_t* decoded = stbi_load_from_memory(png, static_cast<int>(size), &w, &h, &n, 4);
    ASSERT_NE(decoded, nullptr);
    const uint8_t* layer = layers.data() + static_cast<size_t>(i) * 1280 * 720 * 4;
    // First, middle and last rows of the file are rows 0, 360 and 719.
    for (int row : {0, 360, 719}) {
      EXPECT_EQ(0, std::memcmp(layer + row * 1280 * 4, decoded + row * 1280 * 4, 1280 * 4)) << "layer " << i << " row " << row;
    }
    stbi_image_free(decoded);
    png += size;
  }
}

TEST_F(ShippedProject, ProjectionMatchesGluPerspective) {
  for (float fov : {30.0f, 60.0f, 90.0f}) {
    float ours[16], glu[16];
    perspectiveMatrix(fov, ours);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(fov, static_cast<double>(1280.0f / 720.0f), static_cast<double>(0.01f), 10000.0);
    glGetFloatv(GL_PROJECTION_MATRIX, glu);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(ours[i], glu[i]) << "fov " << fov << " element " << i;
  }
}

}  // namespace
