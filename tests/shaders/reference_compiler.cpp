// glslangValidator as the tests use it: texts written to a scratch folder,
// one run per program or stage, and a reader of its tree dump ("-i": the
// "Linker Objects" list names every global with its layout and type) and
// its reflection ("-q": the uniforms and outputs the linked stage uses).
#include "tests/shaders/reference_compiler.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "gl/gl_entry_table.h"

namespace fs = std::filesystem;

// The code runs glslangValidator on stage texts and turns its printed output into resource counts.
// runReferenceCompiler writes the texts to a per-process folder, runs one shell command over them
// and returns the exit code with the merged output. countResources then reads that text twice: the
// tree dump gives each declared global's layout and type, the reflection says which names are
// live, and the two are joined by name. measureStage chains both steps for a single stage. What
// cannot be counted ends up in the problem text, so callers have to check it before they rely on
// the numbers.
const char* referenceCompilerPath() { return REFERENCE_COMPILER; }

namespace {

// The validator takes a file's stage from its extension, so these strings must keep its spelling.
const char* stageExtension(unsigned type) {
  switch (type) {
    case GL_VERTEX_SHADER: return "vert";
    case GL_GEOMETRY_SHADER: return "geom";
    case GL_FRAGMENT_SHADER: return "frag";
    default: return "unknown";
  }
}

// The process id keeps test processes that run at the same time out of each other's files. An
// existing folder is accepted, so every run may call this, even after an earlier one removed the
// folder.
fs::path scratchFolder() {
  const fs::path dir = fs::temp_directory_path() / ("luminal_glslang_" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

// Empty lines inside the text are kept, and reflectedNames needs them to find the end of a list.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// One declared global of the tree dump.
struct Declaration {
  std::string name;
  std::string storage;  // "uniform", "out", ...
  std::string type;     // glslang's spelling: "3-component vector of float", "11-element array of samplerCube"
  // -1 means that the layout did not give the value; 0 is a real location or binding.
  int location = -1;
  int binding = -1;
};

// atoi stops at the first character that is not a digit, so "location=3 binding=1" gives 3 for
// "location". A missing key gives -1.
int layoutValue(const std::string& layout, const std::string& key) {
  const size_t at = layout.find(key + "=");
  if (at == std::string::npos) return -1;
  return std::atoi(layout.c_str() + at + key.size() + 1);
}

// "0:?     'name' (layout( location=3 binding=1) uniform 2-element array of float)"
bool parseDeclaration(const std::string& line, Declaration* d) {
  const size_t open = line.find("'");
  if (!startsWith(line, "0:?") || open == std::string::npos) return false;
  const size_t close = line.find("'", open + 1);
  const size_t paren = line.find(" (", close);
  if (close == std::string::npos || paren == std::string::npos || line.back() != ')') return false;
  d->name = line.substr(open + 1, close - open - 1);
  // Skips the " (" in front and drops the closing parenthesis, which the check above made sure is
  // the last character.
  std::string rest = line.substr(paren + 2, line.size() - paren - 3);
  if (startsWith(rest, "layout(")) {
    const size_t end = rest.find(')');
    const std::string layout = rest.substr(0, end);
    d->location = layoutValue(layout, "location");
    d->binding = layoutValue(layout, "binding");
    rest = rest.substr(end + 1);
  }
  // Memory qualifiers (coherent, readonly, ...) come before the storage.
  for (const char* storage : {"uniform ", "out ", "in ", "buffer "}) {
    // The added space lets the word match at the very start of the text but not inside a longer
    // word. It also makes the match position in the padded text equal to the word's own position
    // in rest, which the substr below uses.
    const size_t at = (" " + rest).find(std::string(" ") + storage);
    if (at == std::string::npos) continue;
    d->storage = std::string(storage, std::string(storage).size() - 1);
    d->type = rest.substr(at + std::string(storage).size());
    return true;
  }
  // A global without one of these storage words is not reported as a declaration.
  return false;
}

// Matching by substring also covers the integer forms, such as isampler2D and iimage2D.
bool isOpaque(const std::string& type) {
  return type.find("sampler") != std::string::npos || type.find("image") != std::string::npos ||
         type.find("atomic_uint") != std::string::npos;
}

// Array size (1 for a non-array) and the element type.
int arraySize(const std::string& type, std::string* element) {
  // Works from the outermost array inwards: "2-element array of 3-element array of float" gives 2
  // * 3 = 6 and the element "float". The 18 below is the length of the searched phrase.
  const size_t of = type.find("-element array of ");
  if (of == std::string::npos) {
    *element = type;
    return 1;
  }
  std::string inner;
  const int outer = std::atoi(type.c_str());
  return outer * arraySize(type.substr(of + 18), element);
}

// Scalar components of a non-opaque element type, or -1 if unknown.
int components(const std::string& element) {
  // Doubles count as two components here and in the vector and matrix cases below.
  for (const char* scalar : {"float", "int", "uint", "bool", "double"})
    if (element == scalar) return element == "double" ? 2 : 1;
  if (element.find("-component vector of ") != std::string::npos) {
    const int n = std::atoi(element.c_str());
    return element.find("double") != std::string::npos ? 2 * n : n;
  }
  const size_t x = element.find("X");
  // "4X4 matrix of float" gives 4 from the start of the text and 4 from after the X, so 16.
  if (x != std::string::npos && element.find(" matrix of ") != std::string::npos) {
    const int n = std::atoi(element.c_str()) * std::atoi(element.c_str() + x + 1);
    return element.find("double") != std::string::npos ? 2 * n : n;
  }
  // Structures and other unlisted types end here, and countResources reports them as a problem
  // instead of counting them as zero.
  return -1;
}

// The names and sizes listed under one heading of the reflection dump.
std::map<std::string, int> reflectedNames(const std::vector<std::string>& lines, const std::string& heading) {
  std::map<std::string, int> names;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line == heading) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.empty()) break;
    std::string name = line.substr(0, line.find(':'));
    // The reflection may name an array by its first element, "levels[0]", while the tree says
    // "levels". Cutting the bracket lets the two be matched.
    const size_t bracket = name.find('[');
    if (bracket != std::string::npos) name = name.substr(0, bracket);
    const size_t size = line.find(", size ");
    names[name] = size == std::string::npos ? 1 : std::atoi(line.c_str() + size + 7);
  }
  return names;
}

}  // namespace

CompilerRun runReferenceCompiler(const std::vector<std::pair<unsigned, std::string>>& stages,
                                 const std::string& options) {
  // Numbers the runs of this process so that their file names differ. Within one run the extension
  // alone tells files apart, so a stage type may appear only once.
  static int runs = 0;
  const fs::path dir = scratchFolder();
  std::string command = std::string(referenceCompilerPath()) + " -l " + options;
  const std::string stem = "run" + std::to_string(runs++);
  for (const auto& [type, text] : stages) {
    const fs::path file = dir / (stem + "." + stageExtension(type));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // validator starts.
    std::ofstream(file, std::ios::binary) << text;
    command += " " + file.string();
  }
  CompilerRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  // The exit code is still -1 here, so a shell that could not be started does not look like
  // success.
  if (!pipe) return run;
  char buffer[4096];
  // Reads to the end before pclose, since a validator with a full pipe would wait for a reader.
  // The buffer has no terminator, hence the explicit length.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // With an error code, remove reports a failure there instead of throwing, so clean-up cannot
  // fail a test.
  std::error_code ignored;
  for (const auto& [type, text] : stages) fs::remove(dir / (stem + "." + stageExtension(type)), ignored);
  fs::remove(dir, ignored);  // the folder goes once it is empty
  return run;
}

std::vector<std::string> compilerComplaints(const std::string& output) {
  std::vector<std::string> found;
  for (const std::string& line : linesOf(output))
    if (line.find("ERROR") != std::string::npos || line.find("WARNING") != std::string::npos ||
        line.find("Error") != std::string::npos)
      found.push_back(line);
  return found;
}

StageResources countResources(const std::string& output) {
  const std::vector<std::string> lines = linesOf(output);
  StageResources r;
  // The first "Linker Objects" list is the stage's own declarations.
  std::vector<Declaration> declared;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line.find("Linker Objects") != std::string::npos) {
      // A second list would repeat globals already collected.
      if (inside) break;
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (!startsWith(line, "0:?")) break;
    Declaration d;
    if (parseDeclaration(line, &d)) declared.push_back(d);
  }
  const std::map<std::string, int> liveUniforms = reflectedNames(lines, "Uniform reflection:");
  std::set<int> textureUnits, imageUnits;
  for (const Declaration& d : declared) {
    if (d.storage != "uniform") continue;
    std::string element;
    const int size = arraySize(d.type, &element);
    // Comes before the liveness check on purpose: an unread uniform still counts for its location.
    // An array takes one location per element, even of matrices: mat4 palette[64] at 534 ends at
    // 534 + 63 = 597.
    if (d.location >= 0) r.highestLocation = std::max(r.highestLocation, d.location + size - 1);
    if (!liveUniforms.count(d.name)) continue;
    if (isOpaque(element)) {
      const bool image = element.find("image") != std::string::npos;
      if (d.binding < 0) r.problem = d.name + " has no explicit binding";
      // The sets hold unit numbers, so samplers sharing a unit count once. A three-element array
      // at binding 2 adds units 2, 3 and 4.
      for (int e = 0; e < size; ++e) (image ? imageUnits : textureUnits).insert(d.binding + e);
      continue;
    }
    const int n = components(element);
    if (n < 0) {
      r.problem = "cannot count the components of " + d.name + " (" + d.type + ")";
      continue;
    }
    r.components += n * size;
  }
  r.textureUnits = static_cast<int>(textureUnits.size());
  r.imageUnits = static_cast<int>(imageUnits.size());
  for (const auto& [name, size] : reflectedNames(lines, "Pipeline output reflection:")) r.outputs += size;
  // Without this, an empty or changed dump would pass as a stage that uses nothing.
  if (declared.empty()) r.problem = "no declarations found in the validator's tree";
  return r;
}

StageResources measureStage(unsigned type, const std::string& text) {
  const CompilerRun run = runReferenceCompiler({{type, text}}, "-i -q");
  StageResources r = countResources(run.output);
  // Replaces any problem found while counting, because the output of a failed run may be
  // incomplete.
  if (run.exitCode != 0) r.problem = "the validator failed on the stage alone";
  if (type != GL_FRAGMENT_SHADER) r.outputs = 0;  // a vertex or geometry stage's outputs are varyings
  return r;
}
