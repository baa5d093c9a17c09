// Which files of data/shaders make each stage of each of the 28 programs,
// and how a stage's text is made from its files. Shared by the embed step
// and by the studio's hot reload, so both read the folder the same way.
#pragma once
#include <string>
#include <vector>

namespace shader_files {

// The shared vertex texts: the embedded symbol and the file.
struct SharedVertexText {
  const char* symbol;
  const char* file;
};
extern const SharedVertexText kSharedVertexTexts[3];

// Programs with their own vertex and geometry stages, and the shared part
// files composed ahead of their own vertex, geometry and fragment parts
// (none when null; the own part then carries the #version line instead).
struct OwnStageProgram {
  int program;
  const char* vertexCommon;
  const char* geometryCommon;
  const char* fragmentCommon;
};
extern const OwnStageProgram kOwnStagePrograms[3];

// The scene programs' fragment texts are composed of four parts.
struct ComposedProgram {
  int program;
  const char* parts[4];
};
extern const ComposedProgram kComposedPrograms[2];

// The program names of interfaces.txt in `dir`, in program order; empty
// with `error` when the table cannot be read.
std::vector<std::string> programNames(const std::string& dir, std::string& error);

// The files of each stage of program `program` (named `programName` in the
// interface table), in stage order (vertex, geometry if any, fragment), as
// the embed step reads them from a folder holding `names`. A missing file
// is an error.
std::vector<std::vector<std::string>> stageFiles(const std::vector<std::string>& names, int program,
                                                 const std::string& programName, std::string& error);

// The text of one stage from the texts of its files: the first must open
// with "#version 430"; later parts must not carry a #version line and are
// joined behind "#line 1 <part>" so that driver messages name the part
// (source string number) and its own line. Comments are stripped, line
// breaks kept.
bool stageText(const std::vector<std::string>& files, const std::vector<std::string>& texts, std::string& out,
               std::string& error);

// The file names of the folder `dir`, sorted.
std::vector<std::string> folderNames(const std::string& dir);

// The text of every stage of `program` as the files in `dir` make it now,
// with the files of each stage. False with `error` when a file is missing,
// cannot be read or breaks the folder's rules.
bool programSourcesFromFolder(const std::string& dir, int program, std::vector<std::string>& sources,
                              std::vector<std::vector<std::string>>& stageFiles, std::string& error);

}  // namespace shader_files
