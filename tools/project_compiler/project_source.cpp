// The scene and clip language of the project source (see project_source.h).
#include "tools/project_compiler/project_source.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "shaders/program_ids.h"
#include "timeline/project_codes.h"
#include "tools/project_compiler/source_lines.h"

namespace project {
namespace {

// Reads scenes, links, clips, tracks and keys from source text into the project, then checks the
// finished project as a whole. parseSource makes one Parser per file; it takes a line at a time,
// picks a method by the first word and remembers the open scene, clip or track that the following
// lines add to. Mistakes that show in a line, or against the lines before it, stop the parse
// there. Rules that need everything read wait for checkProject, which must therefore run after the
// last file. Both stop at the first mistake and leave its message in error.
const std::map<std::string, int> kInterpolations = {{"step", InterpolationStep},
                                                    {"linear", InterpolationLinear},
                                                    {"catmull", InterpolationCatmullRom},
                                                    {"cosine", InterpolationCosineBlend},
                                                    {"hermite", InterpolationHermite}};
// "mute" keeps a clip evaluated but without effect (any mode past the three).
const std::map<std::string, int> kBlendModes = {
    {"replace", BlendReplace}, {"add", BlendAdd}, {"multiply", BlendMultiply}, {"mute", BLEND_MODE_COUNT}};
// A scene kind by its name (timeline/project_codes.h).
bool sceneKindByName(const std::string& name, int& kind) {
  // A name's position in SCENE_KIND_NAMES is the kind's number; kind stays untouched when nothing
  // matches.
  for (int k = 0; k < SCENE_KIND_COUNT; ++k) {
    if (name == SCENE_KIND_NAMES[k]) {
      kind = k;
      return true;
    }
  }
  return false;
}
// The geometry scene's links by name (or by their number).
const std::map<std::string, int> kLinkKeys = {{"environment_map", LINK_ENVIRONMENT_MAP},
                                              {"scene_program", LINK_SCENE_PROGRAM},
                                              {"particle_program", LINK_PARTICLE_PROGRAM},
                                              {"image_array", LINK_IMAGE_ARRAY},
                                              {"mesh", LINK_MESH},
                                              {"mesh_program", LINK_MESH_PROGRAM}};

// parseLink asks this before it looks a link value up as a program name; the other links take
// numbers only.
bool namesAProgram(int key) {
  return key == LINK_SCENE_PROGRAM || key == LINK_PARTICLE_PROGRAM || key == LINK_MESH_PROGRAM;
}

// A shader program by its name in data/shaders/interfaces.txt.
bool programByName(const std::string& name, int& index) {
  for (int p = 0; p < SHADER_PROGRAM_COUNT; ++p) {
    if (name == PROGRAM_NAMES[p]) {
      index = p;
      return true;
    }
  }
  return false;
}

// The index counts from 0 and the message from 1, so index 0 reads "key 1".
std::string describeKey(const Clip& clip, const Track& track, size_t key) {
  return "clip '" + clip.name + "', track '" + track.paramName + "', key " + std::to_string(key + 1);
}

// The state of reading one file. A scene or a clip can be open, not both: links go to the last
// scene, tracks to the open clip and keys to that clip's last track.
class Parser {
 public:
  Parser(const std::string& fileName, Project& project, std::string& error)
      : fileName_(fileName), project_(project), error_(error) {
    // The clips of the files read before this one.
    for (size_t i = 0; i < project_.clips.size(); ++i) clipNames_.emplace(project_.clips[i].name, i);
  }

  // The open clip is remembered by index, and its pointer is fetched anew for each line, because a
  // push_back on project_.clips may move the clips. line_ is valid only while its line is being
  // parsed.
  bool run(const std::string& text) {
    for (const SourceLine& line : splitLines(text)) {
      line_ = &line;
      clip_ = clipIndex_ < 0 ? nullptr : &project_.clips[static_cast<size_t>(clipIndex_)];
      if (!parseLine(line.words)) return false;
    }
    return true;
  }

 private:
  bool fail(const std::string& message) {
    error_ = fileName_ + ":" + std::to_string(line_->number) + ": " + message;
    return false;
  }

  // Keywords are tested before parameter names, so a parameter named like one of them could not
  // start a track. Each line needs at least one word, since w[0] is read unchecked.
  bool parseLine(const std::vector<std::string>& w) {
    const std::string& head = w[0];
    if (head == "scene") return parseScene(w);
    if (head == "link") return parseLink(w);
    if (head == "images") return parseImages(w);
    if (head == "clip") return parseClip(w);
    if (head[0] == '@' || head == "every") return continueTrack(w, 0);
    return parseTrack(w);
  }

  bool parseScene(const std::vector<std::string>& w) {
    clipIndex_ = -1;
    clip_ = nullptr;
    if (w.size() != 5) return fail("expected: scene <name> geometry|end <start> <end>");
    // Clips of files read earlier count too, so the scenes must stand in a file whose name sorts
    // ahead of those with clips, or at the top of the first such file.
    if (!project_.clips.empty()) return fail("scene '" + w[1] + "' comes after the first clip; scenes go first");
    Scene scene;
    scene.name = w[1];
    for (const Scene& other : project_.scenes) {
      if (other.name == scene.name) return fail("scene '" + scene.name + "' is defined twice");
    }
    if (!sceneKindByName(w[2], scene.kind)) return fail("scene '" + w[1] + "': unknown kind '" + w[2] + "'");
    if (!parseFloat(w[3], scene.start) || !parseFloat(w[4], scene.end)) {
      return fail("scene '" + w[1] + "': start and end must be numbers");
    }
    // Written as a negation so that equal times, and a NaN, are refused as well.
    if (!(scene.end > scene.start)) return fail("scene '" + w[1] + "' ends before it starts");
    project_.scenes.push_back(scene);
    // Set only after the push_back, so parseLink can rely on project_.scenes.back().
    inScene_ = true;
    return true;
  }

  bool parseLink(const std::vector<std::string>& w) {
    // The flag belongs to this file's parser: a link at the top of a file cannot reach a scene
    // declared in the file before.
    if (!inScene_) return fail("a link belongs under a scene");
    Link link;
    if (w.size() != 3) return fail("expected: link <key> <value>");
    const auto named = kLinkKeys.find(w[1]);
    if (named != kLinkKeys.end()) {
      link.key = named->second;
    } else if (!parseInt(w[1], link.key)) {
      return fail("link '" + w[1] +
                  "': not a link name (environment_map, scene_program, particle_program, "
                  "image_array, mesh, mesh_program) or number");
    }
    // A number is tried first, also for program links; only a word that is no number is looked up
    // as a program name.
    if (!parseInt(w[2], link.value)) {
      if (!namesAProgram(link.key)) return fail("expected: link <key> <value>");
      if (!programByName(w[2], link.value))
        return fail("link " + w[1] + ": no program '" + w[2] + "' in data/shaders/interfaces.txt");
    }
    // Tested after the names are resolved, so that it covers both ways of writing a link and keeps
    // the later narrowing to 16 bits lossless.
    if (link.key < 0 || link.key > 65535 || link.value < 0 || link.value > 65535) {
      return fail("link keys and values are 16-bit words (0 to 65535)");
    }
    // A link no scene reads, or a second one of a key (only the first is
    // read), would have no effect.
    Scene& scene = project_.scenes.back();
    if (scene.kind != SceneKindGeometry || !isGeometrySceneLink(link.key)) {
      return fail("scene '" + scene.name + "': its kind reads no link " + std::to_string(link.key));
    }
    // The resolved numbers are compared, so a link given once by name and once by number still
    // counts as given twice.
    for (const Link& other : scene.links) {
      if (other.key == link.key) return fail("scene '" + scene.name + "': link " + w[1] + " is given twice");
    }
    scene.links.push_back(link);
    return true;
  }

  // Closes the open scene or clip, so links and tracks after it need a new one. The count goes
  // straight into the project: a later images line replaces an earlier one.
  bool parseImages(const std::vector<std::string>& w) {
    inScene_ = false;
    clipIndex_ = -1;
    clip_ = nullptr;
    if (w.size() != 2 || !parseInt(w[1], project_.imageArrayCount) || project_.imageArrayCount > 65535) {
      return fail("expected: images <array count>");
    }
    // The geometry scenes draw with image array 0.
    if (project_.imageArrayCount < 1) return fail("images " + w[1] + ": the scenes draw with image array 0, so 1 or more");
    return true;
  }

  bool parseClip(const std::vector<std::string>& w) {
    inScene_ = false;
    // The two optional words may come in either order, since each is recognised by the map that
    // holds it. Left out, they keep the defaults of Clip; of two words of one kind the later
    // counts.
    if (w.size() < 4 || w.size() > 6) {
      return fail("expected: clip <name> <start> <end> [interpolation] [blend mode]");
    }
    Clip clip;
    clip.name = w[1];
    clip.file = fileName_;
    clip.line = line_->number;
    clip.lastLine = line_->number;
    // Messages and the clip list name clips: two of one name could not be told apart.
    const auto known = clipNames_.find(clip.name);
    if (known != clipNames_.end()) {
      const Clip& other = project_.clips[known->second];
      return fail("clip '" + clip.name + "' is defined twice (first at " + other.file + ":" +
                  std::to_string(other.line) + ")");
    }
    if (!parseFloat(w[2], clip.start) || !parseFloat(w[3], clip.end)) {
      return fail("clip '" + clip.name + "': start and end must be numbers");
    }
    if (!(clip.end > clip.start)) return fail("clip '" + clip.name + "' ends before it starts");
    for (size_t i = 4; i < w.size(); ++i) {
      if (kInterpolations.count(w[i])) {
        clip.interpolation = kInterpolations.at(w[i]);
      } else if (kBlendModes.count(w[i])) {
        clip.blendMode = kBlendModes.at(w[i]);
      } else {
        return fail("clip '" + clip.name + "': '" + w[i] + "' is neither an interpolation nor a blend mode");
      }
    }
    // The size before the push_back is the index the clip is about to get, so this line has to
    // come first.
    clipNames_.emplace(clip.name, project_.clips.size());
    project_.clips.push_back(clip);
    // Opens the clip for the lines that follow. The index outlives a reallocation of the vector;
    // the pointer serves until the next line refreshes it.
    clipIndex_ = static_cast<int>(project_.clips.size()) - 1;
    clip_ = &project_.clips.back();
    return true;
  }

  bool parseTrack(const std::vector<std::string>& w) {
    // A first word that is no keyword means a track only inside a clip. Elsewhere it is most
    // likely a misspelt keyword, and the message names it as an unknown word.
    if (!clip_) {
      if (inScene_) return fail("unknown word '" + w[0] + "' under scene '" + project_.scenes.back().name + "'");
      return fail("unknown word '" + w[0] + "'");
    }
    Track track;
    track.paramName = w[0];
    track.line = line_->number;
    track.lastLine = line_->number;
    track.nameSpan = line_->spans[0];
    track.param = project_.findParam(w[0]);
    if (track.param < 0) return fail("clip '" + clip_->name + "', track '" + w[0] + "': no parameter of that name");
    // A clip applies its tracks in order: a second track of the same
    // parameter would silently undo the first.
    for (const Track& other : clip_->tracks) {
      if (other.param == track.param) {
        return fail("clip '" + clip_->name + "', track '" + w[0] + "': the parameter already has a track (line " +
                    std::to_string(other.line) + ")");
      }
    }
    clip_->lastLine = line_->number;
    // Filled in before the push_back, which stores a copy of the track.
    if (w.size() == 2 && w[1] == "initial") track.initialSpan = line_->spans[1];
    // The track must be in the clip before its keys are read, because continueTrack appends to the
    // clip's last track.
    clip_->tracks.push_back(track);
    if (w.size() == 2 && w[1] == "initial") {
      emptyTrack_ = true;
      return true;
    }
    emptyTrack_ = false;
    if (w.size() == 1) {
      return fail("clip '" + clip_->name + "', track '" + w[0] + "': give keys, or 'initial' for a track without keys");
    }
    // Word 0 was the parameter's name. Lines that begin with '@' or 'every' come to the same
    // method from parseLine with word 0 as their first key word.
    return continueTrack(w, 1);
  }

  // Keys from word `first` on, appended to the last track of the clip.
  bool continueTrack(const std::vector<std::string>& w, size_t first) {
    if (!clip_ || clip_->tracks.empty()) return fail("keys belong to a track of a clip");
    Track& track = clip_->tracks.back();
    if (emptyTrack_) return fail("clip '" + clip_->name + "', track '" + track.paramName + "' was declared without keys");
    // Both last lines move on with each further line of keys, so they cover a track written over
    // several lines.
    track.lastLine = clip_->lastLine = line_->number;
    size_t i = first;
    // 'every' is recognised only here, ahead of the keys, and its pattern takes the rest of the
    // line. Plain keys and a repetition in one track therefore need lines of their own.
    if (w[i] == "every") {
      float period = 0.0f;
      int count = 0;
      const std::string where = "clip '" + clip_->name + "', track '" + track.paramName + "': ";
      // Four words from 'every' on guarantee that w[at] exists when 'from' is looked for below.
      // After 'from' that no longer holds, so 'add' tests the bound again.
      if (w.size() < i + 4) {
        return fail(where + "expected every <period> <count> [from <time>] [add <values...>] @<time> <values...>");
      }
      if (!parseFloat(w[i + 1], period)) return fail(where + "the period of 'every' is not a number: '" + w[i + 1] + "'");
      if (!(period > 0.0f)) return fail(where + "the period of 'every' must be above 0, not " + w[i + 1]);
      if (!parseInt(w[i + 2], count)) return fail(where + "the count of 'every' is not a whole number: '" + w[i + 2] + "'");
      if (count < 1 || count > 65535) {
        return fail(where + "the count of 'every' is 1 to 65535 (a track holds at most 65535 keys), not " + w[i + 2]);
      }
      size_t at = i + 3;
      float from = 0.0f;
      if (w[at] == "from") {
        if (at + 1 >= w.size() || !parseFloat(w[at + 1], from)) {
          return fail("clip '" + clip_->name + "', track '" + track.paramName + "': expected from <time>");
        }
        at += 2;
      }
      std::vector<float> step;
      if (at < w.size() && w[at] == "add") {
        // The step has no count of its own: it runs up to the first '@' word. If the line ends
        // before one, parseKeys reports that there are no keys.
        for (++at; at < w.size() && w[at][0] != '@'; ++at) {
          float value = 0.0f;
          if (!parseFloat(w[at], value)) {
            return fail("clip '" + clip_->name + "', track '" + track.paramName + "': step '" + w[at] +
                        "' is not a number");
          }
          step.push_back(value);
        }
      }
      // The pattern is read into a list of its own, so it can be checked and then copied without
      // its unshifted times reaching the track.
      std::vector<Key> pattern;
      if (!parseKeys(w, at, track, pattern)) return false;
      for (Key& key : pattern) key.span = SourceSpan{};  // one text for many keys
      for (const Key& key : pattern) {
        // The period itself is excluded: with period 4 a key at 4 would fall on the next
        // repetition's key at 0. This also keeps each repetition's keys ahead of those of the
        // next.
        if (key.time < 0.0f || key.time >= period) {
          return fail("clip '" + clip_->name + "', track '" + track.paramName +
                      "': the times of a repeated pattern lie within one period");
        }
        if (!step.empty() && step.size() != key.values.size()) {
          return fail("clip '" + clip_->name + "', track '" + track.paramName +
                      "': the step has as many values as each key");
        }
      }
      // "every 4 3 from 2 add 1 @0 10 @1 20" gives keys at 2 and 3 with 10 and 20, at 6 and 7 with
      // 11 and 21, and at 10 and 11 with 12 and 22. Time and step are multiplied by r rather than
      // summed up, so rounding errors do not pile up over many repetitions.
      for (int r = 0; r < count; ++r) {
        // Taken by value: each repetition shifts its own copy and the pattern stays as written.
        for (Key key : pattern) {
          key.repeated = true;
          key.repetitionStart = from + period * static_cast<float>(r);
          key.time += key.repetitionStart;
          for (size_t j = 0; j < step.size(); ++j) key.values[j] += step[j] * static_cast<float>(r);
          track.keys.push_back(key);
        }
      }
      return true;
    }
    return parseKeys(w, i, track, track.keys);
  }

  // Reads groups of one '@' word and the values up to the next, appending to out, which is either
  // the track's own list or a separate pattern. How many values a key needs is not tested here;
  // checkProject compares them with the parameter's components.
  bool parseKeys(const std::vector<std::string>& w, size_t i, Track& track, std::vector<Key>& out) {
    if (i >= w.size()) return fail("clip '" + clip_->name + "', track '" + track.paramName + "': no keys");
    while (i < w.size()) {
      const std::string& head = w[i];
      // The key's index in the track, for messages. When out is the track's own list its size
      // already counts the new keys; a pattern is counted on top. With 2 keys in the track and 1
      // in the pattern the index is 3, shown as key 4.
      const size_t number = &out == &track.keys ? track.keys.size() : track.keys.size() + out.size();
      const std::string where = describeKey(*clip_, track, number);
      if (head[0] != '@') return fail(where + ": expected @<time> before '" + head + "'");
      const size_t first = i;
      Key key;
      key.line = line_->number;
      std::string timeText = head.substr(1);
      // "@1.5/2" splits into time 1.5 and flags 2. The flags are cut off first because parseFloat
      // is to see the time alone.
      size_t slash = timeText.find('/');
      if (slash != std::string::npos) {
        int flags = 0;
        if (!parseInt(timeText.substr(slash + 1), flags) || flags < 0 || flags > 3) {
          return fail(where + ": tangent flags are 0, 1, 2 or 3");
        }
        key.flags = flags;
        key.flagsWritten = true;
        timeText = timeText.substr(0, slash);
      }
      if (!parseFloat(timeText, key.time)) return fail(where + ": '" + head + "' is not a key time");
      ++i;
      while (i < w.size() && w[i][0] != '@') {
        float value = 0.0f;
        if (!parseFloat(w[i], value)) return fail(where + ": value '" + w[i] + "' is not a number");
        key.values.push_back(value);
        ++i;
      }
      // i already stands past the key, so its last word is i - 1. For a key without values that is
      // the '@' word itself.
      key.span = SourceSpan{line_->spans[first].begin, line_->spans[i - 1].end};
      out.push_back(key);
    }
    return true;
  }

  // The name, project and message are the caller's and must outlive the parser.
  const std::string& fileName_;
  Project& project_;
  std::string& error_;
  const SourceLine* line_ = nullptr;
  // -1 while no clip is open.
  int clipIndex_ = -1;
  Clip* clip_ = nullptr;  // refreshed from clipIndex_ on every line
  bool inScene_ = false;
  // Whether the last track was declared 'initial'; continueTrack then refuses keys for it.
  bool emptyTrack_ = false;
  std::unordered_map<std::string, size_t> clipNames_;  // every clip so far, by name
};

// %g drops trailing zeros, so a message says 2 or 2.5 and not 2.000000; 32 characters hold its
// longest result.
std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// The earliest end scene's start (checkScenes makes sure there is one).
float endSceneStart(const Project& project) {
  float start = 1e30f;
  for (const Scene& scene : project.scenes) {
    if (scene.kind == SceneKindEnd) start = std::min(start, scene.start);
  }
  return start;
}

// Scenes the show can play: one end scene at least (else it never ends),
// the other scenes declared in time order, no two overlapping (the later
// declared would hide the other), none from the end scene's start on.
bool checkScenes(const Project& project, std::string& error) {
  const Scene* end = nullptr;
  for (const Scene& scene : project.scenes) {
    // Of several end scenes the earliest counts; on equal starts the first declared stays.
    if (scene.kind == SceneKindEnd && (!end || scene.start < end->start)) end = &scene;
  }
  if (!end) {
    error = "the project has no end scene: the show would never end (declare 'scene <name> end <start> <end>')";
    return false;
  }
  const Scene* previous = nullptr;
  for (const Scene& scene : project.scenes) {
    // End scenes are left out of the order test, so they may be declared anywhere among the
    // others.
    if (scene.kind == SceneKindEnd) continue;
    // Equal starts pass here and are caught as an overlap below, since a parsed scene has a length
    // above 0.
    if (previous && scene.start < previous->start) {
      error = "scene '" + scene.name + "' starts at beat " + number(scene.start) + ", before scene '" + previous->name +
              "' (beat " + number(previous->start) + ") declared ahead of it: declare the scenes in time order";
      return false;
    }
    if (scene.start >= end->start) {
      error = "scene '" + scene.name + "' starts at beat " + number(scene.start) + ", at or past the end scene '" +
              end->name + "' (beat " + number(end->start) + "): it would never be shown";
      return false;
    }
    previous = &scene;
  }
  std::vector<const Scene*> byStart;
  // End scenes take part here, so a scene from 0 to 70 is refused when the end scene starts at 64.
  for (const Scene& scene : project.scenes) byStart.push_back(&scene);
  // The stable sort keeps scenes of equal start in declared order, so the message names them in
  // that order.
  std::stable_sort(byStart.begin(), byStart.end(), [](const Scene* a, const Scene* b) { return a->start < b->start; });
  // Comparing neighbours is enough: when each scene starts no earlier than the previous one ends,
  // the ends rise too. Scenes may touch, as 0 to 16 and 16 to 32 do.
  for (size_t i = 1; i < byStart.size(); ++i) {
    const Scene& a = *byStart[i - 1];
    const Scene& b = *byStart[i];
    if (b.start < a.end) {
      error = "scenes '" + a.name + "' (beats " + number(a.start) + " to " + number(a.end) + ") and '" + b.name +
              "' (beats " + number(b.start) + " to " + number(b.end) + ") overlap";
      return false;
    }
  }
  return true;
}

}  // namespace

// A fresh parser starts with no scene or clip open, so a file cannot continue a track of the one
// before it. Clip names are still checked across files. After a mistake, out keeps what was read
// up to that point.
bool parseSource(const std::string& text, const std::string& fileName, Project& out, std::string& error) {
  Parser parser(fileName, out, error);
  return parser.run(text);
}

// Goes from the parameters and counts to the keys, then the scenes, and last to the clips against
// the show's end, which needs a valid end scene.
bool checkProject(const Project& project, std::string& error) {
  // The emptiness tests come first because the later ones read element 0.
  if (project.params.empty() || project.params[0].initialValues.size() != 1 ||
      project.params[0].initialValues[0] != -1.0f) {
    error = "parameter 0 is the time override: one component, initial value -1";
    return false;
  }
  if (project.scenes.size() > 65535) {
    error = "more scenes than a 16-bit count holds";
    return false;
  }
  // The sum is limited because scenes and clips share one count. The first clip over the limit is
  // named: with 5 scenes that is clips[65530], the 65536th of all. The scene test above keeps this
  // subtraction from wrapping.
  if (project.scenes.size() + project.clips.size() > 65535) {
    const Clip& first = project.clips[65535 - project.scenes.size()];
    error = first.file + ":" + std::to_string(first.line) + ": clip '" + first.name + "' is clip " +
            std::to_string(65536) + " with the scenes' own: more than a 16-bit count holds";
    return false;
  }
  for (const Clip& clip : project.clips) {
    const std::string at = clip.file + ":" + std::to_string(clip.line) + ": ";
    if (clip.tracks.size() > 65535) {
      error = at + "clip '" + clip.name + "' has more tracks than a 16-bit count holds";
      return false;
    }
    for (const Track& track : clip.tracks) {
      // param is a valid index because parseTrack refuses a track whose parameter is unknown.
      const size_t components = project.params[track.param].initialValues.size();
      // The limit on the count of 'every' does not cover this: a pattern of 2 keys repeated 40000
      // times makes 80000.
      if (track.keys.size() > 65535) {
        error = at + "clip '" + clip.name + "', track '" + track.paramName + "' has more keys than a 16-bit count holds";
        return false;
      }
      for (size_t k = 0; k < track.keys.size(); ++k) {
        const Key& key = track.keys[k];
        const std::string where = clip.file + ":" + std::to_string(key.line) + ": " + describeKey(clip, track, k);
        const float length = clip.end - clip.start;
        // Only the repetition's start must lie within the clip. In a clip of 10 beats, "every 4 3
        // @0 1 @3 2" puts its last key at 11, which is allowed because that repetition starts at
        // 8; a fourth would start at 12 and is refused.
        if (key.repeated && (key.time < 0.0f || key.repetitionStart > length)) {
          error = where + ": the repetition from " + number(key.repetitionStart) + " puts it at " + number(key.time) +
                  ", outside the clip (0 to " + number(length) + " beats from its start): fewer repetitions";
          return false;
        }
        // Both ends are included, so a key may sit exactly on the clip's end.
        if (!key.repeated && (key.time < 0.0f || key.time > length)) {
          error = where + ": its time " + number(key.time) + " lies outside the clip (0 to " + number(length) +
                  " beats from its start)";
          return false;
        }
        if (key.values.size() != components) {
          error = where + ": '" + track.paramName + "' has " + std::to_string(components) + " components, the key gives " +
                  std::to_string(key.values.size()) + " values";
          return false;
        }
        // flagsWritten records that a slash was there, so even a written /0 is refused outside
        // such a clip.
        if (key.flagsWritten && clip.interpolation != 4) {
          error = where + ": tangent flags belong to hermite clips only";
          return false;
        }
        // Equal times are allowed. The test runs over the finished list, so it also covers the
        // seams between lines and between separate 'every' patterns.
        if (k > 0 && key.time < track.keys[k - 1].time) {
          error = where + ": its time " + number(key.time) + " comes before the previous key's " +
                  number(track.keys[k - 1].time);
          return false;
        }
      }
    }
  }
  // A folder without its scene file would compile to a show of nothing.
  if (project.scenes.empty()) {
    error = "the project has no scene (scenes are declared with 'scene <name> <kind> <start> <end>')";
    return false;
  }
  // Must come before endSceneStart, which returns its starting value of 1e30 when there is no end
  // scene.
  if (!checkScenes(project, error)) return false;
  const float showEnd = endSceneStart(project);
  // Only the start is tested: a clip may run on past the show's end.
  for (const Clip& clip : project.clips) {
    // The show ends where its end scene starts: a clip from there on never plays.
    if (clip.start >= showEnd) {
      error = clip.file + ":" + std::to_string(clip.line) + ": clip '" + clip.name + "' starts at beat " +
              number(clip.start) + ", at or past the show's end (beat " + number(showEnd) +
              ", where the end scene starts)";
      return false;
    }
  }
  return true;
}

}  // namespace project
