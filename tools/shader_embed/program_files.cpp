// The stage-file rules of data/shaders.
#include "tools/shader_embed/program_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "devkit/whole_file.h"
#include "tools/project_compiler/params_file.h"
#include "tools/shader_embed/glsl_text.h"

namespace shader_files {

// Works out from a folder's file names and an interface table entry which files form each shader
// stage, then joins their texts into one source per stage. programSourcesFromFolder runs the whole
// path: folderNames, readInterfaces, stageFiles, then stageText for each stage. The tables below
// are constant and the functions keep no state between calls. Failures travel as text in the
// caller's error string, which must be empty on entry because stageFiles keeps a message that is
// already there.
const SharedVertexText kSharedVertexTexts[3] = {
    {"A", "shaderFullscreenA", "fullscreen_a.vert.glsl"},
    {"B", "shaderFullscreenB", "fullscreen_b.vert.glsl"},
    {"attribute", "shaderAttributeVertex", "attribute.vert.glsl"},
};

// The two particle sprite programs share their particle reading and
// projection, their quad building and their fragment's light.
const SharedPartsProgram kSharedPartsPrograms[2] = {
    {"particle_sprites", "particle_common.vert.glsl", "particle_common.geom.glsl", "particle_common.frag.glsl"},
    {"particle_sprites_soft", "particle_common.vert.glsl", "particle_common.geom.glsl", "particle_common.frag.glsl"},
};

// The scene programs: the toolkit, the scene description, the hooks both
// scenes answer alike, the framework.
const ComposedProgram kComposedPrograms[2] = {
    {"scene_hall", {"scene_toolkit.glsl", "scene_hall.glsl", "scene_shared.glsl", "scene_framework.glsl"}},
    {"scene_lattice", {"scene_toolkit.glsl", "scene_lattice.glsl", "scene_shared.glsl", "scene_framework.glsl"}},
};

// A plain literal, so it has to be edited by hand if the file moves.
const char* const kRulesFile = "tools/shader_embed/program_files.cpp";

namespace {
bool has(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return true;
  return false;
}
}  // namespace

bool readInterfaces(const std::string& dir, InterfaceTable& table, std::string& error) {
  std::string text;
  if (!readWholeFile(dir + "/interfaces.txt", text)) {
    error = "cannot read " + dir + "/interfaces.txt";
    return false;
  }
  if (!parseInterfaceTable(text, &table, &error)) {
    error = dir + "/" + error;
    return false;
  }
  return true;
}

std::vector<std::string> programNames(const std::string& dir, std::string& error) {
  InterfaceTable table;
  if (!readInterfaces(dir, table, error)) return {};
  std::vector<std::string> names;
  for (const ProgramInterface& p : table.programs) names.push_back(p.name);
  return names;
}

std::vector<std::vector<std::string>> stageFiles(const std::vector<std::string>& names, const ProgramInterface& program,
                                                 std::string& error) {
  const std::string where = "interfaces.txt:" + std::to_string(program.line) + ": program " +
                            std::to_string(program.index) + " " + program.name;
  // A file the program's own row asks for.
  auto own = [&](const std::string& file) {
    // Only the first missing file is reported, but its name is returned all the same. The lists
    // therefore look complete on failure, and callers must test error rather than the result.
    if (!has(names, file) && error.empty()) error = where + " needs " + file;
    return file;
  };
  // A shared part named by the rules of this file.
  auto part = [&](const char* file) {
    // The message points at the rules file because the name comes from the tables above, not from
    // a row of interfaces.txt.
    if (!has(names, file) && error.empty())
      error = std::string(kRulesFile) + ": the stage rule of " + program.name + " names " + file +
              ", which the folder lacks";
    return std::string(file);
  };
  // The shared part goes first, so it is the one that must open with the #version line; with a
  // null common the own file takes that place.
  auto stage = [&](const char* common, const std::string& file) {
    std::vector<std::string> files;
    if (common) files.push_back(part(common));
    files.push_back(own(file));
    return files;
  };
  if (program.vertex == "own") {
    const SharedPartsProgram* rule = nullptr;
    for (const SharedPartsProgram& s : kSharedPartsPrograms)
      if (program.name == s.program) rule = &s;
    std::vector<std::vector<std::string>> stages;
    stages.push_back(stage(rule ? rule->vertexCommon : nullptr, program.name + ".vert.glsl"));
    // Without a geometry file or rule the program has two stages. A rule with a shared geometry
    // part forces the stage, so particle_sprites without its .geom.glsl gets an error instead of
    // silently losing the stage.
    if (has(names, program.name + ".geom.glsl") || (rule && rule->geometryCommon))
      stages.push_back(stage(rule ? rule->geometryCommon : nullptr, program.name + ".geom.glsl"));
    stages.push_back(stage(rule ? rule->fragmentCommon : nullptr, program.name + ".frag.glsl"));
    return stages;
  }
  const char* vertex = nullptr;
  for (const SharedVertexText& v : kSharedVertexTexts)
    if (program.vertex == v.variant) vertex = v.file;
  if (!vertex) {
    error = where + ": no shared vertex text for variant " + program.vertex + " (" + kRulesFile + ")";
    return {};
  }
  // Called only for its check that the file exists; the name itself goes into the returns below.
  part(vertex);
  for (const ComposedProgram& c : kComposedPrograms) {
    if (program.name != c.program) continue;
    std::vector<std::string> parts;
    for (const char* p : c.parts) parts.push_back(part(p));
    return {{vertex}, parts};
  }
  return {{vertex}, {own(program.name + ".frag.glsl")}};
}

bool stageText(const std::vector<std::string>& files, const std::vector<std::string>& texts, std::string& out,
               std::string& error) {
  // Also guards the access to texts[0] below.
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
    // An empty or shorter part is fine here, since compare clamps the length to the text.
    if (texts[i].compare(0, 8, "#version") == 0) {
      error = files[i] + " must not carry its own #version line";
      return false;
    }
    out += "\n#line 1 " + std::to_string(i) + "\n" + stripGlsl(texts[i]);
  }
  return true;
}

bool readBindingNames(const std::string& paramsPath, const InterfaceTable& interfaces, BindingNames& names,
                      std::string& error) {
  names = BindingNames{};
  for (const ProgramInterface& p : interfaces.programs) names.programs.push_back(p.name);
  std::string text;
  if (!readWholeFile(paramsPath, text)) {
    error = "cannot read " + paramsPath + " (the parameter names of bindings.txt)";
    return false;
  }
  project::Project params;
  if (!project::parseParams(text, paramsPath, params, error)) return false;
  // The last field is the number of initial values: a parameter with three of them gets 3.
  for (const project::Param& p : params.params)
    names.params.push_back({p.name, p.firstSlot, static_cast<int>(p.initialValues.size())});
  return true;
}

std::string paramsBeside(const std::string& shaderDir) { return shaderDir + "/../project/params.txt"; }

std::vector<std::string> folderNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error_code overload, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

bool programSourcesFromFolder(const std::string& dir, int program, std::vector<std::string>& sources,
                              std::vector<std::vector<std::string>>& files, std::string& error) {
  const std::vector<std::string> names = folderNames(dir);
  InterfaceTable table;
  if (!readInterfaces(dir, table, error)) return false;
  // The number is a position in the table; the entry's own index field is not consulted.
  if (program < 0 || program >= static_cast<int>(table.programs.size())) {
    error = dir + "/interfaces.txt has no program " + std::to_string(program);
    return false;
  }
  files = stageFiles(names, table.programs[static_cast<size_t>(program)], error);
  if (!error.empty()) {
    // 14 is the length of "interfaces.txt". Messages that begin with kRulesFile stay as they are,
    // since that path does not lie in dir.
    if (error.compare(0, 14, "interfaces.txt") == 0) error = dir + "/" + error;
    return false;
  }
  // Cleared only once the file lists are good. A later failure can leave the stages finished so
  // far in sources, so use it only on true.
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
