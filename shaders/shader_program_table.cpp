// The program table: the build recipe of the 28 programs and their build.
// Release builds make exactly the calls a build needs and check nothing;
// with shaderBuildChecks on, every stage's compile status and every
// program's link status is checked and a failure's info log printed.
#include "shaders/shader_program_table.h"

#include "gl/gl_entry_table.h"
#include "shaders/shader_build_checks.h"
#include "shaders/shader_texts.h"

ShaderProgramTable shaderPrograms;

const int32_t ShaderProgramTable::stageCounts[SHADER_PROGRAM_COUNT] = {
    2, 3, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 2, 2,
};

// Within a program: vertex, then geometry (if any), then fragment.
const ShaderStage ShaderProgramTable::stages[SHADER_STAGE_COUNT] = {
    // 0: environment filter
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment00},
    // 1: particle sprites
    {GL_VERTEX_SHADER, shaderVertex01},
    {GL_GEOMETRY_SHADER, shaderGeometry01},
    {GL_FRAGMENT_SHADER, shaderFragment01},
    // 2: lens ghosts
    {GL_VERTEX_SHADER, shaderFullscreenB},
    {GL_FRAGMENT_SHADER, shaderFragment02},
    // 3: particle sprites, second variant
    {GL_VERTEX_SHADER, shaderVertex03},
    {GL_GEOMETRY_SHADER, shaderGeometry03},
    {GL_FRAGMENT_SHADER, shaderFragment03},
    // 4: particle state seeding
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment04},
    // 5: particle state from a vertex stream
    {GL_VERTEX_SHADER, shaderAttributeVertex},
    {GL_FRAGMENT_SHADER, shaderFragment05},
    // 6: feedback glow
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment06},
    // 7: copy
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment07},
    // 8: text layer resample
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment08},
    // 9: separable Gaussian blur
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment09},
    // 10: guided upsampling
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment10},
    // 11: hexagonal bokeh, first pass
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment11},
    // 12: hexagonal bokeh, second pass, and layer overlay
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment12},
    // 13: spectral chromatic aberration
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment13},
    // 14: blur pyramid pass
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment14},
    // 15: final composite
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment15},
    // 16: camera motion blur
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment16},
    // 17: radial lens blur
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment17},
    // 18: reflection resolve
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment18},
    // 19: reflection pyramid build
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment19},
    // 20: firefly suppression
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment20},
    // 21: ambient occlusion
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment21},
    // 22: streaks
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment22},
    // 23: temporal accumulation
    {GL_VERTEX_SHADER, shaderFullscreenA},
    {GL_FRAGMENT_SHADER, shaderFragment23},
    // 24: mesh G-buffer
    {GL_VERTEX_SHADER, shaderVertex24},
    {GL_GEOMETRY_SHADER, shaderGeometry24},
    {GL_FRAGMENT_SHADER, shaderFragment24},
    // 25: raymarched scene (hall)
    {GL_VERTEX_SHADER, shaderFullscreenB},
    {GL_FRAGMENT_SHADER, shaderFragment25},
    // 26: raymarched scene (lattice)
    {GL_VERTEX_SHADER, shaderFullscreenB},
    {GL_FRAGMENT_SHADER, shaderFragment26},
    // 27: line blur
    {GL_VERTEX_SHADER, shaderFullscreenB},
    {GL_FRAGMENT_SHADER, shaderFragment27},
};

void ShaderProgramTable::build(int32_t index, int32_t& cursor) {
  const GLuint program = glCreateProgram();
  programNames[index] = program;
  const int32_t end = cursor + stageCounts[index];
  while (cursor < end) {
    const ShaderStage& stage = stages[cursor];
    const GLuint shader = glCreateShader(stage.type);
    glShaderSource(shader, 1, &stage.source, nullptr);
    glCompileShader(shader);
    if (shaderBuildChecks) checkShaderCompiled(shader, index, cursor);
    glAttachShader(program, shader);
    ++cursor;
  }
  glLinkProgram(program);
  if (shaderBuildChecks) checkProgramLinked(program, index);
  glUseProgram(program);
}

void ShaderProgramTable::use(int32_t index) const { glUseProgram(programNames[index]); }
