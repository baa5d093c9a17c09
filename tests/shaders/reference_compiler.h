// Running the Khronos reference front-end (glslangValidator) on stage texts
// and reading back what it reports: its messages, each stage's declared
// uniforms with their locations and bindings, the uniforms and fragment
// outputs it finds live, and from those the resource counts that a driver
// holds against its limits.
#pragma once
#include <string>
#include <vector>

// Path of the validator, found by the build ("" when it was not found).
const char* referenceCompilerPath();

struct CompilerRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

// Writes the texts to files named by their stage (type is the GL enum) and
// runs the validator on them with the given options and -l (one program).
CompilerRun runReferenceCompiler(const std::vector<std::pair<unsigned, std::string>>& stages,
                                 const std::string& options);

// The lines of an output that hold an error or a warning.
std::vector<std::string> compilerComplaints(const std::string& output);

// One stage's use of the resources that GL limits per stage.
struct StageResources {
  int highestLocation = -1;   // last location of any declared uniform (arrays span n)
  int textureUnits = 0;       // distinct units of live samplers
  int imageUnits = 0;         // distinct units of live images
  int outputs = 0;            // live fragment outputs
  int components = 0;         // scalar components of live non-opaque uniforms
  std::string problem;        // a declaration the counter cannot read, or ""
};

// Counts one stage text: runs the validator on it alone (its intermediate
// tree for the declarations, its reflection for what is live).
StageResources measureStage(unsigned type, const std::string& text);

// Reads a validator output of one stage run with "-i -q" (exposed for tests
// of the counter itself).
StageResources countResources(const std::string& output);
