// The parameter list: "<index> <first slot> <name> <components> <values...>".
// Index and first slot are redundant with the order and the component
// counts; they are written out for the reader of the file and checked here.
#include "tools/project_compiler/params_file.h"

#include "tools/project_compiler/source_lines.h"

namespace project {

// Reads the parameter list into the project and finds parameters by name. parseParams takes one
// line at a time and appends a parameter once its index, first slot, count, name and values have
// passed. findParam scans the list in order and gives -1 for an unknown name; parseParams uses it
// to refuse duplicates and the source parser to resolve track names, so the list must be read
// before the sources.
int Project::findParam(const std::string& name) const {
  for (const Param& param : params) {
    if (param.name == name) return param.index;
  }
  return -1;
}

bool parseParams(const std::string& text, const std::string& fileName, Project& out, std::string& error) {
  out.paramsFile = fileName;
  int nextSlot = 0;
  // Slots go on after the parameters already in out. With components 1 and 3 the first slots are 0
  // and 1, and the next parameter must state 4.
  for (const Param& param : out.params) nextSlot += static_cast<int>(param.initialValues.size());
  for (const SourceLine& line : splitLines(text)) {
    auto fail = [&](const std::string& message) {
      error = fileName + ":" + std::to_string(line.number) + ": " + message;
      return false;
    };
    const std::vector<std::string>& w = line.words;
    if (w.size() < 5) return fail("expected <index> <first slot> <name> <components> <initial values...>");
    Param param;
    int components = 0;
    if (!parseInt(w[0], param.index) || !parseInt(w[1], param.firstSlot) || !parseInt(w[3], components)) {
      return fail("index, first slot and component count must be whole numbers");
    }
    param.name = w[2];
    param.line = line.number;
    if (param.index != static_cast<int>(out.params.size())) {
      return fail("parameter '" + param.name + "' has index " + w[0] + ", expected " +
                  std::to_string(out.params.size()));
    }
    if (param.firstSlot != nextSlot) {
      return fail("parameter '" + param.name + "' has first slot " + w[1] + ", expected " + std::to_string(nextSlot));
    }
    if (components < 1) return fail("parameter '" + param.name + "' needs 1 or more components, not " + w[3]);
    if (components > 65535) {
      return fail("parameter '" + param.name + "': " + w[3] + " components are more than a 16-bit count holds");
    }
    // Four words stand before the values, so "2 4 tint 3 1 0 0" has seven words and the three
    // values it promises.
    if (static_cast<int>(w.size()) - 4 != components) {
      return fail("parameter '" + param.name + "' has " + std::to_string(components) + " components but " +
                  std::to_string(w.size() - 4) + " initial values");
    }
    if (out.findParam(param.name) >= 0) return fail("parameter '" + param.name + "' is defined twice");
    for (size_t i = 4; i < w.size(); ++i) {
      float value = 0.0f;
      if (!parseFloat(w[i], value)) return fail("initial value '" + w[i] + "' is not a number");
      param.initialValues.push_back(value);
      // Words and spans share their index, which keeps valueSpans in step with initialValues.
      param.valueSpans.push_back(line.spans[i]);
    }
    nextSlot += components;
    out.params.push_back(param);
  }
  if (out.params.size() > 65535) {
    error = fileName + ": more parameters than a 16-bit index can name";
    return false;
  }
  return true;
}

}  // namespace project
