// Building GL programs from texts outside the show's program table, for the
// tests and the tools. A stage that does not compile or a program that does
// not link leaves the driver's info log in *log (empty on success), or a
// whole message in *error; the caller reports it its own way.
#pragma once
#include <string>
#include <vector>

#include "gl/gl_entry_table.h"

// The whole file, or "" when it cannot be read.
std::string readTextFile(const std::string& path);

// A new shader object of `type` compiled from `source`.
GLuint compileGlStage(GLenum type, const char* source, std::string* log);

// A new program of the given stages, linked.
GLuint linkGlProgram(const std::vector<GLuint>& stages, std::string* log);

// One stage of a program: its GL type, its text and the name messages give it.
struct GlStageText {
  GLenum type;
  std::string text;
  std::string name;
};

// A new program compiled and linked from `stages`; 0 with *error set
// ("<name> does not compile:" or "the program does not link:", then the
// driver's info log) when a stage or the link fails, "" on success.
GLuint buildGlProgram(const std::vector<GlStageText>& stages, std::string* error);

// One stage of a program read from a file.
struct GlStageFile {
  GLenum type;
  std::string file;
};

// The same from files in `folder`; a file that cannot be read (or is empty)
// gives 0 with "<folder>/<file>: cannot be read".
GLuint buildGlProgramFromFiles(const std::string& folder, const std::vector<GlStageFile>& stages, std::string* error);
