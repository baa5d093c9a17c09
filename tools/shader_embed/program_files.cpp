// The stage-file rules of data/shaders.
#include "tools/shader_embed/program_files.h"

#include <cstdio>

#include "tools/shader_embed/glsl_text.h"

namespace shader_files {

const SharedVertexText kSharedVertexTexts[3] = {
    {"shaderFullscreenA", "fullscreen_a.vert.glsl"},
    {"shaderFullscreenB", "fullscreen_b.vert.glsl"},
    {"shaderAttributeVertex", "attribute.vert.glsl"},
};

const OwnStageProgram kOwnStagePrograms[3] = {{1, false}, {3, false}, {24, true}};

const ComposedProgram kComposedPrograms[2] = {
    {25, {"scene_toolkit.glsl", "scene_hall.glsl", "scene_framework.glsl"}},
    {26, {"scene_toolkit.glsl", "scene_lattice.glsl", "scene_framework.glsl"}},
};

namespace {
std::string twoDigits(int n) {
  char s[8];
  std::snprintf(s, sizeof s, "%02d", n);
  return s;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}

// The shared vertex text of each program that has one (table order of the
// program table: A, B or the attribute text).
const char* sharedVertexFile(int program) {
  // Programs 0 to 27: A, own, B, own, A, attribute, 6 to 23 A, own, B, B, B.
  static const char kKinds[kProgramCount + 1] = "A-B-Ac" "AAAAAAAAAAAAAAAAAA" "-BBB";
  switch (kKinds[program]) {
    case 'A': return kSharedVertexTexts[0].file;
    case 'B': return kSharedVertexTexts[1].file;
    case 'c': return kSharedVertexTexts[2].file;
    default: return nullptr;
  }
}
}  // namespace

std::string programFile(const std::vector<std::string>& names, int program, const std::string& suffix,
                        std::string& error) {
  const std::string prefix = "p" + twoDigits(program) + "_";
  std::string found;
  for (const std::string& n : names) {
    if (n.size() <= prefix.size() + suffix.size()) continue;
    if (n.compare(0, prefix.size(), prefix) != 0) continue;
    if (n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    if (!found.empty()) error = "two texts for one stage: " + found + " and " + n;
    found = n;
  }
  return found;
}

std::vector<std::vector<std::string>> stageFiles(const std::vector<std::string>& names, int program,
                                                 std::string& error) {
  for (const OwnStageProgram& o : kOwnStagePrograms) {
    if (o.program != program) continue;
    std::vector<std::vector<std::string>> stages;
    for (const char* suffix : {".vert.glsl", ".geom.glsl", ".frag.glsl"}) {
      const std::string file = programFile(names, program, suffix, error);
      stages.push_back(file.empty() ? std::vector<std::string>{} : std::vector<std::string>{file});
    }
    // The three stages share uniforms and varyings: all real or all stand-ins.
    for (const auto& s : stages)
      if (s.empty()) return {{}, {}, {}};
    return stages;
  }
  std::vector<std::vector<std::string>> stages{{sharedVertexFile(program)}, {}};
  for (const ComposedProgram& c : kComposedPrograms) {
    if (c.program != program) continue;
    if (has(names, c.parts[0]) && has(names, c.parts[1]) && has(names, c.parts[2])) {
      stages[1] = {c.parts[0], c.parts[1], c.parts[2]};
    }
    return stages;
  }
  const std::string frag = programFile(names, program, ".frag.glsl", error);
  if (!frag.empty()) stages[1] = {frag};
  return stages;
}

bool stageText(const std::vector<std::string>& files, const std::vector<std::string>& texts, std::string& out,
               std::string& error) {
  if (files.empty() || files.size() != texts.size()) {
    error = "a stage needs its files' texts";
    return false;
  }
  if (!startsWithVersion430(texts[0])) {
    error = files[0] + " must begin with the line \"#version 430\"";
    return false;
  }
  out = stripGlsl(texts[0]);
  for (size_t i = 1; i < files.size(); ++i) {
    if (texts[i].compare(0, 8, "#version") == 0) {
      error = files[i] + " must not carry its own #version line";
      return false;
    }
    out += "\n#line 1 " + std::to_string(i) + "\n" + stripGlsl(texts[i]);
  }
  return true;
}

}  // namespace shader_files
