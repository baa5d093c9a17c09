// Building GL programs from texts outside the show's program table, for the
// tests and the tools. A stage that does not compile or a program that does
// not link leaves the driver's info log in *log (empty on success); the
// caller reports it its own way.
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
