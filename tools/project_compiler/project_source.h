// Reading the show's scenes and clips (data/project/*.txt but params.txt).
//
//   scene <name> geometry|end <start> <end>
//     link <key> <value>           key: environment_map, scene_program, particle_program,
//                                  image_array, mesh, mesh_program (or its number); the
//                                  value of a program key may be a program name
//   images <array count>
//   clip <name> <start> <end> [step|linear|catmull|cosine|hermite] [replace|add|multiply|mute]
//     <parameter> @<time>[/<flags>] <values...> @<time> <values...> ...
//     <parameter> initial                      a track without keys
//     @<time> <values...>                      more keys of the track above
//     every <period> <count> [from <time>] [add <values...>] @<time> <values...>
//                                              the keys repeated <count> times,
//                                              <period> beats apart from the
//                                              given time on, each repetition
//                                              adding the step to the values
//
// Times are beats: scene and clip ranges absolute, key times from the clip's
// start. Keys of hermite clips take tangent flags 3 (smooth) unless a key
// says /0, /1 or /2.
#pragma once
#include <string>

#include "tools/project_compiler/project_model.h"

namespace project {

// Adds the scenes and clips of one source file to `out` (whose parameters
// are already read). On a mistake returns false with a message that names
// the file and line, and the clip, track and key at fault.
bool parseSource(const std::string& text, const std::string& fileName, Project& out, std::string& error);

// Checks the whole project: what the engine's reader trusts.
bool checkProject(const Project& project, std::string& error);

}  // namespace project
