// Compile and link with the driver's info logs; whole programs from texts or files.
#include "devkit/gl_program.h"

#include <utility>

#include "devkit/whole_file.h"

std::string readTextFile(const std::string& path) {
  std::string text;
  // The result can be dropped because a failed read leaves `text` untouched, that is, empty.
  readWholeFile(path, text);
  return text;
}

// Returns the shader object even when compiling fails; a log that is not empty is the sign of
// failure that buildGlProgram goes by.
GLuint compileGlStage(GLenum type, const char* source, std::string* log) {
  log->clear();
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[4096] = {};
    // Cuts a log at 4095 characters plus the terminator. A driver that gives no text still yields
    // a placeholder, as an empty log would count as success.
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    *log = text[0] ? text : "(no info log)";
  }
  return shader;
}

// Reports like compileGlStage: the program comes back either way, and only the log tells whether
// it linked.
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

GLuint buildGlProgram(const std::vector<GlStageText>& stages, std::string* error) {
  std::vector<GLuint> shaders;
  std::string log;
  // Stops at the first stage that fails, so the message covers that stage alone and nothing is
  // linked.
  for (const GlStageText& stage : stages) {
    shaders.push_back(compileGlStage(stage.type, stage.text.c_str(), &log));
    if (!log.empty()) {
      *error = stage.name + " does not compile:\n" + log;
      return 0;
    }
  }
  // The log is cleared at the start of the link, so what it holds afterwards comes from the link
  // only.
  const GLuint program = linkGlProgram(shaders, &log);
  if (!log.empty()) {
    *error = "the program does not link:\n" + log;
    return 0;
  }
  error->clear();
  return program;
}

GLuint buildGlProgramFromFiles(const std::string& folder, const std::vector<GlStageFile>& stages, std::string* error) {
  std::vector<GlStageText> texts;
  for (const GlStageFile& stage : stages) {
    const std::string path = folder + "/" + stage.file;
    std::string text = readTextFile(path);
    if (text.empty()) {
      *error = path + ": cannot be read";
      return 0;
    }
    // The file name without its folder becomes the stage name that opens a compile message.
    texts.push_back({stage.type, std::move(text), stage.file});
  }
  return buildGlProgram(texts, error);
}
