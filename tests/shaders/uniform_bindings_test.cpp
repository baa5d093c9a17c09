// Uniform reflection and the parameter binding upload on real programs:
// location lists hold active locations only (an array once), hasUniform
// and the setters skip what a program lacks, and applyParamBindings makes
// exactly one call per binding, in table order, from the right slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine_context.h"
#include "devkit/gl_program.h"
#include "shaders/binding_table.h"
#include "shaders/program_ids.h"
#include "shaders/shader_program_table.h"
#include "shaders/uniform_bindings.h"
#include "tests/shaders/gl_reflection.h"
#include "devkit/gl_fixture.h"

namespace {

// Links small real programs, lends them to entries of the global program table and checks what
// reflection and upload do with them. A TableSlot has to be in place before recordUniforms, which
// is given only the table index; hasUniform and the setters are tested after that. Upload tests
// fill params.values with numbers that identify their slot, then record the calls through swapped
// entry points or read the uniforms back from GL. Table, lists and entry points are global, so the
// two helper classes put them back at scope end, also when an ASSERT leaves a test early.
GLuint linkFragment(const char* fragment) {
  static const char* vertex = "#version 430\nvoid main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }\n";
  std::string error;
  const GLuint program = buildGlProgram(
      {{GL_VERTEX_SHADER, vertex, "the vertex stage"}, {GL_FRAGMENT_SHADER, fragment, "the fragment stage"}}, &error);
  EXPECT_NE(program, 0u) << error;
  return program;
}

// Table slots lent to the test programs; any programs' slots would do.
constexpr int kListSlot = PROGRAM_COPY;
// Has to differ from kListSlot: one test lends both at once, and on a single index the second
// program would replace the first.
constexpr int kArraySlot = PROGRAM_TEXT_RESAMPLE;
constexpr int kSetterSlot = PROGRAM_GAUSSIAN_BLUR;

// Puts a test program into slot `index` of the table and restores the slot
// (and the location list) afterwards.
class TableSlot {
 public:
  // saved_ is read in the initialiser list, before the body overwrites the entry. index is not
  // checked against programNames, so pass a program id.
  TableSlot(int index, GLuint program) : index_(index), saved_(shaderPrograms.programNames[index]) {
    shaderPrograms.programNames[index] = program;
    auto& lists = EngineContext::instance().uniformLocations;
    // The list array may be shorter than index or hold null there; savedList_ then stays
    // default-constructed.
    if (index < lists.count && lists.items[index]) savedList_ = *lists.items[index];
  }
  ~TableSlot() {
    shaderPrograms.programNames[index_] = saved_;
    auto& lists = EngineContext::instance().uniformLocations;
    if (index_ < lists.count && lists.items[index_]) *lists.items[index_] = savedList_;
  }

 private:
  int index_;
  GLuint saved_;
  DynArray<int32_t> savedList_;
};

// Call recordUniforms first: the index and the list pointer are used unchecked.
std::vector<int32_t> listOf(int program) {
  const DynArray<int32_t>* list = EngineContext::instance().uniformLocations.items[program];
  return std::vector<int32_t>(list->items, list->items + list->count);
}

// The value i / 2 identifies its slot, so 56.5 can only come from slot 113. Halves are exact in
// float, which allows comparing for equality, and 400 values cover slot 320, the highest a binding
// may read.
void fillParamValues() {
  DynArray<float>& values = EngineContext::instance().params.values;
  values.reserve(400);
  values.count = 400;
  for (int i = 0; i < 400; ++i) values.items[i] = 0.5f * static_cast<float>(i);
}

// Keeps the pointer, not the floats, so a test can tell which slot was passed.
struct UniformCall {
  int components;
  GLint location;
  GLsizei count;
  const GLfloat* values;
};
// Global because a GL entry point is a plain function and cannot carry a recorder object.
std::vector<UniformCall> calls;
// The four entry points share one signature, so N is what tells which of them was called.
template <int N>
void APIENTRY recordCall(GLint location, GLsizei count, const GLfloat* values) {
  calls.push_back({N, location, count, values});
}

// Swaps glUniform1fv .. glUniform4fv for recorders while it lives.
class RecordUniformCalls {
 public:
  RecordUniformCalls() {
    for (int i = 0; i < 4; ++i) saved_[i] = glEntryPoints[kSlots[i]];
    glEntryPoints[kSlots[0]] = reinterpret_cast<void*>(&recordCall<1>);
    glEntryPoints[kSlots[1]] = reinterpret_cast<void*>(&recordCall<2>);
    glEntryPoints[kSlots[2]] = reinterpret_cast<void*>(&recordCall<3>);
    glEntryPoints[kSlots[3]] = reinterpret_cast<void*>(&recordCall<4>);
    calls.clear();
  }
  ~RecordUniformCalls() {
    for (int i = 0; i < 4; ++i) glEntryPoints[kSlots[i]] = saved_[i];
  }

 private:
  // Position i belongs to recordCall<i + 1>, as the constructor assigns them.
  static constexpr int kSlots[4] = {35, 37, 39, 41};  // glUniform1fv, 2fv, 3fv, 4fv
  void* saved_[4];
};

}  // namespace

using UniformBindings = GlTest;

TEST_F(UniformBindings, ListsHoldActiveLocationsAndArraysOnce) {
  const GLuint program = linkFragment(
      "#version 430\n"
      "layout(location = 0) uniform float onlyUsed;\n"
      "layout(location = 5) uniform float declaredNotUsed;\n"
      "layout(location = 0) out vec4 colour;\n"
      "void main() { colour = vec4(onlyUsed); }\n");
  // The index depends on gl_FragCoord, so the whole array stays in use, and & 7 keeps it within
  // 0..7.
  const GLuint arrays = linkFragment(
      "#version 430\n"
      "layout(location = 900) uniform vec2 offsets[8];\n"
      "layout(location = 1000) uniform vec2 texel;\n"
      "layout(location = 0) out vec4 colour;\n"
      "void main() { colour = vec4(offsets[int(gl_FragCoord.x) & 7] + texel, 0.0, 1.0); }\n");
  TableSlot slotA(kListSlot, program);
  TableSlot slotB(kArraySlot, arrays);
  recordUniforms(kListSlot);
  recordUniforms(kArraySlot);
  EXPECT_EQ(listOf(kListSlot), std::vector<int32_t>{0});
  EXPECT_TRUE(hasUniform(kListSlot, 0));
  EXPECT_FALSE(hasUniform(kListSlot, 5));
  // GL promises no order for active uniforms.
  std::vector<int32_t> second = listOf(kArraySlot);
  std::sort(second.begin(), second.end());
  EXPECT_EQ(second, (std::vector<int32_t>{900, 1000}));
  // Element 1 has location 901 in GL, yet the list holds only the array's first.
  EXPECT_FALSE(hasUniform(kArraySlot, 901));
  // A program index that has no list.
  EXPECT_FALSE(hasUniform(5000, 0));
  EXPECT_FALSE(hasUniform(-1, 0));
}

TEST_F(UniformBindings, SettersActOnlyWhereTheLocationIsActive) {
  const GLuint program = linkFragment(
      "#version 430\n"
      "layout(location = 3) uniform float amount;\n"
      "layout(location = 11) uniform vec2 pair;\n"
      "layout(location = 12) uniform vec3 triple[2];\n"
      "layout(location = 0) out vec4 colour;\n"
      "void main() { colour = vec4(amount + pair.x + triple[1].z); }\n");
  TableSlot slot(kSetterSlot, program);
  recordUniforms(kSetterSlot);
  // With no program current, the query below shows whether the skipped setter bound one.
  glUseProgram(0);

  setFloatIfPresent(kSetterSlot, 4, 1.0f);  // absent: the program does not become current
  GLint current = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);

  const float pair[2] = {1.5f, 2.5f};
  const float triples[6] = {1, 2, 3, 4, 5, 6};
  setFloatIfPresent(kSetterSlot, 3, 0.75f);
  setVec2IfPresent(kSetterSlot, 11, 1, pair);
  // The count is in vectors: 1, 2, 3 go to location 12 and 4, 5, 6 to location 13, the one read
  // back below.
  setVec3IfPresent(kSetterSlot, 12, 2, triples);
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(static_cast<GLuint>(current), program);
  EXPECT_EQ(uniformValue(program, 3, GL_FLOAT, 1), std::vector<float>{0.75f});
  EXPECT_EQ(uniformValue(program, 11, GL_FLOAT_VEC2, 2), (std::vector<float>{1.5f, 2.5f}));
  EXPECT_EQ(uniformValue(program, 13, GL_FLOAT_VEC3, 3), (std::vector<float>{4, 5, 6}));
}

TEST_F(UniformBindings, EveryProgramMakesOneCallPerBindingInTableOrder) {
  fillParamValues();
  // Taken after the fill, as reserve may move the items.
  const float* values = EngineContext::instance().params.values.items;
  for (int p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    // One recorder per pass: calls starts empty, and the real entry points are back before the
    // next recorder saves them.
    RecordUniformCalls recorder;
    applyParamBindings(p);
    ASSERT_EQ(static_cast<int>(calls.size()), bindingCounts[p]) << "program " << p;
    for (int i = 0; i < bindingCounts[p]; ++i) {
      const ParamBinding& b = bindings[bindingFirst[p] + i];
      EXPECT_EQ(calls[i].components, b.componentCount) << "program " << p << " binding " << i;
      EXPECT_EQ(calls[i].location, b.location) << "program " << p << " binding " << i;
      EXPECT_EQ(calls[i].count, 1);
      // Compares addresses: the upload has to pass params.values itself, not a copy.
      EXPECT_EQ(calls[i].values, values + b.firstSlot) << "program " << p << " binding " << i;
    }
  }
  // Program environment_filter: exactly glUniform4fv(999, 1, slot 16).
  RecordUniformCalls recorder;
  applyParamBindings(PROGRAM_ENVIRONMENT_FILTER);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].components, 4);
  EXPECT_EQ(calls[0].location, 999);
  EXPECT_EQ(calls[0].values, values + 16);
}

TEST_F(UniformBindings, ProgramsWithoutBindingsCallNothingAtAll) {
  void* saved[GL_ENTRY_COUNT];
  for (int i = 0; i < GL_ENTRY_COUNT; ++i) saved[i] = glEntryPoints[i];
  for (int i = 0; i < GL_ENTRY_COUNT; ++i) glEntryPoints[i] = nullptr;  // any call would crash
  for (int p : {PROGRAM_LENS_GHOSTS, PROGRAM_COPY, PROGRAM_TEXT_RESAMPLE}) applyParamBindings(p);
  // Has to come before anything else uses GL, as the table is shared with later tests.
  for (int i = 0; i < GL_ENTRY_COUNT; ++i) glEntryPoints[i] = saved[i];
  SUCCEED();
}

TEST_F(UniformBindings, ThreeComponentBindingReadsItsFollowingSlots) {
  // Program motion_blur's bindings on a program of the same interface.
  const GLuint program = linkFragment(
      "#version 430\n"
      "layout(location = 1) uniform vec3 position;\n"
      "layout(location = 2) uniform vec3 direction;\n"
      "layout(location = 3) uniform vec3 up;\n"
      "layout(location = 10) uniform float fov;\n"
      "layout(location = 20) uniform float amount;\n"
      "layout(location = 991) uniform float view;\n"
      "layout(location = 999) uniform vec4 global;\n"
      "layout(location = 0) out vec4 colour;\n"
      "void main() { colour = vec4(position + direction + up, fov + amount + view) + global; }\n");
  fillParamValues();
  // PROGRAM_MOTION_BLUR only selects the rows; the test program is not in the table, so it has to
  // be current for the glUniform calls to reach it.
  glUseProgram(program);
  applyParamBindings(PROGRAM_MOTION_BLUR);
  // Slot 20 holds 0.5 * 20 = 10, and the two slots after it fill y and z.
  EXPECT_EQ(uniformValue(program, 1, GL_FLOAT_VEC3, 3), (std::vector<float>{10.0f, 10.5f, 11.0f}));  // slots 20..22
  EXPECT_EQ(uniformValue(program, 3, GL_FLOAT_VEC3, 3), (std::vector<float>{13.0f, 13.5f, 14.0f}));  // slots 26..28
  EXPECT_EQ(uniformValue(program, 20, GL_FLOAT, 1), std::vector<float>{56.5f});                     // slot 113
  EXPECT_EQ(uniformValue(program, 999, GL_FLOAT_VEC4, 4), (std::vector<float>{8.0f, 8.5f, 9.0f, 9.5f}));
}
