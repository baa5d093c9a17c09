// Every program of the table, linked on Mesa, against the interface table
// (data/shaders/interfaces.txt): compile and link without errors; every
// active uniform sits at a catalogued location with its type, array size
// and default; samplers and images sit on their units with their types;
// outputs and vertex inputs are the catalogued ones; what a real text must
// read is active and what no text may read is not. Stand-in texts are held
// to everything except the "must read" rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "shaders/binding_table.h"
#include "shaders/shader_build_checks.h"
#include "shaders/shader_program_table.h"
#include "shaders/shader_texts.h"
#include "shaders/uniform_locations.h"
#include "tests/shaders/gl_reflection.h"
#include "devkit/gl_fixture.h"
#include "tools/shader_embed/interface_table.h"
#include "tools/shader_embed/program_files.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const InterfaceTable& interfaces() {
  static InterfaceTable table;
  static bool loaded = false;
  if (!loaded) {
    std::string error;
    BindingRows rows;
    BindingNames names;
    EXPECT_TRUE(parseInterfaceTable(readFile(SHADER_DATA_DIR "/interfaces.txt"), &table, &error)) << error;
    EXPECT_TRUE(shader_files::readBindingNames(shader_files::paramsBeside(SHADER_DATA_DIR), table, names, error))
        << error;
    EXPECT_TRUE(parseBindingRows(readFile(SHADER_DATA_DIR "/bindings.txt"), &rows, &error, &names)) << error;
    EXPECT_TRUE(resolveBoundUniforms(&table, rows, &error)) << error;
    loaded = true;
  }
  return table;
}

// Locations that render passes set on whichever program they run: a sampler
// or image that GL placed there would receive a float.
const std::set<int> kEngineLocations = {
    0, LOCATION_TEXEL_SIZE, LOCATION_PASS_VALUE, LOCATION_PASS_SCALE, LOCATION_FRAME_INDEX, LOCATION_NODE_INDEX};

// The catalogued uniform whose locations (one per array element) hold this
// one, or nullptr.
const UniformEntry* catalogueHolding(const ProgramInterface& iface, int location) {
  for (const UniformEntry& u : iface.uniforms)
    if (location >= u.location && location < u.location + std::max(u.arraySize, 1)) return &u;
  return nullptr;
}

int firstStage(int program) {
  int cursor = 0;
  for (int i = 0; i < program; ++i) cursor += ShaderProgramTable::stageCounts[i];
  return cursor;
}

class ProgramOnMesa : public GlTest, public ::testing::WithParamInterface<int> {
 protected:
  int index() const { return GetParam(); }

  // A fresh build of the program: the initial uniform values are still the
  // declared defaults.
  GLuint build() {
    ShaderProgramTable fresh;
    int cursor = firstStage(index());
    shaderBuildChecks = true;
    failuresBefore_ = shaderBuildFailures;
    fresh.build(index(), cursor);
    return fresh.programName(index());
  }
  int failuresBefore_ = 0;
};

std::string programLabel(const ::testing::TestParamInfo<int>& info) {
  char label[64];
  std::snprintf(label, sizeof label, "p%02d_%s", info.param, interfaces().programs[info.param].name.c_str());
  return label;
}

}  // namespace

TEST_P(ProgramOnMesa, CompilesAndLinks) {
  const GLuint program = build();
  EXPECT_EQ(shaderBuildFailures, failuresBefore_) << "the info log is printed above";
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  EXPECT_TRUE(linked);
}

TEST_P(ProgramOnMesa, MatchesItsInterface) {
  const ProgramInterface& iface = interfaces().programs[index()];
  const GLuint program = build();
  const ReflectedProgram r = reflectProgram(program);
  std::set<int> activeLocations, activeUnits;

  for (const ReflectedVariable& v : r.uniforms) {
    SCOPED_TRACE("uniform " + v.name);
    if (isSamplerType(v.type) || isImageType(v.type)) {
      // An array takes one location per element: each must be free, and
      // below the 1024 locations that OpenGL 4.3 guarantees.
      for (int e = 0; e < v.arraySize; ++e) {
        const int location = v.location + e;
        EXPECT_EQ(kEngineLocations.count(location), 0u)
            << "sits at location " << location << ", which the render passes set: give it a free location";
        EXPECT_EQ(catalogueHolding(iface, location), nullptr)
            << "sits at location " << location << ", a catalogued uniform location";
        EXPECT_LT(location, 1024) << "a driver with the guaranteed 1024 locations rejects it";
      }
      for (int e = 0; e < v.arraySize; ++e) {
        const int unit = v.units[e];
        activeUnits.insert(unit);
        bool found = false;
        if (isSamplerType(v.type)) {
          for (const SamplerEntry& s : iface.samplers) {
            const int n = std::max(s.arraySize, 1);
            if (unit >= s.unit && unit < s.unit + n) {
              found = true;
              EXPECT_EQ(glTypeName(v.type), s.type) << "unit " << unit;
              if (s.arraySize) {
                EXPECT_EQ(v.arraySize, s.arraySize);
              }
            }
          }
        } else {
          for (const ImageEntry& im : iface.images) {
            if (im.unit != unit) continue;
            found = true;
            EXPECT_EQ(glTypeName(v.type), im.type) << "image unit " << unit;
          }
        }
        EXPECT_TRUE(found) << "unit " << unit << " is not in the catalogue";
      }
      continue;
    }
    activeLocations.insert(v.location);
    const UniformEntry* u = findUniform(iface, v.location);
    if (!u) {
      ADD_FAILURE() << "location " << v.location << " (" << glTypeName(v.type) << ") is not in the catalogue";
      continue;
    }
    if (u->type != "?") {
      EXPECT_EQ(glTypeName(v.type), u->type) << "location " << v.location;
    }
    EXPECT_EQ(v.arraySize, std::max(u->arraySize, 1)) << "location " << v.location;
    EXPECT_NE(u->use, UseRule::Unread) << "location " << v.location << " must never be read";
    if (u->hasDefault && v.arraySize == 1) {
      std::vector<float> expected = u->defaultValue;
      if (u->identity) expected = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      const std::vector<float> actual = uniformValue(program, v.location, v.type, static_cast<int>(expected.size()));
      for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6f * std::max(1.0f, std::fabs(expected[i])))
            << "default of location " << v.location << " component " << i;
    }
  }

  for (const UniformEntry& u : iface.uniforms) {
    if (u.use == UseRule::Read) {
      EXPECT_EQ(activeLocations.count(u.location), 1u) << "location " << u.location << " must be read";
    }
  }
  for (const SamplerEntry& s : iface.samplers) {
    if (s.read) {
      EXPECT_EQ(activeUnits.count(s.unit), 1u) << "unit " << s.unit << " must be sampled";
    }
  }

  std::set<int> outputs, expectedOutputs(iface.outputs.begin(), iface.outputs.end());
  for (const ReflectedVariable& o : r.outputs) {
    EXPECT_EQ(o.type, static_cast<GLenum>(GL_FLOAT_VEC4)) << "output " << o.name;
    outputs.insert(o.location);
  }
  EXPECT_EQ(outputs, expectedOutputs);

  std::set<int> inputs;
  for (const ReflectedVariable& in : r.inputs) {
    inputs.insert(in.location);
    bool found = false;
    for (const InputEntry& e : iface.inputs) {
      if (e.location != in.location) continue;
      found = true;
      EXPECT_EQ(glTypeName(in.type), e.type) << in.name;
    }
    EXPECT_TRUE(found) << "vertex input " << in.name << " at " << in.location << " is not in the catalogue";
  }
  for (const InputEntry& e : iface.inputs) {
    EXPECT_EQ(inputs.count(e.location), 1u) << "input " << e.location;
  }
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, ProgramOnMesa, ::testing::Range(0, SHADER_PROGRAM_COUNT), programLabel);
