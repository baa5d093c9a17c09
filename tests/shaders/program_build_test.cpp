// Building the whole table on Mesa: every program compiles and links, the
// build walks all 59 stages with one loading step per program, records 28
// uniform lists in program order, and leaves the last program (line_blur) current; shared
// stage texts are compiled once per program from the very same text.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/engine_context.h"
#include "shaders/program_ids.h"
#include "shaders/shader_build_checks.h"
#include "shaders/shader_program_table.h"
#include "shaders/shader_texts.h"
#include "shaders/uniform_locations.h"
#include "tests/shaders/gl_reflection.h"
#include "devkit/gl_fixture.h"

extern int loadingStepsTaken;

namespace {

struct BuildResult {
  bool done = false;
  int cursor = 0;
  int loadingSteps = 0;
  int failures = 0;
  GLint currentProgram = 0;
};

class ShaderBuild : public GlTest {
 protected:
  // One build per process: the table is process-wide, as in the show.
  static const BuildResult& result() {
    static BuildResult r;
    if (!r.done) {
      shaderBuildChecks = true;
      const int failures = shaderBuildFailures;
      loadingStepsTaken = 0;
      r.cursor = shaderPrograms.buildAll();
      r.loadingSteps = loadingStepsTaken;
      r.failures = shaderBuildFailures - failures;
      glGetIntegerv(GL_CURRENT_PROGRAM, &r.currentProgram);
      r.done = true;
    }
    return r;
  }
};

}  // namespace

TEST_F(ShaderBuild, EveryProgramCompilesAndLinks) {
  const int failures = result().failures;
  EXPECT_EQ(failures, 0);
  for (int p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    GLint linked = 0;
    glGetProgramiv(shaderPrograms.programName(p), GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked) << "program " << p;
  }
}

TEST_F(ShaderBuild, WalksEveryStageWithOneLoadingStepAndListPerProgram) {
  const int cursor = result().cursor;
  EXPECT_EQ(cursor, 59);
  EXPECT_EQ(result().loadingSteps, 28);
  const auto& lists = EngineContext::instance().uniformLocations;
  ASSERT_EQ(lists.count, 28);
  std::set<GLuint> names;
  for (int p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    EXPECT_NE(lists.items[p], nullptr) << "program " << p;
    EXPECT_NE(shaderPrograms.programName(p), 0u);
    names.insert(shaderPrograms.programName(p));
  }
  EXPECT_EQ(names.size(), 28u);
}

TEST_F(ShaderBuild, LeavesTheLastProgramCurrent) {
  const GLuint last = static_cast<GLuint>(result().currentProgram);
  EXPECT_EQ(last, shaderPrograms.programName(SHADER_PROGRAM_COUNT - 1));
  shaderPrograms.use(PROGRAM_COPY);
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(static_cast<GLuint>(current), shaderPrograms.programName(PROGRAM_COPY));
}

TEST_F(ShaderBuild, SharedVertexTextCompiledOncePerProgram) {
  result();
  std::set<GLuint> shaders;
  for (int p :
       {PROGRAM_ENVIRONMENT_FILTER, PROGRAM_PARTICLE_SEED, PROGRAM_FEEDBACK_GLOW, PROGRAM_TEMPORAL_ACCUMULATION}) {
    GLuint vertex = 0;
    for (GLuint s : attachedShaders(shaderPrograms.programName(p))) {
      GLint type = 0;
      glGetShaderiv(s, GL_SHADER_TYPE, &type);
      if (type == GL_VERTEX_SHADER) vertex = s;
    }
    ASSERT_NE(vertex, 0u) << "program " << p;
    EXPECT_EQ(shaderSource(vertex), std::string(shaderFullscreenA)) << "program " << p;
    shaders.insert(vertex);
  }
  EXPECT_EQ(shaders.size(), 4u);
}

TEST_F(ShaderBuild, RecordedListsHoldActiveLocationsOnly) {
  result();
  // Program copy declares no uniform of its own beyond its sampler; program environment_filter
  // reads its roughness at location 0 but never the global vector at 999.
  auto has = [](int p, int loc) {
    const DynArray<int32_t>* list = EngineContext::instance().uniformLocations.items[p];
    for (int i = 0; i < list->count; ++i)
      if (list->items[i] == loc) return true;
    return false;
  };
  EXPECT_TRUE(has(PROGRAM_ENVIRONMENT_FILTER, 0));
  EXPECT_TRUE(has(PROGRAM_ENVIRONMENT_FILTER, LOCATION_TEXEL_SIZE));
  EXPECT_FALSE(has(PROGRAM_ENVIRONMENT_FILTER, 999));
}
