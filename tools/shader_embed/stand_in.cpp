// Stand-in texts generated from the interface table.
#include "tools/shader_embed/stand_in.h"

#include <cstdio>

namespace {

// Builds GLSL source for a program's stages from its parsed interface entry. Each text starts with
// header, then come the declarations and a minimal main. Names are made from a letter and the
// location or unit, such as u1000 or s0, which lets the fragment's main refer to what the loops
// above it declared.
std::string floatLiteral(float v) {
  char text[32];
  // Nine significant digits are enough to restore the same float value.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  std::string s(text);
  // Keeps whole numbers floating-point in GLSL: 1 prints as "1" and becomes "1.0", while "1e+10"
  // is left as it is.
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

// Call only when hasDefault is set. Identity is tested first because it has no components;
// otherwise the parser has matched their number to the type. A vec3 of 1, 0.5 and 0 gives
// "vec3(1.0, 0.5, 0.0)".
std::string defaultLiteral(const UniformEntry& u) {
  if (u.identity) return "mat4(1.0)";
  if (u.type == "int") return std::to_string(static_cast<int>(u.defaultValue[0]));
  if (u.type == "float") return floatLiteral(u.defaultValue[0]);
  std::string s = u.type + "(";
  for (size_t i = 0; i < u.defaultValue.size(); ++i) s += (i ? ", " : "") + floatLiteral(u.defaultValue[i]);
  return s + ")";
}

std::string header(const ProgramInterface& p, const char* stage) {
  return "#version 430\n// Stand-in " + std::string(stage) + " stage of program " + std::to_string(p.index) + " (" +
         p.name + "), generated from its interface entry until its own text exists.\n";
}

// Matches only the first unit of an array; its later units are not found.
const SamplerEntry* samplerAt(const ProgramInterface& p, int unit) {
  for (const SamplerEntry& s : p.samplers)
    if (s.unit == unit) return &s;
  return nullptr;
}

}  // namespace

std::string standInFragment(const ProgramInterface& p) {
  std::string t = header(p, "fragment");
  for (const UniformEntry& u : p.uniforms) {
    // The table leaves a "?" type open, but a declaration needs one, so float is used.
    const std::string type = u.type == "?" ? "float" : u.type;
    t += "layout(location = " + std::to_string(u.location) + ") uniform " + type + " u" + std::to_string(u.location);
    if (u.arraySize) t += "[" + std::to_string(u.arraySize) + "]";
    if (u.hasDefault) t += " = " + defaultLiteral(u);
    t += ";\n";
  }
  for (const SamplerEntry& s : p.samplers) {
    t += "layout(binding = " + std::to_string(s.unit) + ") uniform " + s.type + " s" + std::to_string(s.unit);
    if (s.arraySize) t += "[" + std::to_string(s.arraySize) + "]";
    t += ";\n";
  }
  for (const ImageEntry& im : p.images)
    t += "layout(binding = " + std::to_string(im.unit) + ", " + im.format + ") uniform " + im.type + " i" +
         std::to_string(im.unit) + ";\n";
  for (int o : p.outputs) t += "layout(location = " + std::to_string(o) + ") out vec4 o" + std::to_string(o) + ";\n";
  const SamplerEntry* s0 = samplerAt(p, 0);
  const UniformEntry* texel = findUniform(p, 1000);
  // Output 0 copies only if both names used in the lookup exist with fitting types. With u1000 at
  // (0.01, 0.01), the fragment at (0.5, 0.5) reads s0 at (0.005, 0.005).
  const bool copies = s0 && s0->type == "sampler2D" && s0->arraySize == 0 && texel && texel->type == "vec2";
  t += "void main() {\n";
  for (int o : p.outputs) {
    t += "  o" + std::to_string(o) + " = ";
    t += (o == 0 && copies) ? "texture(s0, gl_FragCoord.xy * u1000);\n" : "vec4(0.0);\n";
  }
  t += "}\n";
  return t;
}

std::string standInVertex(const ProgramInterface& p) {
  std::string t = header(p, "vertex");
  for (const InputEntry& in : p.inputs)
    t += "layout(location = " + std::to_string(in.location) + ") in " + in.type + " a" + std::to_string(in.location) +
         ";\n";
  // All vertices land on one point, so triangles have no area and cover no pixels.
  t += "void main() {\n  gl_Position = vec4(0.0, 0.0, 0.0, 1.0);\n}\n";
  return t;
}

// The input layout must match the primitive the program is drawn with, hence the flag. The empty
// main for points emits no vertices.
std::string standInGeometry(const ProgramInterface& p, bool trianglesIn) {
  std::string t = header(p, "geometry");
  if (trianglesIn) {
    t += "layout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n";
    t += "void main() {\n  for (int i = 0; i < 3; ++i) {\n    gl_Position = gl_in[i].gl_Position;\n    EmitVertex();\n  }\n"
         "  EndPrimitive();\n}\n";
  } else {
    t += "layout(points) in;\nlayout(triangle_strip, max_vertices = 4) out;\nvoid main() {}\n";
  }
  return t;
}
