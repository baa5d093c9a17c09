// Program reflection for the shader tests.
#include "tests/shaders/gl_reflection.h"

#include <cstdio>

#include "seam/window.h"

namespace {

// Reads back what a linked GL program declares: its active uniforms, inputs and outputs, its
// initial uniform values and the text of its shaders. reflectProgram runs listInterface once per
// interface, and every GL query goes through the one pointer table that queries() fills. The GL
// context that owns the program must be current during these calls.
struct Queries {
  PFNGLGETPROGRAMINTERFACEIVPROC interfaceiv;
  PFNGLGETPROGRAMRESOURCEIVPROC resourceiv;
  PFNGLGETPROGRAMRESOURCENAMEPROC resourceName;
  PFNGLGETUNIFORMFVPROC uniformfv;
  PFNGLGETUNIFORMIVPROC uniformiv;
  PFNGLGETATTACHEDSHADERSPROC attached;
  PFNGLGETSHADERSOURCEPROC source;
};

const Queries& queries() {
  // Looked up once, on the first call. The entries follow the field order of Queries, and the
  // casts would let a wrong name string compile.
  static const Queries q = {
      reinterpret_cast<PFNGLGETPROGRAMINTERFACEIVPROC>(platformGetProcAddress("glGetProgramInterfaceiv")),
      reinterpret_cast<PFNGLGETPROGRAMRESOURCEIVPROC>(platformGetProcAddress("glGetProgramResourceiv")),
      reinterpret_cast<PFNGLGETPROGRAMRESOURCENAMEPROC>(platformGetProcAddress("glGetProgramResourceName")),
      reinterpret_cast<PFNGLGETUNIFORMFVPROC>(platformGetProcAddress("glGetUniformfv")),
      reinterpret_cast<PFNGLGETUNIFORMIVPROC>(platformGetProcAddress("glGetUniformiv")),
      reinterpret_cast<PFNGLGETATTACHEDSHADERSPROC>(platformGetProcAddress("glGetAttachedShaders")),
      reinterpret_cast<PFNGLGETSHADERSOURCEPROC>(platformGetProcAddress("glGetShaderSource")),
  };
  return q;
}

std::vector<ReflectedVariable> listInterface(GLuint program, GLenum interface, bool uniforms) {
  const Queries& q = queries();
  GLint count = 0;
  q.interfaceiv(program, interface, GL_ACTIVE_RESOURCES, &count);
  std::vector<ReflectedVariable> list;
  for (GLint i = 0; i < count; ++i) {
    // The order here fixes the indices into values below. GL_BLOCK_INDEX comes last because inputs
    // and outputs do not accept that property, so they ask for the first three only.
    const GLenum uniformProps[] = {GL_TYPE, GL_LOCATION, GL_ARRAY_SIZE, GL_BLOCK_INDEX};
    const GLenum varyingProps[] = {GL_TYPE, GL_LOCATION, GL_ARRAY_SIZE};
    GLint values[4] = {0, -1, 1, -1};
    q.resourceiv(program, interface, static_cast<GLuint>(i), uniforms ? 4 : 3, uniforms ? uniformProps : varyingProps,
                 4, nullptr, values);
    char name[256];
    q.resourceName(program, interface, static_cast<GLuint>(i), sizeof name, nullptr, name);
    ReflectedVariable v;
    v.name = name;
    v.type = static_cast<GLenum>(values[0]);
    v.location = values[1];
    v.arraySize = values[2];
    if (v.name.compare(0, 3, "gl_") == 0) continue;
    // A block index other than -1 marks a block member, which has no location of its own to query.
    if (uniforms && values[3] != -1) continue;
    if (uniforms && (isSamplerType(v.type) || isImageType(v.type))) {
      // Array elements sit at consecutive locations, and a sampler's integer value is its unit: 11
      // elements at location 10 are read from 10 to 20.
      for (int e = 0; e < v.arraySize; ++e) {
        GLint unit = -1;
        q.uniformiv(program, v.location + e, &unit);
        v.units.push_back(unit);
      }
    }
    list.push_back(v);
  }
  return list;
}

}  // namespace

bool isSamplerType(GLenum type) {
  // A sampler type not listed here is still reflected, but with empty units.
  return type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE || type == GL_SAMPLER_2D_ARRAY;
}

bool isImageType(GLenum type) { return type == GL_IMAGE_2D || type == GL_INT_IMAGE_2D; }

std::string glTypeName(GLenum type) {
  static const struct {
    GLenum type;
    const char* name;
  } kNames[] = {
      {GL_FLOAT, "float"},           {GL_INT, "int"},
      {GL_FLOAT_VEC2, "vec2"},       {GL_FLOAT_VEC3, "vec3"},
      {GL_FLOAT_VEC4, "vec4"},       {GL_INT_VEC4, "ivec4"},
      {GL_FLOAT_MAT4, "mat4"},       {GL_SAMPLER_2D, "sampler2D"},
      {GL_SAMPLER_CUBE, "samplerCube"}, {GL_SAMPLER_2D_ARRAY, "sampler2DArray"},
      {GL_IMAGE_2D, "image2D"},      {GL_INT_IMAGE_2D, "iimage2D"},
  };
  for (const auto& n : kNames)
    if (n.type == type) return n.name;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%x", type);
  return hex;
}

ReflectedProgram reflectProgram(GLuint program) {
  ReflectedProgram r;
  r.uniforms = listInterface(program, GL_UNIFORM, true);
  r.outputs = listInterface(program, GL_PROGRAM_OUTPUT, false);
  r.inputs = listInterface(program, GL_PROGRAM_INPUT, false);
  return r;
}

std::vector<float> uniformValue(GLuint program, int location, GLenum type, int count) {
  // Sixteen floats hold the largest type named above, a mat4; resize then cuts a vec3 to its three
  // components.
  std::vector<float> values(16, 0.0f);
  if (type == GL_INT) {
    GLint v[16] = {};
    queries().uniformiv(program, location, v);
    for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(v[i]);
  } else {
    queries().uniformfv(program, location, values.data());
  }
  values.resize(count);
  return values;
}

std::vector<GLuint> attachedShaders(GLuint program) {
  // Room for eight handles; count returns how many GL wrote, so the unset rest is not copied.
  GLuint shaders[8];
  GLsizei count = 0;
  queries().attached(program, 8, &count, shaders);
  return std::vector<GLuint>(shaders, shaders + count);
}

std::string shaderSource(GLuint shader) {
  // Static keeps the large buffer off the stack, but calls share it, so they must not overlap.
  // Text beyond 199999 characters is cut.
  static char text[200000];
  GLsizei length = 0;
  queries().source(shader, sizeof text, &length, text);
  return std::string(text, length);
}
