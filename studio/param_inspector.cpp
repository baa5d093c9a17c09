// The inspector evaluates the source's project on a table and clip list of
// its own, built like the engine's reader builds them (the scenes' clips
// first, then the free clips in order).
#include "studio/param_inspector.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "core/demo_globals.h"
#include "core/param_table.h"
#include "timeline/camera.h"
#include "timeline/clip.h"
#include "timeline/track_eval.h"
#include "tools/project_compiler/value_ranges.h"

// Holds the project twice: as source, with names, files and lines, and as a parameter table and
// clips that the engine's code can evaluate. setProject builds the second from the first, and
// until it runs the queries return empty results. rowsAt and cameraAt evaluate into the one table
// before reading it, so although const they must not run on two threads at once. trackValueAt
// interpolates a single track and leaves the table's values alone.
struct ParamInspector::Evaluation {
  ParamTable table;
  std::vector<std::unique_ptr<Clip>> clips;
  DynArray<Clip*> list;
  int32_t firstFreeClip = 0;
  std::map<std::string, int32_t> clipByName;  // index in `list`

  // Evaluates every parameter at `beat`, the rig included, leaving the
  // process's demoTime as it was.
  void evaluate(float beat) {
    const float kept = demoTime;
    evaluateParams(table, list, beat);
    // The rig reads slots 1..15 and writes 20..29: a table that small has
    // no camera.
    if (table.values.count > SLOT_CAMERA_FOV) placeCamera(table.values.items);
    demoTime = kept;
  }
};

namespace {
std::string lower(std::string text) {
  // tolower is undefined for negative values other than EOF, and a plain char may be negative for
  // bytes above 127.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The camera parameters that the rig rewrites, by first slot.
bool rigWrites(int32_t firstSlot) {
  return firstSlot == SLOT_CAMERA_POSITION || firstSlot == SLOT_CAMERA_DIRECTION || firstSlot == SLOT_CAMERA_UP ||
         firstSlot == SLOT_CAMERA_FOV;
}
}  // namespace

ParamInspector::ParamInspector() = default;
ParamInspector::~ParamInspector() = default;

void ParamInspector::setProject(const project::Project& project) {
  project_ = project;
  evaluation_ = std::make_unique<Evaluation>();
  Evaluation& e = *evaluation_;
  for (const project::Param& param : project.params) {
    // Parameters go in project order with their full component counts: tracks name them by index,
    // and rowsAt reads the table at the project's firstSlot.
    const int32_t p = e.table.addParam(static_cast<int32_t>(param.initialValues.size()));
    ParamDescriptor& descriptor = e.table.descriptor(p);
    for (float v : param.initialValues) descriptor.initialValues.push(v);
  }
  // Scene clips get a range but no tracks, so they only take the places before the free clips:
  // with 3 scenes the first free clip has index 3.
  for (const project::Scene& scene : project.scenes) {
    auto clip = std::make_unique<Clip>();
    clip->start = scene.start;
    clip->end = scene.end;
    // The list holds bare pointers and `clips` owns the objects; moving the unique_ptr does not
    // move the Clip, so the pointer stays good until the next setProject.
    e.list.push(clip.get());
    e.clips.push_back(std::move(clip));
  }
  e.firstFreeClip = e.list.count;
  for (const project::Clip& source : project.clips) {
    auto clip = std::make_unique<Clip>();
    clip->start = source.start;
    clip->end = source.end;
    clip->blendMode = source.blendMode;
    clip->interpolation = source.interpolation;
    for (const project::Track& t : source.tracks) {
      ParamTrack track;
      track.param = t.param;
      for (const project::Key& k : t.keys) {
        TrackKey key;
        key.time = k.time;
        if (source.interpolation == InterpolationHermite) key.flags = static_cast<uint8_t>(k.flagsWritten ? k.flags : 3);
        for (float v : k.values) key.values.push(v);
        track.keys.push(key);
      }
      clip->tracks.push(track);
    }
    // Taken before the push, the count is the index this clip is about to get. When two clips
    // share a name, the later one is found.
    e.clipByName[source.name] = e.list.count;
    e.list.push(clip.get());
    e.clips.push_back(std::move(clip));
  }
}

std::vector<ParamRow> ParamInspector::rowsAt(float beat, const std::string& filter) const {
  std::vector<ParamRow> rows;
  if (!evaluation_ || project_.params.empty()) return rows;
  Evaluation& e = *evaluation_;
  e.evaluate(beat);
  const bool rigOn = e.table.values.items[1] > 0.0f;
  const std::string wanted = lower(filter);
  for (const project::Param& param : project_.params) {
    if (!wanted.empty() && lower(param.name).find(wanted) == std::string::npos) continue;
    ParamRow row;
    row.param = param.index;
    row.name = param.name;
    row.firstSlot = param.firstSlot;
    row.initial = param.initialValues;
    for (size_t j = 0; j < param.initialValues.size(); ++j)
      row.value.push_back(e.table.values.items[static_cast<size_t>(param.firstSlot) + j]);
    row.paramsFile = project_.paramsFile;
    row.paramsLine = param.line;
    row.fromRig = rigOn && rigWrites(param.firstSlot);
    // The writers that decide the value: the last one that replaces it and
    // the ones after it that add or multiply.
    for (const project::Clip& clip : project_.clips) {
      // The end is exclusive: a clip from 8 to 16 writes at beat 8 but not at 16, where a
      // following clip can take over alone.
      if (!(clip.start <= beat && beat < clip.end) || clip.blendMode >= BLEND_MODE_COUNT) continue;
      for (const project::Track& track : clip.tracks) {
        if (track.param != param.index) continue;
        // A replace makes everything written earlier irrelevant: add, replace, multiply leaves the
        // last two listed.
        if (clip.blendMode == BlendReplace) row.writers.clear();
        ParamWriter w;
        w.clip = clip.name;
        w.file = clip.file;
        w.clipLine = clip.line;
        w.trackLine = track.line;
        w.blendMode = clip.blendMode;
        w.localTime = beat - clip.start;
        // keyBefore ends on the last key at or before the local time, keyAfter stays on the first
        // later one. With the clip at 16, keys at 0, 4 and 8 and the beat at 21, the local time is
        // 5 and they become 1 and 2; at beat 20 key 1 still counts as before.
        for (size_t k = 0; k < track.keys.size(); ++k) {
          if (track.keys[k].time <= w.localTime) {
            w.keyBefore = static_cast<int32_t>(k);
            w.keyBeforeLine = track.keys[k].line;
          } else if (w.keyAfter < 0) {
            w.keyAfter = static_cast<int32_t>(k);
            w.keyAfterLine = track.keys[k].line;
          }
        }
        row.writers.push_back(w);
      }
    }
    const std::string problem = project::valueRangeProblem(param.name, row.value);
    if (!problem.empty()) {
      std::string at = row.paramsFile + ":" + std::to_string(row.paramsLine);
      if (!row.writers.empty()) {
        const ParamWriter& w = row.writers.back();
        // The key before the beat is named if there is one, else the first key ahead, else the
        // track itself.
        const int32_t line = w.keyBefore >= 0 ? w.keyBeforeLine : w.keyAfter >= 0 ? w.keyAfterLine : w.trackLine;
        at = w.file + ":" + std::to_string(line);
      }
      row.rangeWarning = at + ": " + param.name + ": " + problem;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<float> ParamInspector::cameraAt(float beat) const {
  if (!evaluation_ || evaluation_->table.values.count <= SLOT_CAMERA_FOV) return {};
  evaluation_->evaluate(beat);
  const float* v = evaluation_->table.values.items;
  // Ten floats from consecutive slots, 20 to 29; the + 1 is there because the range's end is
  // exclusive.
  return std::vector<float>(v + SLOT_CAMERA_POSITION, v + SLOT_CAMERA_FOV + 1);
}

std::vector<float> ParamInspector::trackValueAt(const std::string& clip, const std::string& param,
                                                float localTime) const {
  if (!evaluation_) return {};
  const Evaluation& e = *evaluation_;
  const auto found = e.clipByName.find(clip);
  const int p = project_.findParam(param);
  if (found == e.clipByName.end() || p < 0) return {};
  const Clip& c = *e.list.items[found->second];
  // Only the first track on the parameter is evaluated, and the clip's range and blend mode play
  // no part.
  for (int32_t t = 0; t < c.tracks.count; ++t) {
    if (c.tracks.items[t].param != p) continue;
    std::vector<float> out(project_.params[static_cast<size_t>(p)].initialValues.size());
    evaluateTrack(e.table, c.tracks.items[t], localTime, c.interpolation, out.data());
    return out;
  }
  return {};
}

// The keys around the playhead in a writer's track, counted from 1 as the
// key panel and the messages count them.
std::string keysAroundText(const ParamWriter& w) {
  // Four ints of at most 11 characters and 29 fixed ones make 73 at the longest, so 96 bytes hold
  // every form.
  char text[96];
  if (w.keyBefore >= 0 && w.keyAfter >= 0)
    std::snprintf(text, sizeof text, "between keys %d and %d (lines %d, %d)", w.keyBefore + 1, w.keyAfter + 1,
                  w.keyBeforeLine, w.keyAfterLine);
  else if (w.keyBefore >= 0)
    std::snprintf(text, sizeof text, "at or after its last key, %d (line %d)", w.keyBefore + 1, w.keyBeforeLine);
  else if (w.keyAfter >= 0)
    std::snprintf(text, sizeof text, "before its first key, %d (line %d)", w.keyAfter + 1, w.keyAfterLine);
  else
    std::snprintf(text, sizeof text, "no keys");
  return text;
}
