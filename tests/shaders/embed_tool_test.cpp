// The embed tool's readers and text preparation: the faults that would
// quietly change what the show runs (a binding row out of order, a slot
// range that is not 1 to 4 components, a comment that eats code, a text that
// loses its line numbers, a shared part that goes missing from a stage).
#include <gtest/gtest.h>

#include "tools/shader_embed/binding_rows.h"
#include "tools/shader_embed/glsl_text.h"
#include "tools/shader_embed/interface_table.h"
#include "tools/shader_embed/program_files.h"

TEST(EmbedBindingRows, ReadsRangesSinglesAndEmptyRows) {
  BindingRows rows;
  std::string error;
  ASSERT_TRUE(parseBindingRows("# comment\n0: 999 <- 16..19, 10 <- 29\n1: (none)\n2: 3 <- 5..6\n", &rows, &error))
      << error;
  ASSERT_EQ(rows.programs.size(), 3u);
  ASSERT_EQ(rows.programs[0].size(), 2u);
  EXPECT_EQ(rows.programs[0][0].location, 999);
  EXPECT_EQ(rows.programs[0][0].firstSlot, 16);
  EXPECT_EQ(rows.programs[0][0].componentCount, 4);
  EXPECT_EQ(rows.programs[0][1].componentCount, 1);
  EXPECT_TRUE(rows.programs[1].empty());
  EXPECT_EQ(rows.programs[2][0].componentCount, 2);
}

// Rows name their program and each binding's parameter; a name that the
// interface table or params.txt does not know fails with the line.
TEST(EmbedBindingRows, NamesStandForTheProgramAndTheParametersSlots) {
  BindingNames names;
  names.programs = {"copy", "glow"};
  names.params = {{"global.vector", 16, 4}, {"glow.gain", 49, 1}};
  BindingRows rows;
  std::string error;
  ASSERT_TRUE(parseBindingRows("copy: (none)\nglow: 999 <- global.vector, 200 <- glow.gain, 5 <- 7..8\n", &rows, &error,
                               &names))
      << error;
  ASSERT_EQ(rows.programs.size(), 2u);
  ASSERT_EQ(rows.programs[1].size(), 3u);
  EXPECT_EQ(rows.programs[1][0].firstSlot, 16);
  EXPECT_EQ(rows.programs[1][0].componentCount, 4);
  EXPECT_EQ(rows.programs[1][1].firstSlot, 49);
  EXPECT_EQ(rows.programs[1][1].componentCount, 1);
  EXPECT_EQ(rows.programs[1][2].componentCount, 2);
  const struct {
    const char* text;
    const char* error;
  } broken[] = {
      {"copy: (none)\nhaze: (none)\n", "bindings.txt:2: no program haze in interfaces.txt: \"haze: (none)\""},
      {"glow: (none)\n", "bindings.txt:1: expected the row of program 0 (copy), found 1"},
      {"copy: 3 <- glow.gian\n", "bindings.txt:1: no parameter glow.gian in params.txt: \"copy: 3 <- glow.gian\""},
  };
  for (const auto& b : broken) {
    EXPECT_FALSE(parseBindingRows(b.text, &rows, &error, &names)) << b.text;
    EXPECT_EQ(error, b.error);
  }
}

TEST(EmbedBindingRows, RejectsBrokenRows) {
  const char* broken[] = {
      "1: 999 <- 16..19\n",              // program 0 missing
      "0: 999 <- 16..20\n",              // five components
      "0: 999 <- 19..16\n",              // backwards range
      "0: 999 <- 16..19 10 <- 29\n",     // missing comma
      "0: 999 16..19\n",                 // missing arrow
      "0: 1 <- 2\n0: 1 <- 2\n",          // program repeated
  };
  for (const char* text : broken) {
    BindingRows rows;
    std::string error;
    EXPECT_FALSE(parseBindingRows(text, &rows, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

TEST(EmbedGlslText, StripsCommentsAndKeepsEveryLine) {
  const std::string text =
      "#version 430\n"
      "  // a line comment\n"
      "float a = 1.0; /* inline */ float b = 2.0;\n"
      "/* a block\n   over two lines */ float c = a / b; // tail\n"
      "\tint d = 4;\n";
  const std::string out = stripGlsl(text);
  EXPECT_EQ(out,
            "#version 430\n"
            "\n"
            "float a = 1.0;   float b = 2.0;\n"
            "\n"
            "float c = a / b;\n"
            "int d = 4;\n");
}

TEST(EmbedGlslText, LiteralRoundTripsQuotesAndBackslashes) {
  EXPECT_EQ(cxxStringLiteral("a\"b\\c\n"), "\"a\\\"b\\\\c\\n\"\n    \"\"");
  EXPECT_TRUE(startsWithVersion430("#version 430\r\nvoid main() {}"));
  EXPECT_FALSE(startsWithVersion430("#version 450\n"));
  EXPECT_FALSE(startsWithVersion430("// comment\n#version 430\n"));
}

TEST(EmbedInterfaceTable, BoundLocationsTakeTheirBindingsTypes) {
  BindingRows rows;
  std::string error;
  ASSERT_TRUE(parseBindingRows("0: 1 <- 20..22, 13 <- 52, 999 <- 16..19\n", &rows, &error));
  InterfaceTable table;
  ASSERT_TRUE(parseInterfaceTable("program 0 test A\n  bound -13\n  uniform 1 vec3 = (1, 1, 1) read\n"
                                  "  uniform 4 mat4 = identity\n  sampler 10 samplerCube[11]\n  output 0\n",
                                  &table, &error))
      << error;
  ASSERT_TRUE(resolveBoundUniforms(&table, rows, &error)) << error;
  const ProgramInterface& p = table.programs[0];
  ASSERT_NE(findUniform(p, 999), nullptr);
  EXPECT_EQ(findUniform(p, 999)->type, "vec4");
  EXPECT_EQ(findUniform(p, 13), nullptr);
  EXPECT_EQ(findUniform(p, 1)->use, UseRule::Read);
  EXPECT_EQ(findUniform(p, 1)->defaultValue, (std::vector<float>{1, 1, 1}));
  EXPECT_TRUE(findUniform(p, 4)->identity);
  EXPECT_EQ(p.samplers[0].arraySize, 11);

  // A declared type that disagrees with the binding's component count.
  InterfaceTable wrong;
  ASSERT_TRUE(parseInterfaceTable("program 0 test A\n  bound\n  uniform 1 float\n", &wrong, &error));
  EXPECT_FALSE(resolveBoundUniforms(&wrong, rows, &error));
}

TEST(EmbedInterfaceTable, RejectsBrokenEntries) {
  const char* broken[] = {
      "program 1 late A\n",                              // out of order
      "program 0 p C\n",                                 // unknown vertex variant
      "program 0 p A\n  uniform 3 vec3 = (1, 2)\n",      // too few components
      "program 0 p A\n  uniform 3 vec5\n",               // unknown type
      "program 0 p A\n  uniform 3 float\n  uniform 3 float\n",
      "program 0 p A\n  uniform 3 float sometimes\n",    // unknown flag
      "program 0 p A\n  sampler 0 sampler3D\n",
      "uniform 3 float\n",                               // before any program
  };
  for (const char* text : broken) {
    InterfaceTable table;
    std::string error;
    EXPECT_FALSE(parseInterfaceTable(text, &table, &error)) << text;
  }
}

// A program row of interfaces.txt as the stage rules see it.
ProgramInterface programRow(int index, const char* name, const char* vertex, int line) {
  ProgramInterface p;
  p.index = index;
  p.name = name;
  p.vertex = vertex;
  p.line = line;
  return p;
}

// The particle programs' vertex and geometry stages are a shared part
// followed by the program's own part; a folder without the shared part must
// fail, not build the own part alone, and say which rule names it.
TEST(EmbedStageFiles, SharedPartsGoAheadOfTheProgramsOwnParts) {
  std::vector<std::string> folder = {"particle_common.vert.glsl", "particle_common.geom.glsl",
                                     "particle_common.frag.glsl", "particle_sprites.vert.glsl",
                                     "particle_sprites.geom.glsl", "particle_sprites.frag.glsl"};
  const ProgramInterface sprites = programRow(1, "particle_sprites", "own", 62);
  std::string error;
  const auto stages = shader_files::stageFiles(folder, sprites, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(stages.size(), 3u);
  EXPECT_EQ(stages[0], (std::vector<std::string>{"particle_common.vert.glsl", "particle_sprites.vert.glsl"}));
  EXPECT_EQ(stages[1], (std::vector<std::string>{"particle_common.geom.glsl", "particle_sprites.geom.glsl"}));
  EXPECT_EQ(stages[2], (std::vector<std::string>{"particle_common.frag.glsl", "particle_sprites.frag.glsl"}));

  folder.erase(folder.begin() + 1);
  shader_files::stageFiles(folder, sprites, error);
  EXPECT_EQ(error,
            "tools/shader_embed/program_files.cpp: the stage rule of particle_sprites names "
            "particle_common.geom.glsl, which the folder lacks");
}

// A new program is its row in interfaces.txt and its files: the stages follow
// from the row's vertex variant (an own program has a geometry stage when its
// file exists), and a missing file names the row to look at.
TEST(EmbedStageFiles, StagesFollowTheRowAndAMissingFileNamesTheRow) {
  const std::vector<std::string> folder = {"fullscreen_a.vert.glsl", "attribute.vert.glsl", "glow.frag.glsl",
                                           "warp.vert.glsl",         "warp.frag.glsl",      "fold.vert.glsl",
                                           "fold.geom.glsl",         "fold.frag.glsl"};
  const struct {
    ProgramInterface row;
    std::vector<std::vector<std::string>> stages;
    const char* error;
  } cases[] = {
      {programRow(4, "glow", "A", 40), {{"fullscreen_a.vert.glsl"}, {"glow.frag.glsl"}}, ""},
      {programRow(5, "warp", "own", 50), {{"warp.vert.glsl"}, {"warp.frag.glsl"}}, ""},
      {programRow(6, "fold", "own", 60), {{"fold.vert.glsl"}, {"fold.geom.glsl"}, {"fold.frag.glsl"}}, ""},
      {programRow(7, "haze", "A", 70),
       {{"fullscreen_a.vert.glsl"}, {"haze.frag.glsl"}},
       "interfaces.txt:70: program 7 haze needs haze.frag.glsl"},
      {programRow(8, "glow", "B", 80),
       {{"fullscreen_b.vert.glsl"}, {"glow.frag.glsl"}},
       "tools/shader_embed/program_files.cpp: the stage rule of glow names fullscreen_b.vert.glsl, which the "
       "folder lacks"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(shader_files::stageFiles(folder, c.row, error), c.stages) << c.row.name;
    EXPECT_EQ(error, c.error) << c.row.name;
  }
}

TEST(EmbedStageText, LaterPartsFollowALineDirectiveAndCarryNoVersion) {
  const std::vector<std::string> files = {"common.glsl", "own.glsl"};
  std::string out, error;
  ASSERT_TRUE(shader_files::stageText(files, {"#version 430\nfloat f(); // hook\n", "float f() { return 1.0; }\n"},
                                      out, error))
      << error;
  EXPECT_EQ(out, "#version 430\nfloat f();\n\n#line 1 1\nfloat f() { return 1.0; }\n");

  EXPECT_FALSE(shader_files::stageText(files, {"#version 430\n", "#version 430\nvoid main() {}\n"}, out, error));
  EXPECT_EQ(error, "own.glsl must not carry its own #version line");
  EXPECT_FALSE(shader_files::stageText(files, {"void main() {}\n", "\n"}, out, error));
  EXPECT_EQ(error, "common.glsl must begin with the line \"#version 430\"");
}
