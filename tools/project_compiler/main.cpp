// The project compiler, run by the build:
//   project_compiler project <out.cpp> <project dir>
//     reads <dir>/params.txt and then every other <dir>/*.txt in name order,
//     checks the project, writes the word and float streams and prints the
//     project's figures (with --clips also one line per clip);
//   project_compiler images <out.cpp> <png...>
//     writes the image table and blob of one image array.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "devkit/file_output.h"
#include "tools/project_compiler/cpp_writer.h"
#include "tools/project_compiler/encoder.h"
#include "tools/project_compiler/png_table.h"
#include "tools/project_compiler/project_folder.h"

namespace {

// Written only when different, so an unchanged project rebuilds nothing;
// written whole or not at all, so a failed run never leaves a truncated
// source that the next build takes as up to date.
bool writeFile(const std::string& path, const std::string& text, std::string& error) {
  // Only a file is compared: a device such as /dev/full or /dev/zero never ends.
  std::error_code ignored;
  std::string old;
  if (std::filesystem::is_regular_file(path, ignored) && project::readWholeFile(path, old) && old == text) return true;
  return writeFileReplacing(path, text, error);
}

int fail(const std::string& message) {
  std::cerr << "project_compiler: " << message << "\n";
  return 1;
}

// One line per clip: where the tracks, keys and values go.
void listClips(const project::Project& project) {
  for (const project::Clip& clip : project.clips) {
    size_t keys = 0, values = 0;
    for (const project::Track& track : clip.tracks) {
      keys += track.keys.size();
      values += track.keys.size() * project.params[static_cast<size_t>(track.param)].initialValues.size();
    }
    std::printf("%-26s %7.2f %7.2f  interpolation %d  blend %d  tracks %3zu  keys %4zu  values %4zu\n",
                clip.name.c_str(), static_cast<double>(clip.start), static_cast<double>(clip.end), clip.interpolation,
                clip.blendMode, clip.tracks.size(), keys, values);
  }
}

int compileProject(const std::string& outPath, const std::string& dir, bool list) {
  project::Project project;
  project::Blocks blocks;
  std::string error;
  if (!project::compileProjectFolder(dir, project, blocks, error)) return fail(error);
  if (!writeFile(outPath, project::projectSource(blocks), error)) return fail(error);
  if (list) listClips(project);
  std::cout << project::describeFigures(project::countFigures(project, blocks));
  return 0;
}

int compileImages(const std::string& outPath, const std::vector<std::string>& pngs) {
  std::vector<std::vector<uint8_t>> files;
  for (const std::string& path : pngs) {
    std::string bytes;
    if (!project::readWholeFile(path, bytes)) return fail("missing image " + path + " (the images tool makes it)");
    files.emplace_back(bytes.begin(), bytes.end());
  }
  project::ImageBlock block;
  std::string error;
  if (!project::addImageArray(pngs, files, block, error)) return fail(error);
  if (!writeFile(outPath, project::imageSource(block.table, block.blob), error)) return fail(error);
  std::cout << "images " << files.size() << " of " << block.width << "x" << block.height << ", sizes";
  for (size_t i = 1; i < block.table.size(); ++i) std::cout << " " << block.table[i];
  std::cout << ", blob " << block.blob.size() << " bytes\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if ((args.size() == 3 || (args.size() == 4 && args[3] == "--clips")) && args[0] == "project") {
    return compileProject(args[1], args[2], args.size() == 4);
  }
  if (args.size() >= 4 && args[0] == "project" && args[3] != "--clips") return fail("unknown option " + args[3]);
  if (args.size() >= 2 && args[0] == "images") {
    return compileImages(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  return fail("usage: project_compiler project <out.cpp> <project dir> [--clips] | images <out.cpp> <png...>");
}
