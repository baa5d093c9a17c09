// Which files of data/shaders make each stage of each program, and how a
// stage's text is made from its files. The programs, their order and their
// vertex variants come from interfaces.txt; the rules here only add the
// shared parts that some programs compose ahead of (or between) their own.
// Shared by the embed step, the studio's hot reload and the load profiler,
// so all of them read the folder the same way.
#pragma once
#include <string>
#include <vector>

#include "tools/shader_embed/interface_table.h"

namespace shader_files {

// The shared vertex texts: the interface table's vertex variant, the
// embedded symbol and the file.
struct SharedVertexText {
  const char* variant;
  const char* symbol;
  const char* file;
};
extern const SharedVertexText kSharedVertexTexts[3];

// Programs with their own stages ("own" in interfaces.txt) whose vertex,
// geometry and fragment texts each begin with a shared part (none when
// null; the own part then carries the #version line instead).
struct SharedPartsProgram {
  const char* program;  // the interface table's name
  const char* vertexCommon;
  const char* geometryCommon;
  const char* fragmentCommon;
};
extern const SharedPartsProgram kSharedPartsPrograms[2];

// Programs whose fragment text is composed of parts (their vertex stage a
// shared vertex text).
struct ComposedProgram {
  const char* program;
  const char* parts[4];
};
extern const ComposedProgram kComposedPrograms[2];

// Where this file is, for errors that ask for an edit of its rules.
extern const char* const kRulesFile;

// The interface table of `dir`; false with `error` ("interfaces.txt:<line>:
// ...", the folder in front) when it cannot be read.
bool readInterfaces(const std::string& dir, InterfaceTable& table, std::string& error);

// The program names of interfaces.txt in `dir`, in program order; empty
// with `error` when the table cannot be read.
std::vector<std::string> programNames(const std::string& dir, std::string& error);

// The files of each stage of `program`, in stage order (vertex, geometry if
// any, fragment), as a folder holding `names` provides them: a shared vertex
// text by the program's variant, own stages `<name>.vert.glsl`, an optional
// `<name>.geom.glsl` and `<name>.frag.glsl`, a fragment stage
// `<name>.frag.glsl`, with the shared parts of the rules above. A missing
// file is an error naming interfaces.txt and the program's line (or this
// file, for a shared part of its rules).
std::vector<std::vector<std::string>> stageFiles(const std::vector<std::string>& names, const ProgramInterface& program,
                                                 std::string& error);

// The text of one stage from the texts of its files: the first must open
// with "#version 430"; later parts must not carry a #version line and are
// joined behind "#line 1 <part>" so that driver messages name the part
// (source string number) and its own line. Comments are stripped, line
// breaks kept.
bool stageText(const std::vector<std::string>& files, const std::vector<std::string>& texts, std::string& out,
               std::string& error);

// The names bindings.txt may use: the programs of `interfaces` and the
// parameters of the params.txt at `paramsPath`. False with `error` when
// params.txt cannot be read.
bool readBindingNames(const std::string& paramsPath, const InterfaceTable& interfaces, BindingNames& names,
                      std::string& error);

// The params.txt that goes with a data/shaders folder: data/project/params.txt.
std::string paramsBeside(const std::string& shaderDir);

// The file names of the folder `dir`, sorted.
std::vector<std::string> folderNames(const std::string& dir);

// The text of every stage of `program` as the files in `dir` make it now,
// with the files of each stage. False with `error` when a file is missing,
// cannot be read or breaks the folder's rules.
bool programSourcesFromFolder(const std::string& dir, int program, std::vector<std::string>& sources,
                              std::vector<std::vector<std::string>>& stageFiles, std::string& error);

}  // namespace shader_files
