// Hot reload of the GLSL texts in data/shaders: a saved file rebuilds every
// program that is made from it. A program that does not compile or link
// keeps running in its old version, and the driver's messages are turned
// into "file:line: message" lines that name the readable file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ShaderReloadResult {
  std::vector<int32_t> rebuilt;  // programs now running the new texts
  std::vector<int32_t> failed;   // programs that kept their old version
  std::vector<std::string> errors;  // "path:line: message", one per driver message
};

// The programs whose stages are made from `file` (a file name in `dir`).
std::vector<int32_t> programsUsingFile(const std::string& dir, const std::string& file);

// The text of every stage of `program` as the files in `dir` make it now.
// False with `error` when a file is missing, cannot be read or breaks the
// folder's rules.
bool programSourcesFromFolder(const std::string& dir, int32_t program, std::vector<std::string>& sources,
                              std::vector<std::vector<std::string>>& stageFiles, std::string& error);

// Rebuilds every program that uses `file`.
ShaderReloadResult reloadShaderFile(const std::string& dir, const std::string& file);

// Driver messages of one program's rebuild log (stages marked "stage N:")
// as "path:line: message", with the source string number of each message
// naming the part of a composed stage. Lines without a position are kept
// under the first file of the program.
std::vector<std::string> locateShaderErrors(const std::string& dir, const std::string& log,
                                            const std::vector<std::vector<std::string>>& stageFiles);
