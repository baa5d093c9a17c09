// Parser of the program interface table; see interface_table.h and the
// comment at the top of data/shaders/interfaces.txt for the line format.
#include "tools/shader_embed/interface_table.h"

#include <cstdlib>
#include <sstream>

namespace {

// Reads the table of what each shader program declares, and completes and queries it.
// parseInterfaceTable goes line by line: a program line opens an entry, and the items after it
// belong to that entry until the next program line. resolveBoundUniforms runs on the parsed table
// together with the binding rows and adds the uniforms that only the bindings mention.
// namedLocations gathers the names given to locations and refuses a name with two meanings.
// Failures return false with a message in *error.
std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool parseInt(const std::string& word, int* value) {
  if (word.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  // The whole word must be used up: "12x" stops at the x and fails. Base 10 is fixed, so "010" is
  // ten. A minus sign is accepted.
  if (*end != 0) return false;
  *value = static_cast<int>(v);
  return true;
}

// "vec2[8]" -> ("vec2", 8); "float" -> ("float", 0).
bool splitArray(const std::string& word, std::string* type, int* size) {
  const size_t open = word.find('[');
  if (open == std::string::npos) {
    *type = word;
    *size = 0;
    return true;
  }
  if (word.back() != ']') return false;
  *type = word.substr(0, open);
  // For "vec2[8]" the bracket is at 4 and the length is 7, so 7 - 4 - 2 = 1 character, the "8", is
  // read. "vec2[]" leaves an empty word and fails. A size of 0 is refused because 0 marks a type
  // that is no array.
  return parseInt(word.substr(open + 1, word.size() - open - 2), size) && *size > 0;
}

// Default after "=": a number, "(a, b, ...)" or "identity". The words after
// the value are left in *rest.
bool parseDefault(const std::string& text, UniformEntry* u, std::string* rest) {
  size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  std::string body;
  if (text[at] == '(') {
    const size_t close = text.find(')', at);
    if (close == std::string::npos) return false;
    body = text.substr(at + 1, close - at - 1);
    *rest = text.substr(close + 1);
  } else {
    // A value without parentheses ends at the first space, so several components need the
    // parentheses.
    const size_t end = text.find(' ', at);
    body = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    *rest = end == std::string::npos ? "" : text.substr(end);
  }
  u->hasDefault = true;
  if (body == "identity") {
    u->identity = true;
    // No numbers are stored for identity; users of the entry must look at the identity flag before
    // defaultValue.
    return u->type == "mat4";
  }
  std::istringstream in(body);
  std::string part;
  while (std::getline(in, part, ',')) {
    char* end = nullptr;
    const float v = std::strtof(part.c_str(), &end);
    while (*end == ' ') ++end;
    if (end == part.c_str() || *end != 0) return false;
    u->defaultValue.push_back(v);
  }
  // The count must fit the type exactly: a vec3 takes "(1, 2, 3)", and a single number is not
  // spread over its components.
  return static_cast<int>(u->defaultValue.size()) == componentsOfType(u->type);
}

bool parseUniform(const std::string& line, UniformEntry* u) {
  // "uniform <location> <type> [= default] [read|unread] [as <name>]"
  std::vector<std::string> words = splitWords(line);
  if (words.size() < 3 || !parseInt(words[1], &u->location)) return false;
  if (!splitArray(words[2], &u->type, &u->arraySize)) return false;
  if (u->type != "?" && componentsOfType(u->type) == 0) return false;
  // The rest is taken from the raw line rather than from the words, because a default such as "(1,
  // 2, 3)" has spaces inside and would be split.
  const size_t typeEnd = line.find(words[2]) + words[2].size();
  std::string rest = line.substr(typeEnd);
  const size_t eq = rest.find('=');
  if (eq != std::string::npos) {
    // Only blanks may stand between the type and the '=', so flags have to follow the default.
    if (rest.substr(0, eq).find_first_not_of(' ') != std::string::npos) return false;
    // parseDefault checks the number of values against one element of a known type, which neither
    // an array nor "?" can offer.
    if (u->arraySize != 0 || u->type == "?") return false;
    std::string after;
    if (!parseDefault(rest.substr(eq + 1), u, &after)) return false;
    rest = after;
  }
  std::vector<std::string> flags = splitWords(rest);
  // The name is taken off the end first, so that at most one flag may remain: "read as tint"
  // leaves "read". A uniform without a flag keeps the default of its use field.
  if (flags.size() >= 2 && flags[flags.size() - 2] == "as") {
    u->name = flags.back();
    flags.resize(flags.size() - 2);
  }
  if (flags.size() > 1) return false;
  if (flags.size() == 1) {
    if (flags[0] == "read") u->use = UseRule::Read;
    else if (flags[0] == "unread") u->use = UseRule::Unread;
    else return false;
  }
  return true;
}

bool isSamplerType(const std::string& t) {
  return t == "sampler2D" || t == "samplerCube" || t == "sampler2DArray";
}

}  // namespace

int componentsOfType(const std::string& type) {
  static const struct {
    const char* name;
    int components;
  } kTypes[] = {{"float", 1}, {"int", 1}, {"vec2", 2}, {"vec3", 3}, {"vec4", 4}, {"ivec4", 4}, {"mat4", 16}};
  for (const auto& t : kTypes)
    if (type == t.name) return t.components;
  // 0 is how callers recognise an unknown type; sampler types give 0 as well, so they cannot be
  // declared as uniforms or inputs.
  return 0;
}

// The result points into program.uniforms and is valid only until that list grows; null means that
// the location is not declared.
const UniformEntry* findUniform(const ProgramInterface& program, int location) {
  for (const UniformEntry& u : program.uniforms)
    if (u.location == location) return &u;
  return nullptr;
}

bool parseInterfaceTable(const std::string& text, InterfaceTable* table, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  table->programs.clear();
  table->shared.clear();
  // Captures line and lineNumber by reference, so it quotes the current line, already without its
  // comment. It returns false so that callers can write "return fail(...)".
  auto fail = [&](const std::string& why) {
    *error = "interfaces.txt:" + std::to_string(lineNumber) + ": " + why + ": \"" + line + "\"";
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    std::vector<std::string> words = splitWords(line);
    if (words.empty()) continue;
    const std::string& key = words[0];
    if (key == "program") {
      ProgramInterface p;
      if (words.size() != 4 || !parseInt(words[1], &p.index)) return fail("expected program <index> <name> <vertex>");
      // The index must equal the number of programs so far, which makes it the position in the
      // list too; resolveBoundUniforms uses it to pick the binding row.
      if (p.index != static_cast<int>(table->programs.size())) return fail("programs out of order");
      p.name = words[2];
      p.vertex = words[3];
      p.line = lineNumber;
      if (p.vertex != "A" && p.vertex != "B" && p.vertex != "attribute" && p.vertex != "own")
        return fail("unknown vertex variant");
      table->programs.push_back(p);
      continue;
    }
    if (key == "shared") {
      SharedLocation s;
      if (words.size() != 3 || !parseInt(words[1], &s.location)) return fail("expected shared <location> <name>");
      // Locations shared by the programs are kept in the table, not in a program, so one written
      // among the items of a program would look as if it belonged there.
      if (!table->programs.empty()) return fail("shared locations come before the first program");
      s.name = words[2];
      table->shared.push_back(s);
      continue;
    }
    if (table->programs.empty()) return fail("item before the first program");
    // The reference holds for this pass of the loop only: a later program line may move the
    // entries.
    ProgramInterface& p = table->programs.back();
    if (key == "uniform") {
      UniformEntry u;
      const size_t start = line.find("uniform");
      if (!parseUniform(line.substr(start), &u)) return fail("cannot read the uniform");
      // One entry per location keeps findUniform unambiguous.
      if (findUniform(p, u.location)) return fail("location declared twice");
      u.line = lineNumber;
      p.uniforms.push_back(u);
    } else if (key == "bound") {
      p.bound = true;
      for (size_t i = 1; i < words.size(); ++i) {
        int loc = 0;
        // The minus sign marks an exception and is cut off before the number is read: "bound -3
        // -7" takes all bindings of the program but those at locations 3 and 7.
        if (words[i][0] != '-' || !parseInt(words[i].substr(1), &loc)) return fail("expected -<location>");
        p.boundExcept.push_back(loc);
      }
    } else if (key == "sampler") {
      SamplerEntry s;
      if (words.size() < 3 || words.size() > 4 || !parseInt(words[1], &s.unit)) return fail("cannot read the sampler");
      // The array size is split off first, so "sampler2D[4]" is checked as "sampler2D" with a size
      // of 4.
      if (!splitArray(words[2], &s.type, &s.arraySize) || !isSamplerType(s.type)) return fail("unknown sampler type");
      if (words.size() == 4) {
        if (words[3] != "read") return fail("unknown sampler flag");
        s.read = true;
      }
      p.samplers.push_back(s);
    } else if (key == "image") {
      ImageEntry im;
      if (words.size() != 4 || !parseInt(words[1], &im.unit)) return fail("cannot read the image");
      im.type = words[2];
      im.format = words[3];
      if (im.type != "image2D" && im.type != "iimage2D") return fail("unknown image type");
      p.images.push_back(im);
    } else if (key == "output") {
      int loc = 0;
      if (words.size() != 2 || !parseInt(words[1], &loc)) return fail("cannot read the output");
      p.outputs.push_back(loc);
    } else if (key == "input") {
      InputEntry e;
      if (words.size() != 3 || !parseInt(words[1], &e.location) || componentsOfType(words[2]) == 0)
        return fail("cannot read the input");
      e.type = words[2];
      p.inputs.push_back(e);
    } else {
      return fail("unknown item");
    }
  }
  return true;
}

// Run it after parseInterfaceTable, with rows from parseBindingRows. Programs without a "bound"
// line are left alone. For the others each binding not excepted either confirms a declared uniform
// or adds one whose type follows from its component count. A failure may leave earlier programs
// already extended.
bool resolveBoundUniforms(InterfaceTable* table, const BindingRows& rows, std::string* error) {
  static const char* const kTypeByCount[] = {"", "float", "vec2", "vec3", "vec4"};
  // With equal counts, and indices that match positions, rows.programs[p.index] below is in range.
  if (table->programs.size() != rows.programs.size()) {
    *error = "the interface table and the binding table list different numbers of programs";
    return false;
  }
  for (ProgramInterface& p : table->programs) {
    if (!p.bound) continue;
    for (const BindingEntry& b : rows.programs[p.index]) {
      bool excepted = false;
      for (int e : p.boundExcept) excepted = excepted || e == b.location;
      if (excepted) continue;
      const std::string type = kTypeByCount[b.componentCount];
      const UniformEntry* known = findUniform(p, b.location);
      if (known) {
        // A declared uniform must have exactly the type of its binding: 3 components need "vec3".
        // One declared "?" or as an array does not match, so its location has to be excepted.
        if (known->type != type || known->arraySize != 0) {
          *error = "interfaces.txt:" + std::to_string(p.line) + ": program " + std::to_string(p.index) + " " + p.name +
                   " location " + std::to_string(b.location) + " is " + known->type + " but its binding has " +
                   std::to_string(b.componentCount) + " components";
          return false;
        }
        continue;
      }
      // Found by findUniform from now on, so a second binding of the same location in this row is
      // checked against this entry instead of adding another.
      UniformEntry u;
      u.location = b.location;
      u.type = type;
      u.fromBinding = true;
      p.uniforms.push_back(u);
    }
  }
  return true;
}

bool namedLocations(const InterfaceTable& table, std::vector<NamedLocation>* names, std::string* error) {
  names->clear();
  auto add = [&](const std::string& name, int location, int line) {
    for (const NamedLocation& n : *names) {
      // A name may come up in many programs as long as it means the same location, and is then
      // listed once. The reverse is not checked: two names may share a location.
      if (n.name != name) continue;
      if (n.location == location) return true;
      *error = "interfaces.txt:" + std::to_string(line) + ": the name " + name + " stands for location " +
               std::to_string(n.location) + " already, not " + std::to_string(location);
      return false;
    }
    names->push_back({name, location});
    return true;
  };
  for (const SharedLocation& s : table.shared)
    if (!add(s.name, s.location, 0)) return false;
  // Uniforms without a name are passed over, including those added from bindings, so this works
  // before or after resolveBoundUniforms.
  for (const ProgramInterface& p : table.programs)
    for (const UniformEntry& u : p.uniforms)
      if (!u.name.empty() && !add(u.name, u.location, u.line)) return false;
  return true;
}
