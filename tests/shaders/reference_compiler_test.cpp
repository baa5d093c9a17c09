// The programs under the Khronos reference front-end, as the engine hands
// them to the driver: every program's stages compile and link with no error
// or warning, and every stage's resources (highest explicit location,
// texture and image units, fragment outputs plus images, uniform
// components) stay within OpenGL 4.3's guaranteed minimums, except where the
// driver-limit table lists the need and start-up checks it. The counter is
// tried on small fixtures first, so that a misread dump cannot pass as a
// small count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "gl/gl_entry_table.h"
#include "shaders/driver_limits.h"
#include "shaders/shader_program_table.h"
#include "tests/shaders/reference_compiler.h"

namespace {

using StageList = std::vector<std::pair<unsigned, std::string>>;

StageList programStages(int program) {
  int cursor = 0;
  for (int i = 0; i < program; ++i) cursor += ShaderProgramTable::stageCounts[i];
  StageList stages;
  for (int s = 0; s < ShaderProgramTable::stageCounts[program]; ++s)
    stages.push_back({ShaderProgramTable::stages[cursor + s].type, ShaderProgramTable::stages[cursor + s].source});
  return stages;
}

const char* stageName(unsigned type) {
  return type == GL_VERTEX_SHADER ? "vertex" : type == GL_GEOMETRY_SHADER ? "geometry" : "fragment";
}

// What OpenGL 4.3 guarantees per stage, with the GL name of each limit.
enum class Measure { HighestLocation, TextureUnits, ImageUnits, OutputsPlusImages, Components };
struct Guarantee {
  Measure measure;
  unsigned stage;  // 0: every stage
  unsigned glName;
  int minimum;     // the highest location allowed is minimum - 1
};
const Guarantee kGuarantees[] = {
    {Measure::HighestLocation, 0, GL_MAX_UNIFORM_LOCATIONS, 1024},
    {Measure::TextureUnits, GL_VERTEX_SHADER, GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, 16},
    {Measure::TextureUnits, GL_GEOMETRY_SHADER, GL_MAX_GEOMETRY_TEXTURE_IMAGE_UNITS, 16},
    {Measure::TextureUnits, GL_FRAGMENT_SHADER, GL_MAX_TEXTURE_IMAGE_UNITS, 16},
    {Measure::ImageUnits, GL_VERTEX_SHADER, GL_MAX_VERTEX_IMAGE_UNIFORMS, 0},
    {Measure::ImageUnits, GL_GEOMETRY_SHADER, GL_MAX_GEOMETRY_IMAGE_UNIFORMS, 0},
    {Measure::ImageUnits, GL_FRAGMENT_SHADER, GL_MAX_FRAGMENT_IMAGE_UNIFORMS, 8},
    {Measure::OutputsPlusImages, GL_FRAGMENT_SHADER, GL_MAX_COMBINED_IMAGE_UNITS_AND_FRAGMENT_OUTPUTS, 8},
    {Measure::Components, GL_VERTEX_SHADER, GL_MAX_VERTEX_UNIFORM_COMPONENTS, 1024},
    {Measure::Components, GL_GEOMETRY_SHADER, GL_MAX_GEOMETRY_UNIFORM_COMPONENTS, 1024},
    {Measure::Components, GL_FRAGMENT_SHADER, GL_MAX_FRAGMENT_UNIFORM_COMPONENTS, 1024},
};

// The amount a stage asks of a limit (a highest location L needs L + 1).
int demand(const StageResources& r, Measure m) {
  switch (m) {
    case Measure::HighestLocation: return r.highestLocation + 1;
    case Measure::TextureUnits: return r.textureUnits;
    case Measure::ImageUnits: return r.imageUnits;
    case Measure::OutputsPlusImages: return r.outputs + r.imageUnits;
    case Measure::Components: return r.components;
  }
  return 0;
}

struct MeasuredStage {
  int program;
  unsigned type;
  StageResources resources;
};

const std::vector<MeasuredStage>& measuredStages() {
  static std::vector<MeasuredStage> all;
  if (all.empty())
    for (int p = 0; p < SHADER_PROGRAM_COUNT; ++p)
      for (const auto& [type, text] : programStages(p)) all.push_back({p, type, measureStage(type, text)});
  return all;
}

const DriverLimit* listedLimit(unsigned glName) {
  for (const DriverLimit& l : driverLimits)
    if (l.name == glName) return &l;
  return nullptr;
}

}  // namespace

TEST(ReferenceCompiler, IsInstalled) {
  ASSERT_STRNE(referenceCompilerPath(), "") << "glslangValidator (package glslang-tools) was not found by the build";
  const CompilerRun run = runReferenceCompiler({}, "--version");
  EXPECT_NE(run.output.find("Glslang Version"), std::string::npos) << run.output;
}

// The counter on fixtures whose counts are known: arrays span their units,
// locations and components; what the stage never reads counts for its
// location only; an image counts towards images and outputs.
TEST(ReferenceCompiler, CountsAFixturesResources) {
  struct Case {
    const char* label;
    unsigned type;
    const char* text;
    StageResources expected;
  } cases[] = {
      {"arrays and an unread uniform", GL_FRAGMENT_SHADER,
       "#version 430\n"
       "layout(location = 5, binding = 2) uniform samplerCube levels[3];\n"
       "layout(location = 20, binding = 9) uniform sampler2D unused;\n"
       "layout(location = 30) uniform vec3 tint[4];\n"
       "layout(location = 900) uniform float neverRead;\n"
       "layout(location = 40) uniform mat4 m;\n"
       "layout(binding = 1, r32i) uniform iimage2D counters;\n"
       "layout(location = 0) out vec4 a;\nlayout(location = 1) out vec4 b;\n"
       "void main() { a = texture(levels[0], vec3(1)) + texture(levels[2], vec3(1)) + vec4(tint[1], 1) * m;\n"
       "  b = vec4(imageLoad(counters, ivec2(0)).x); }\n",
       {900, 3, 1, 2, 12 + 16, ""}},
      {"a skinning vertex stage", GL_VERTEX_SHADER,
       "#version 430\n"
       "layout(location = 0) in vec4 p;\nlayout(location = 1) in ivec4 j;\n"
       "layout(location = 534) uniform mat4 palette[64];\n"
       "layout(location = 4) uniform mat4 projection;\n"
       "layout(location = 9) uniform vec2 unreadVector;\n"
       "layout(location = 8) uniform int frame;\n"
       "out vec4 colour;\n"
       "void main() { gl_Position = projection * palette[j.x] * p; colour = vec4(frame); }\n",
       {597, 0, 0, 0, 1024 + 16 + 1, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const StageResources r = measureStage(c.type, c.text);
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(r.highestLocation, c.expected.highestLocation);
    EXPECT_EQ(r.textureUnits, c.expected.textureUnits);
    EXPECT_EQ(r.imageUnits, c.expected.imageUnits);
    EXPECT_EQ(r.outputs, c.expected.outputs);
    EXPECT_EQ(r.components, c.expected.components);
  }
}

// A stage with a fault: the validator's complaint is found, and a warning
// counts as much as an error.
TEST(ReferenceCompiler, ReportsErrorsAndWarnings) {
  const CompilerRun broken =
      runReferenceCompiler({{GL_FRAGMENT_SHADER, "#version 430\nout vec4 c;\nvoid main() { c = undeclared; }\n"}}, "");
  EXPECT_NE(broken.exitCode, 0);
  EXPECT_FALSE(compilerComplaints(broken.output).empty()) << broken.output;
  const CompilerRun warned = runReferenceCompiler(
      {{GL_FRAGMENT_SHADER, "#version 430\n#extension GL_NOT_AN_EXTENSION : warn\nout vec4 c;\nvoid main() { c = vec4(1); }\n"}},
      "");
  EXPECT_FALSE(compilerComplaints(warned.output).empty()) << warned.output;
}

TEST(ReferenceCompiler, EveryProgramCompilesAndLinksCleanly) {
  ASSERT_STRNE(referenceCompilerPath(), "");
  int stages = 0;
  for (int p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    const StageList list = programStages(p);
    stages += static_cast<int>(list.size());
    const CompilerRun run = runReferenceCompiler(list, "");
    EXPECT_EQ(run.exitCode, 0) << "program " << p << ":\n" << run.output;
    for (const std::string& line : compilerComplaints(run.output)) ADD_FAILURE() << "program " << p << ": " << line;
  }
  std::printf("glslangValidator: %d stages in %d program links, no error or warning expected\n", stages,
              SHADER_PROGRAM_COUNT);
}

// Every count within the guarantee, or listed in the driver-limit table with
// the very figure the programs need (a stale figure fails as well).
TEST(ReferenceCompiler, EveryStageWithinTheGuaranteesOrListed) {
  ASSERT_STRNE(referenceCompilerPath(), "");
  std::printf("%-8s %-9s %8s %6s %7s %14s %11s\n", "program", "stage", "highest", "units", "images",
              "outputs+images", "components");
  std::map<unsigned, int> largest;
  for (const MeasuredStage& s : measuredStages()) {
    const StageResources& r = s.resources;
    std::printf("%-8d %-9s %8d %6d %7d %14d %11d\n", s.program, stageName(s.type), r.highestLocation, r.textureUnits,
                r.imageUnits, s.type == GL_FRAGMENT_SHADER ? r.outputs + r.imageUnits : 0, r.components);
    EXPECT_EQ(r.problem, "") << "program " << s.program << " " << stageName(s.type);
    for (const Guarantee& g : kGuarantees) {
      if (g.stage && g.stage != s.type) continue;
      const int need = demand(r, g.measure);
      largest[g.glName] = std::max(largest[g.glName], need);
      if (need <= g.minimum) continue;
      const DriverLimit* listed = listedLimit(g.glName);
      EXPECT_TRUE(listed && listed->needed >= need)
          << "program " << s.program << " " << stageName(s.type) << " needs " << need << " where OpenGL 4.3 guarantees "
          << g.minimum << " (limit 0x" << std::hex << g.glName << std::dec << "), and the driver-limit table does not say so";
    }
  }
  std::printf("minimums: location 1023, units 16, images 8 (fragment; 0 elsewhere), outputs+images 8, components 1024\n");
  for (const DriverLimit& l : driverLimits) {
    SCOPED_TRACE(l.glName);
    const Guarantee* g = nullptr;
    for (const Guarantee& candidate : kGuarantees)
      if (candidate.glName == l.name) g = &candidate;
    ASSERT_NE(g, nullptr) << "not a per-stage limit the check measures";
    EXPECT_EQ(l.guaranteed, g->minimum);
    EXPECT_EQ(l.needed, std::max(largest[l.name], g->minimum)) << "the table's figure is not what the programs need";
    std::printf("listed: %s needs %d (OpenGL 4.3 guarantees %d), %s\n", l.glName, l.needed, l.guaranteed, l.usedBy);
  }
}
