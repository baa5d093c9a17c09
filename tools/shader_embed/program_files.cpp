// The stage-file rules of data/shaders.
#include "tools/shader_embed/program_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "devkit/whole_file.h"
#include "tools/shader_embed/glsl_text.h"
#include "tools/shader_embed/interface_table.h"

namespace shader_files {

const SharedVertexText kSharedVertexTexts[3] = {
    {"shaderFullscreenA", "fullscreen_a.vert.glsl"},
    {"shaderFullscreenB", "fullscreen_b.vert.glsl"},
    {"shaderAttributeVertex", "attribute.vert.glsl"},
};

// The two particle sprite programs share their particle reading and
// projection, their quad building and their fragment's light.
const OwnStageProgram kOwnStagePrograms[3] = {
    {1, "particle_common.vert.glsl", "particle_common.geom.glsl", "particle_common.frag.glsl"},
    {3, "particle_common.vert.glsl", "particle_common.geom.glsl", "particle_common.frag.glsl"},
    {24, nullptr, nullptr, nullptr},
};
constexpr int kProgramCount = 28;

// The scene programs: the toolkit, the scene description, the hooks both
// scenes answer alike, the framework.
const ComposedProgram kComposedPrograms[2] = {
    {25, {"scene_toolkit.glsl", "scene_hall.glsl", "scene_shared.glsl", "scene_framework.glsl"}},
    {26, {"scene_toolkit.glsl", "scene_lattice.glsl", "scene_shared.glsl", "scene_framework.glsl"}},
};

namespace {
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

std::vector<std::string> programNames(const std::string& dir, std::string& error) {
  std::string text;
  if (!readWholeFile(dir + "/interfaces.txt", text)) {
    error = "cannot read " + dir + "/interfaces.txt";
    return {};
  }
  InterfaceTable table;
  if (!parseInterfaceTable(text, &table, &error)) return {};
  std::vector<std::string> names;
  for (const ProgramInterface& p : table.programs) names.push_back(p.name);
  return names;
}

std::vector<std::vector<std::string>> stageFiles(const std::vector<std::string>& names, int program,
                                                 const std::string& programName, std::string& error) {
  auto need = [&](const std::string& file) {
    if (!has(names, file) && error.empty()) error = "program " + std::to_string(program) + " needs " + file;
    return std::vector<std::string>{file};
  };
  // A shared part, when there is one, goes ahead of the program's own part.
  auto composed = [&](const char* common, const std::string& own) {
    std::vector<std::string> files;
    if (common) files = need(common);
    files.push_back(need(own)[0]);
    return files;
  };
  for (const OwnStageProgram& o : kOwnStagePrograms) {
    if (o.program != program) continue;
    return {composed(o.vertexCommon, programName + ".vert.glsl"), composed(o.geometryCommon, programName + ".geom.glsl"),
            composed(o.fragmentCommon, programName + ".frag.glsl")};
  }
  const char* vertex = program >= 0 && program < kProgramCount ? sharedVertexFile(program) : nullptr;
  if (!vertex) {
    error = "program " + std::to_string(program) + " is not in the stage rules";
    return {};
  }
  for (const ComposedProgram& c : kComposedPrograms) {
    if (c.program != program) continue;
    for (const char* part : c.parts) need(part);
    return {{vertex}, std::vector<std::string>(std::begin(c.parts), std::end(c.parts))};
  }
  return {{vertex}, need(programName + ".frag.glsl")};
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

std::vector<std::string> folderNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool programSourcesFromFolder(const std::string& dir, int program, std::vector<std::string>& sources,
                              std::vector<std::vector<std::string>>& files, std::string& error) {
  const std::vector<std::string> names = folderNames(dir);
  const std::vector<std::string> programs = programNames(dir, error);
  if (!error.empty()) return false;
  if (program < 0 || program >= static_cast<int>(programs.size())) {
    error = dir + "/interfaces.txt has no program " + std::to_string(program);
    return false;
  }
  files = stageFiles(names, program, programs[static_cast<size_t>(program)], error);
  if (!error.empty()) return false;
  sources.clear();
  for (size_t s = 0; s < files.size(); ++s) {
    std::vector<std::string> texts;
    for (const std::string& f : files[s]) {
      std::string text;
      if (!readWholeFile(dir + "/" + f, text)) {
        error = "cannot read " + dir + "/" + f;
        return false;
      }
      texts.push_back(text);
    }
    std::string source;
    if (!stageText(files[s], texts, source, error)) {
      error = dir + "/" + error;
      return false;
    }
    sources.push_back(source);
  }
  return true;
}

}  // namespace shader_files
