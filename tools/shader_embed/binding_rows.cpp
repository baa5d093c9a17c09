// Parser of the binding table text. The format is the table as a reviewer
// reads it: "<program>: L <- <parameter>, ..." or "<program>: (none)", where
// a program or parameter may also be given by number ("L <- a..b", "L <- a").
#include "tools/shader_embed/binding_rows.h"

#include <cctype>
#include <sstream>

namespace {

// Reads a non-negative integer at text[*at], skipping spaces before it.
bool readNumber(const std::string& text, size_t* at, int* value) {
  while (*at < text.size() && text[*at] == ' ') ++*at;
  // On failure only spaces have been passed, so the caller can try a name at the same place.
  if (*at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[*at]))) return false;
  long v = 0;
  while (*at < text.size() && std::isdigit(static_cast<unsigned char>(text[*at]))) {
    v = v * 10 + (text[*at] - '0');
    // Stopping above 1000000 keeps v far from overflow however many digits follow, and makes the
    // cast to int exact.
    if (v > 1000000) return false;
    ++*at;
  }
  *value = static_cast<int>(v);
  return true;
}

bool expect(const std::string& text, size_t* at, const char* token) {
  while (*at < text.size() && text[*at] == ' ') ++*at;
  const std::string t(token);
  // At the end of the text the comparison fails without reading past it. A token that does not
  // match is not consumed, so callers can probe for optional ones such as "..".
  if (text.compare(*at, t.size(), t) != 0) return false;
  *at += t.size();
  return true;
}

// A program or parameter name at text[*at] (letters, digits, '_' and '.').
bool readName(const std::string& text, size_t* at, std::string* name) {
  while (*at < text.size() && text[*at] == ' ') ++*at;
  const size_t start = *at;
  while (*at < text.size() &&
         (std::isalnum(static_cast<unsigned char>(text[*at])) || text[*at] == '_' || text[*at] == '.'))
    ++*at;
  *name = text.substr(start, *at - start);
  // A name may not start with a digit, which keeps it apart from a number; an empty name means
  // that no name stands here.
  return !name->empty() && !std::isdigit(static_cast<unsigned char>((*name)[0]));
}

// Reads one row whose comment and trailing blanks are already gone. It fails with *why filled in
// only when a name is unknown; for any other fault *why stays empty and the caller reports "cannot
// read". A true result does not yet mean that the row is the expected one: the caller must still
// compare *program.
bool parseRow(const std::string& line, const BindingNames* names, int expected, int* program,
              std::vector<BindingEntry>* row, std::string* why) {
  size_t at = 0;
  std::string name;
  if (readNumber(line, &at, program)) {
  } else if (readName(line, &at, &name)) {
    *program = -1;
    // Without a name list *program stays -1, so a row that gives its program by name fails just
    // like one with an unknown name.
    if (names)
      for (size_t p = 0; p < names->programs.size(); ++p)
        if (names->programs[p] == name) *program = static_cast<int>(p);
    if (*program < 0) {
      *why = "no program " + name + " in interfaces.txt";
      return false;
    }
  } else {
    return false;
  }
  if (!expect(line, &at, ":")) return false;
  if (*program != expected) return true;  // the caller names the order fault
  // A program without bindings has to say so: an empty list after the colon fails in the loop
  // below, which wants at least one binding.
  if (expect(line, &at, "(none)")) {
    while (at < line.size() && line[at] == ' ') ++at;
    return at == line.size();
  }
  for (;;) {
    BindingEntry b;
    int last = 0;
    if (!readNumber(line, &at, &b.location) || !expect(line, &at, "<-")) return false;
    if (readNumber(line, &at, &b.firstSlot)) {
      // A single number binds one slot. With a range both ends count: "4..6" gives 6 - 4 + 1 = 3
      // components.
      last = b.firstSlot;
      if (expect(line, &at, "..") && !readNumber(line, &at, &last)) return false;
      b.componentCount = last - b.firstSlot + 1;
    } else if (readName(line, &at, &name)) {
      const BindingNames::Param* found = nullptr;
      if (names)
        for (const BindingNames::Param& p : names->params)
          if (p.name == name) found = &p;
      if (!found) {
        *why = "no parameter " + name + " in params.txt";
        return false;
      }
      // A name stands for all slots of its parameter; a part of them can be bound only by numbers.
      b.firstSlot = found->firstSlot;
      b.componentCount = found->components;
    } else {
      return false;
    }
    // Also catches a range written backwards: "6..4" gives -1. resolveBoundUniforms indexes a
    // table of type names with this count and relies on 1 to 4.
    if (b.componentCount < 1 || b.componentCount > 4) return false;
    row->push_back(b);
    while (at < line.size() && line[at] == ' ') ++at;
    if (at == line.size()) return true;
    // After a comma the loop wants another binding, so a trailing comma is an error.
    if (!expect(line, &at, ",")) return false;
  }
}

}  // namespace

// Reads the rows one by one, the number of rows stored so far being the index the next row must
// have. On failure *rows keeps the rows read before the bad one, so callers should not use it
// then.
bool parseBindingRows(const std::string& text, BindingRows* rows, std::string* error, const BindingNames* names) {
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  rows->programs.clear();
  while (std::getline(in, line)) {
    ++lineNumber;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    // Skipped lines were counted above, so the messages still give the line of the file.
    if (line.empty()) continue;
    int program = -1;
    std::vector<BindingEntry> row;
    std::string why;
    if (!parseRow(line, names, static_cast<int>(rows->programs.size()), &program, &row, &why)) {
      *error = "bindings.txt:" + std::to_string(lineNumber) + ": " + (why.empty() ? "cannot read" : why) + ": \"" +
               line + "\"";
      return false;
    }
    // parseRow has stopped after the colon in this case, so the order is reported even when the
    // bindings of the row are faulty as well.
    if (program != static_cast<int>(rows->programs.size())) {
      const size_t wanted = rows->programs.size();
      const std::string wantedName =
          names && wanted < names->programs.size() ? " (" + names->programs[wanted] + ")" : std::string();
      *error = "bindings.txt:" + std::to_string(lineNumber) + ": expected the row of program " +
               std::to_string(wanted) + wantedName + ", found " + std::to_string(program);
      return false;
    }
    rows->programs.push_back(row);
  }
  return true;
}
