// Compile and link with the driver's info logs.
#include "devkit/gl_program.h"

#include <fstream>
#include <sstream>

std::string readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

GLuint compileGlStage(GLenum type, const char* source, std::string* log) {
  log->clear();
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[4096] = {};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    *log = text[0] ? text : "(no info log)";
  }
  return shader;
}

GLuint linkGlProgram(const std::vector<GLuint>& stages, std::string* log) {
  log->clear();
  GLuint program = glCreateProgram();
  for (GLuint s : stages) glAttachShader(program, s);
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[4096] = {};
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    *log = text[0] ? text : "(no info log)";
  }
  return program;
}
