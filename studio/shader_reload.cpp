// Shader hot reload: which programs a file feeds, their texts from the
// folder, the checked rebuild and the driver's messages placed in files.
#include "studio/shader_reload.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "shaders/shader_program_table.h"
#include "tools/project_compiler/project_folder.h"
#include "tools/shader_embed/program_files.h"

// Turns one changed shader file into rebuilt programs. reloadShaderFile asks programsUsingFile
// which programs include the file, reads each one's stage texts from the folder and hands them to
// the engine's rebuild. The file lists gathered with the texts then let locateShaderErrors turn
// the source numbers in the driver's log into file names.
std::vector<int32_t> programsUsingFile(const std::string& dir, const std::string& file) {
  const std::vector<std::string> names = shader_files::folderNames(dir);
  std::string error;
  InterfaceTable table;
  shader_files::readInterfaces(dir, table, error);
  std::vector<int32_t> programs;
  for (int32_t p = 0; p < SHADER_PROGRAM_COUNT && p < static_cast<int32_t>(table.programs.size()); ++p) {
    for (const auto& stage : shader_files::stageFiles(names, table.programs[static_cast<size_t>(p)], error)) {
      if (std::find(stage.begin(), stage.end(), file) != stage.end()) {
        programs.push_back(p);
        // One match is enough: a program whose stages share the file is listed once.
        break;
      }
    }
  }
  return programs;
}

bool programSourcesFromFolder(const std::string& dir, int32_t program, std::vector<std::string>& sources,
                              std::vector<std::vector<std::string>>& stageFiles, std::string& error) {
  if (!shader_files::programSourcesFromFolder(dir, program, sources, stageFiles, error)) return false;
  // rebuild receives the stage texts as a bare pointer without a count, so their number has to
  // agree with the program table beforehand.
  if (static_cast<int32_t>(stageFiles.size()) != ShaderProgramTable::stageCounts[program]) {
    error = "program " + std::to_string(program) + ": the folder's stages do not match the program table";
    return false;
  }
  return true;
}

std::vector<std::string> locateShaderErrors(const std::string& dir, const std::string& log,
                                            const std::vector<std::vector<std::string>>& stageFiles) {
  std::vector<std::string> out;
  std::string fallback = "?";
  for (const auto& stage : stageFiles)
    if (!stage.empty()) {
      fallback = stage[0];
      break;
    }
  size_t stage = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    unsigned parsedStage = 0;
    // sscanf returns 1 once the number is read, whether or not the colon follows, hence the
    // separate check of the last character. Lines ahead of the first such header count as stage 0.
    if (std::sscanf(line.c_str(), "stage %u:", &parsedStage) == 1 && line.back() == ':') {
      stage = parsedStage;
      continue;
    }
    // Mesa: "<source string>:<line>(<column>): message".
    unsigned part = 0, number = 0, column = 0;
    int consumed = 0;
    const std::vector<std::string>* files = stage < stageFiles.size() ? &stageFiles[stage] : nullptr;
    // %n is not part of the returned count; consumed above 0 shows that the whole prefix matched.
    // For a stage made of a and b, "1:42(7): bad" has part 1 and consumed 9, and becomes
    // "dir/b:42: bad", without the column.
    if (std::sscanf(line.c_str(), "%u:%u(%u): %n", &part, &number, &column, &consumed) == 3 && consumed > 0) {
      std::string file = files && part < files->size() ? (*files)[part] : fallback;
      out.push_back(dir + "/" + file + ":" + std::to_string(number) + ": " + line.substr(static_cast<size_t>(consumed)));
    } else {
      std::string file = files && !files->empty() ? (*files)[0] : fallback;
      out.push_back(dir + "/" + file + ": " + line);
    }
  }
  return out;
}

ShaderReloadResult reloadShaderFile(const std::string& dir, const std::string& file) {
  ShaderReloadResult result;
  for (int32_t p : programsUsingFile(dir, file)) {
    std::vector<std::string> sources;
    std::vector<std::vector<std::string>> stageFiles;
    std::string error;
    // A program that fails is noted and the loop goes on, so each affected program ends in either
    // rebuilt or failed.
    if (!programSourcesFromFolder(dir, p, sources, stageFiles, error)) {
      result.failed.push_back(p);
      result.errors.push_back(error);
      continue;
    }
    std::vector<const char*> pointers;
    for (const std::string& s : sources) pointers.push_back(s.c_str());
    // Static, so the 16 KB stay off the stack, but every call shares the buffer: the messages are
    // copied out before the next program is rebuilt, and calls must not overlap.
    static char log[16384];
    if (shaderPrograms.rebuild(p, pointers.data(), log, sizeof log)) {
      result.rebuilt.push_back(p);
    } else {
      result.failed.push_back(p);
      for (std::string& e : locateShaderErrors(dir, log, stageFiles)) result.errors.push_back(std::move(e));
    }
  }
  return result;
}
