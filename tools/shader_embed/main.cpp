// shader_embed <data dir> <output dir>
//
// Build step that compiles the show's GLSL into the program: reads the
// readable stage texts, the binding table and the interface table from
// data/shaders and writes shader_texts.cpp (the 37 source texts under fixed
// symbol names, see shaders/shader_texts.h) and binding_table.cpp. Texts are
// stripped of comments and indentation with their line breaks kept. A
// program whose own text does not exist yet gets stand-ins built from its
// interface entry; the tool lists them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/shader_embed/binding_rows.h"
#include "tools/shader_embed/glsl_text.h"
#include "tools/shader_embed/interface_table.h"
#include "tools/shader_embed/stand_in.h"

namespace fs = std::filesystem;

namespace {

constexpr int kProgramCount = 28;

// The shared vertex texts, by fixed file name.
const struct {
  const char* symbol;
  const char* file;
} kSharedVertexTexts[] = {
    {"shaderFullscreenA", "fullscreen_a.vert.glsl"},
    {"shaderFullscreenB", "fullscreen_b.vert.glsl"},
    {"shaderAttributeVertex", "attribute.vert.glsl"},
};

// Programs with their own vertex and geometry stages, and whether their
// geometry stage takes triangles (otherwise points).
const struct {
  int program;
  bool trianglesIn;
} kOwnStagePrograms[] = {{1, false}, {3, false}, {24, true}};

// The scene programs' fragment texts are composed of three parts.
const struct {
  int program;
  const char* parts[3];
} kComposedPrograms[] = {
    {25, {"scene_toolkit.glsl", "scene_hall.glsl", "scene_framework.glsl"}},
    {26, {"scene_toolkit.glsl", "scene_lattice.glsl", "scene_framework.glsl"}},
};

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "shader_embed: %s\n", message.c_str());
  std::exit(1);
}

bool readText(const fs::path& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) fail("cannot write " + path.string());
}

std::string twoDigits(int n) {
  char s[8];
  std::snprintf(s, sizeof s, "%02d", n);
  return s;
}

class DataDir {
 public:
  explicit DataDir(const fs::path& dir) : dir_(dir) {
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file()) names_.push_back(entry.path().filename().string());
  }

  // The one file named p<NN>_<anything><suffix>, or "" when there is none.
  std::string programFile(int program, const std::string& suffix) const {
    const std::string prefix = "p" + twoDigits(program) + "_";
    std::string found;
    for (const std::string& n : names_) {
      if (n.size() <= prefix.size() + suffix.size()) continue;
      if (n.compare(0, prefix.size(), prefix) != 0) continue;
      if (n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
      if (!found.empty()) fail("two texts for one stage: " + found + " and " + n);
      found = n;
    }
    return found;
  }

  bool has(const std::string& name) const {
    for (const std::string& n : names_)
      if (n == name) return true;
    return false;
  }

  // The text of a stage file, checked to open with "#version 430".
  std::string versionedText(const std::string& name) const {
    std::string text = rawText(name);
    if (!startsWithVersion430(text)) fail(name + " must begin with the line \"#version 430\"");
    return stripGlsl(text);
  }

  std::string rawText(const std::string& name) const {
    std::string text;
    if (!readText(dir_ / name, &text)) fail("cannot read " + (dir_ / name).string());
    return text;
  }

 private:
  fs::path dir_;
  std::vector<std::string> names_;
};

struct EmbeddedText {
  std::string symbol;
  std::string text;
};

std::string composeSceneText(const DataDir& data, const char* const parts[3]) {
  std::string text = data.versionedText(parts[0]);
  for (int i = 1; i < 3; ++i) {
    const std::string part = data.rawText(parts[i]);
    if (part.compare(0, 8, "#version") == 0) fail(std::string(parts[i]) + " must not carry its own #version line");
    // Driver messages then name the part (source string i) and its own line.
    text += "\n#line 1 " + std::to_string(i) + "\n" + stripGlsl(part);
  }
  return text;
}

std::string bindingTableSource(const BindingRows& rows) {
  std::string counts, firsts, entries;
  int total = 0;
  for (size_t p = 0; p < rows.programs.size(); ++p) {
    counts += std::to_string(rows.programs[p].size()) + ", ";
    firsts += std::to_string(total) + ", ";
    entries += "    // program " + std::to_string(p) + "\n";
    for (const BindingEntry& b : rows.programs[p])
      entries += "    {" + std::to_string(b.location) + ", " + std::to_string(b.firstSlot) + ", " +
                 std::to_string(b.componentCount) + "},\n";
    total += static_cast<int>(rows.programs[p].size());
  }
  return "// Generated by tools/shader_embed from data/shaders/bindings.txt: do not edit.\n"
         "#include \"shaders/binding_table.h\"\n\n"
         "const int32_t bindingCounts[SHADER_PROGRAM_COUNT] = {" + counts + "};\n"
         "const int32_t bindingFirst[SHADER_PROGRAM_COUNT] = {" + firsts + "};\n"
         "const int32_t bindingTotal = " + std::to_string(total) + ";\n"
         "const ParamBinding bindings[] = {\n" + entries + "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: shader_embed <data dir> <output dir>");
  const DataDir data{fs::path(argv[1])};
  const fs::path outDir(argv[2]);
  fs::create_directories(outDir);

  std::string error;
  BindingRows rows;
  if (!parseBindingRows(data.rawText("bindings.txt"), &rows, &error)) fail(error);
  if (rows.programs.size() != kProgramCount) fail("bindings.txt must have a row for each of the 28 programs");
  InterfaceTable interfaces;
  if (!parseInterfaceTable(data.rawText("interfaces.txt"), &interfaces, &error)) fail(error);
  if (interfaces.programs.size() != kProgramCount) fail("interfaces.txt must describe each of the 28 programs");
  if (!resolveBoundUniforms(&interfaces, rows, &error)) fail(error);

  std::vector<EmbeddedText> texts;
  for (const auto& shared : kSharedVertexTexts) texts.push_back({shared.symbol, data.versionedText(shared.file)});

  std::vector<int> standIns;
  for (int p = 0; p < kProgramCount; ++p) {
    const ProgramInterface& iface = interfaces.programs[p];
    const std::string nn = twoDigits(p);
    bool own = false, triangles = false;
    for (const auto& o : kOwnStagePrograms)
      if (o.program == p) own = true, triangles = o.trianglesIn;
    const char* const* parts = nullptr;
    for (const auto& c : kComposedPrograms)
      if (c.program == p) parts = c.parts;

    if (own) {
      const std::string vert = data.programFile(p, ".vert.glsl");
      const std::string geom = data.programFile(p, ".geom.glsl");
      const std::string frag = data.programFile(p, ".frag.glsl");
      if (!vert.empty() && !geom.empty() && !frag.empty()) {
        texts.push_back({"shaderVertex" + nn, data.versionedText(vert)});
        texts.push_back({"shaderGeometry" + nn, data.versionedText(geom)});
        texts.push_back({"shaderFragment" + nn, data.versionedText(frag)});
      } else {
        // The three stages share uniforms and varyings: all real or all stand-ins.
        texts.push_back({"shaderVertex" + nn, standInVertex(iface)});
        texts.push_back({"shaderGeometry" + nn, standInGeometry(iface, triangles)});
        texts.push_back({"shaderFragment" + nn, standInFragment(iface)});
        standIns.push_back(p);
      }
      continue;
    }
    if (parts) {
      if (data.has(parts[0]) && data.has(parts[1]) && data.has(parts[2])) {
        texts.push_back({"shaderFragment" + nn, composeSceneText(data, parts)});
      } else {
        texts.push_back({"shaderFragment" + nn, standInFragment(iface)});
        standIns.push_back(p);
      }
      continue;
    }
    const std::string frag = data.programFile(p, ".frag.glsl");
    if (!frag.empty()) {
      texts.push_back({"shaderFragment" + nn, data.versionedText(frag)});
    } else {
      texts.push_back({"shaderFragment" + nn, standInFragment(iface)});
      standIns.push_back(p);
    }
  }

  uint32_t standInMask = 0;
  std::string listed;
  for (int p : standIns) {
    standInMask |= 1u << p;
    listed += (listed.empty() ? "" : ", ") + std::to_string(p);
  }
  std::string source =
      "// Generated by tools/shader_embed from data/shaders: do not edit.\n"
      "#include \"shaders/shader_texts.h\"\n\n";
  for (const EmbeddedText& t : texts) source += "const char " + t.symbol + "[] =\n    " + cxxStringLiteral(t.text) + ";\n\n";
  source += "const uint32_t shaderStandInPrograms = " + std::to_string(standInMask) + "u;\n";
  writeText(outDir / "shader_texts.cpp", source);
  writeText(outDir / "binding_table.cpp", bindingTableSource(rows));
  if (!standIns.empty()) std::printf("shader_embed: stand-in texts for programs %s\n", listed.c_str());
  return 0;
}
