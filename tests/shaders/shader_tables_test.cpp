// The program table's recipe and the binding table, checked against the
// figures the show is built on: 28 programs, 59 stages, 37 texts shared
// as laid out, and 365 bindings split 228/10/100/27 with every program's
// first index and count.
#include <gtest/gtest.h>

#include <set>

#include "gl/gl_entry_table.h"
#include "shaders/binding_table.h"
#include "shaders/shader_program_table.h"
#include "shaders/shader_texts.h"

namespace {

// Pins the static tables to literal figures, so a program or binding added there needs the
// matching edit here. Stages lie in one flat array in program order, and the start of a program is
// found by summing the counts before it: program 2 starts at 2 + 3 = 5. The bindings are flat too,
// but come with a stored first index and count per program. The tests only read the tables and
// link no shader.
int firstStage(int program) {
  int cursor = 0;
  for (int i = 0; i < program; ++i) cursor += ShaderProgramTable::stageCounts[i];
  return cursor;
}

}  // namespace

TEST(ProgramRecipe, StageCountsAddUpAndStagesRunVertexGeometryFragment) {
  // Programs 1, 3 and 24 have a geometry stage, so 25 * 2 + 3 * 3 = 59.
  const int expected[SHADER_PROGRAM_COUNT] = {2, 3, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                              2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2};
  int total = 0;
  for (int p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    EXPECT_EQ(ShaderProgramTable::stageCounts[p], expected[p]) << "program " << p;
    // total still counts only the stages of earlier programs here; adding n before this line would
    // point s at the next program.
    const ShaderStage* s = ShaderProgramTable::stages + total;
    const int n = ShaderProgramTable::stageCounts[p];
    EXPECT_EQ(s[0].type, static_cast<uint32_t>(GL_VERTEX_SHADER)) << "program " << p;
    if (n == 3) {
      EXPECT_EQ(s[1].type, static_cast<uint32_t>(GL_GEOMETRY_SHADER)) << "program " << p;
    }
    EXPECT_EQ(s[n - 1].type, static_cast<uint32_t>(GL_FRAGMENT_SHADER)) << "program " << p;
    total += n;
  }
  EXPECT_EQ(total, SHADER_STAGE_COUNT);
  EXPECT_EQ(SHADER_STAGE_COUNT, 59);
}

TEST(ProgramRecipe, ThirtySevenTextsSharedAsLaidOut) {
  // The set compares addresses, not characters, so a shared text must be the same array. The 37
  // are 28 fragment texts, the 3 vertex texts listed below, and a vertex and a geometry text for
  // each of programs 1, 3 and 24.
  std::set<const char*> distinct;
  for (const ShaderStage& s : ShaderProgramTable::stages) distinct.insert(s.source);
  EXPECT_EQ(distinct.size(), 37u);

  const struct {
    const char* text;
    std::set<int> programs;
  } shared[] = {
      {shaderFullscreenA, {0, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
      {shaderFullscreenB, {2, 25, 26, 27}},
      {shaderAttributeVertex, {5}},
  };
  for (const auto& text : shared) {
    // Comparing whole sets fails both on a lost user and on an unexpected one.
    std::set<int> users;
    for (int p = 0; p < SHADER_PROGRAM_COUNT; ++p)
      if (ShaderProgramTable::stages[firstStage(p)].source == text.text) users.insert(p);
    EXPECT_EQ(users, text.programs);
  }
  // Every fragment text belongs to one program only.
  std::set<const char*> fragments;
  for (int p = 0; p < SHADER_PROGRAM_COUNT; ++p)
    fragments.insert(ShaderProgramTable::stages[firstStage(p) + ShaderProgramTable::stageCounts[p] - 1].source);
  EXPECT_EQ(fragments.size(), 28u);
}

TEST(ProgramRecipe, EveryTextOpensWithVersion430) {
  // The 13 characters include the line break, so a profile word after 430 fails too.
  for (const ShaderStage& s : ShaderProgramTable::stages)
    EXPECT_EQ(std::string(s.source).substr(0, 13), "#version 430\n");
}

TEST(BindingTable, FirstIndexAndCountOfEveryProgram) {
  // Each first is the previous first plus its count, so an empty program shares its first with the
  // next one: 15 + 0 = 15.
  const struct {
    int first, count;
  } expected[SHADER_PROGRAM_COUNT] = {
      {0, 1},    {1, 14},   {15, 0},   {15, 14},  {29, 1},  {30, 9},   {39, 3},
      {42, 0},   {42, 0},   {42, 1},   {43, 1},   {44, 5},  {49, 14},  {63, 2},
      {65, 1},   {66, 47},  {113, 7},  {120, 2},  {122, 3}, {125, 7},  {132, 2},
      {134, 12}, {146, 2},  {148, 7},  {155, 19}, {174, 114}, {288, 75}, {363, 2},
  };
  for (int p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    EXPECT_EQ(bindingFirst[p], expected[p].first) << "program " << p;
    EXPECT_EQ(bindingCounts[p], expected[p].count) << "program " << p;
  }
  EXPECT_EQ(bindingTotal, 365);
}

TEST(BindingTable, ComponentSplitAndSlotRange) {
  int byCount[5] = {};
  for (int i = 0; i < bindingTotal; ++i) {
    // These two stop the test before an odd count could index outside byCount.
    ASSERT_GE(bindings[i].componentCount, 1);
    ASSERT_LE(bindings[i].componentCount, 4);
    ++byCount[bindings[i].componentCount];
    EXPECT_GE(bindings[i].firstSlot, 16);
    // The last slot read, inclusive: binding 287 gives 318 + 3 - 1 = 320, the upper limit.
    EXPECT_LE(bindings[i].firstSlot + bindings[i].componentCount - 1, 320);
  }
  EXPECT_EQ(byCount[1], 228);
  EXPECT_EQ(byCount[2], 10);
  EXPECT_EQ(byCount[3], 100);
  EXPECT_EQ(byCount[4], 27);
}

TEST(BindingTable, SpotChecksOfRows) {
  // The global vector of program environment_filter, the camera of program particle_sprites, the last
  // binding of the scene program scene_hall and the last of all.
  const struct {
    // index counts across the whole table: 287 is 174 + 114 - 1, the last row of program 25.
    int index, location, firstSlot, count;
  } rows[] = {
      {0, 999, 16, 4},    {1, 1, 20, 3},      {4, 10, 29, 1},     {12, 996, 38, 2},
      {287, 1012, 318, 3}, {363, 809, 81, 1}, {364, 999, 16, 4},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(bindings[r.index].location, r.location) << "binding " << r.index;
    EXPECT_EQ(bindings[r.index].firstSlot, r.firstSlot) << "binding " << r.index;
    EXPECT_EQ(bindings[r.index].componentCount, r.count) << "binding " << r.index;
  }
}
