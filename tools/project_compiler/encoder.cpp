// The encoder follows the reader's order exactly:
//   W1..W5, F1, F2, W6..W10, F3, F4, W11, F5, W12, W13..W15.
// Start times and key times are written as differences; each difference is
// taken against the running single-precision sum the reader will form, so
// that the reader lands on the authored value.
#include "tools/project_compiler/encoder.h"

#include <sstream>

namespace project {
namespace {

// Every clip in reader order: the scenes' own clips (no tracks, default
// fields) first, then the free-standing ones.
struct ClipView {
  float start, end;
  int blendMode, interpolation;
  // Borrowed, not owned: it points into the project, which must outlive the view and stay
  // unmodified meanwhile.
  const std::vector<Track>* tracks;
};

std::vector<ClipView> allClips(const Project& project) {
  // Static because the returned views keep pointing at it after this function ends.
  static const std::vector<Track> kNoTracks;
  std::vector<ClipView> clips;
  for (const Scene& scene : project.scenes) clips.push_back({scene.start, scene.end, 0, 1, &kNoTracks});
  for (const Clip& clip : project.clips) {
    clips.push_back({clip.start, clip.end, clip.blendMode, clip.interpolation, &clip.tracks});
  }
  return clips;
}

// Flags matter only for Hermite clips; a key whose flags were not written gets 3, both low bits
// set. encodeProject skips other clips before calling, so their 0 never reaches the stream.
int keyFlags(const ClipView& clip, const Key& key) {
  if (clip.interpolation != InterpolationHermite) return 0;
  return key.flagsWritten ? key.flags : 3;
}

}  // namespace

// The streams carry no markers, only counts and values by position, so a step moved, added or
// dropped here needs the same change in the reader. Nothing is validated on the way; the project
// must have been checked first.
Blocks encodeProject(const Project& project) {
  Blocks b;
  const std::vector<ClipView> clips = allClips(project);
  // Keeps the low 16 bits only: 65535 is the largest value that survives, 65536 would become 0,
  // and a code of -1 is stored as 65535.
  auto word = [&](size_t v) { b.words.push_back(static_cast<uint16_t>(v)); };
  word(project.scenes.size());
  // This count includes the scenes' own clips: 3 scenes and 10 free-standing clips write 3 and
  // then 13.
  word(clips.size());
  word(project.params.size());
  for (const Scene& scene : project.scenes) word(static_cast<size_t>(scene.kind));
  for (const Param& param : project.params) word(param.initialValues.size());

  std::vector<float> starts;
  float accumulated = 0.0f;
  for (const ClipView& clip : clips) {
    // Clips need not be sorted by start, so a difference may be negative: starts 0, 8, 4 are
    // written as 0, 8, -4.
    const float delta = clip.start - accumulated;
    b.floats.push_back(delta);
    // Adds the rounded difference instead of copying clip.start, so that the sum carries the same
    // rounding as the reader's and the next difference corrects it. With clip.start the small
    // errors would pile up unseen in the reader.
    accumulated = accumulated + delta;
    starts.push_back(accumulated);
  }
  // Durations, against the starts the reader rebuilds.
  for (size_t c = 0; c < clips.size(); ++c) b.floats.push_back(clips[c].end - starts[c]);

  // Each field is written for all clips before the next field begins. Blend modes 0, 2 with
  // interpolations 1, 3 give 0 2 1 3; merging these loops would give 0 1 2 3.
  for (const ClipView& clip : clips) word(static_cast<size_t>(clip.blendMode));
  for (const ClipView& clip : clips) word(static_cast<size_t>(clip.interpolation));
  for (const ClipView& clip : clips) word(clip.tracks->size());
  for (const ClipView& clip : clips) {
    for (const Track& track : *clip.tracks) word(static_cast<size_t>(track.param));
  }
  for (const ClipView& clip : clips) {
    for (const Track& track : *clip.tracks) word(track.keys.size());
  }
  for (const ClipView& clip : clips) {
    for (const Track& track : *clip.tracks) {
      // The sum restarts for every track, so the first difference is the key's own time: keys at
      // 1, 1.5 and 3 are written as 1, 0.5, 1.5.
      float time = 0.0f;
      for (const Key& key : track.keys) {
        const float delta = key.time - time;
        b.floats.push_back(delta);
        time = time + delta;
      }
    }
  }
  for (const ClipView& clip : clips) {
    for (const Track& track : *clip.tracks) {
      // No count goes with the values, so each key must hold exactly as many as its parameter has
      // components; countFigures relies on the same rule.
      for (const Key& key : track.keys) b.floats.insert(b.floats.end(), key.values.begin(), key.values.end());
    }
  }
  for (const ClipView& clip : clips) {
    // Clips of other interpolations add no words at all here, not even zeros.
    if (clip.interpolation != InterpolationHermite) continue;
    for (const Track& track : *clip.tracks) {
      for (const Key& key : track.keys) word(static_cast<size_t>(keyFlags(clip, key)));
    }
  }
  // The values follow each other without separators; the component counts written near the start
  // tell where each parameter ends.
  for (const Param& param : project.params) {
    b.floats.insert(b.floats.end(), param.initialValues.begin(), param.initialValues.end());
  }
  word(static_cast<size_t>(project.imageArrayCount));
  for (const Scene& scene : project.scenes) word(scene.links.size());
  // Keys of all scenes come before the first value: links 5 to 1 and 6 to 2 are written as 5 6 1
  // 2.
  for (const Scene& scene : project.scenes) {
    for (const Link& link : scene.links) word(static_cast<size_t>(link.key));
  }
  for (const Scene& scene : project.scenes) {
    for (const Link& link : scene.links) word(static_cast<size_t>(link.value));
  }
  return b;
}

Figures countFigures(const Project& project, const Blocks& blocks) {
  Figures f;
  const std::vector<ClipView> clips = allClips(project);
  f.scenes = static_cast<int>(project.scenes.size());
  f.clips = static_cast<int>(clips.size());
  f.params = static_cast<int>(project.params.size());
  for (const Param& param : project.params) {
    const size_t n = param.initialValues.size();
    f.components += static_cast<int>(n);
    // Slot 0 collects both parameters with more than 16 components and those with none.
    ++f.componentHistogram[n <= 16 ? n : 0];
  }
  for (const ClipView& clip : clips) {
    // A blend mode outside the known range goes into the extra last slot, so these counts add up
    // to the number of clips. An unknown interpolation is counted nowhere, so that sum can be
    // lower.
    ++f.blendModeCounts[clip.blendMode >= 0 && clip.blendMode < BLEND_MODE_COUNT ? clip.blendMode : BLEND_MODE_COUNT];
    if (clip.interpolation >= 0 && clip.interpolation < INTERPOLATION_COUNT) ++f.interpolationCounts[clip.interpolation];
    for (const Track& track : *clip.tracks) {
      ++f.tracks;
      if (track.keys.empty()) ++f.tracksWithoutKeys;
      f.keys += static_cast<int>(track.keys.size());
      if (clip.interpolation == InterpolationHermite) f.flaggedKeys += static_cast<int>(track.keys.size());
      // Computed from the parameter's component count, not from the stored values; track.param
      // must be a valid index into params.
      f.keyValues += static_cast<int>(track.keys.size() * project.params[track.param].initialValues.size());
    }
  }
  for (const Scene& scene : project.scenes) f.links += static_cast<int>(scene.links.size());
  f.words = static_cast<int>(blocks.words.size());
  f.floats = static_cast<int>(blocks.floats.size());
  return f;
}

// The array positions are written out by hand, so slot 3 means no effect only while
// BLEND_MODE_COUNT is 3; a change to either code count needs a change here.
std::string describeFigures(const Figures& f) {
  std::ostringstream out;
  out << "scenes " << f.scenes << ", clips " << f.clips << " (blend mode 0: " << f.blendModeCounts[0]
      << ", 1: " << f.blendModeCounts[1] << ", 2: " << f.blendModeCounts[2] << ", no effect: " << f.blendModeCounts[3]
      << "; interpolation 0: " << f.interpolationCounts[0] << ", 1: " << f.interpolationCounts[1]
      << ", 2: " << f.interpolationCounts[2] << ", 3: " << f.interpolationCounts[3]
      << ", 4: " << f.interpolationCounts[4] << ")\n";
  out << "parameters " << f.params << " in " << f.components << " slots (by components:";
  // Starts at 1, so parameters collected in slot 0 are missing from this list though still part of
  // the total.
  for (int n = 1; n <= 16; ++n) {
    if (f.componentHistogram[n]) out << (n > 1 ? ", " : " ") << f.componentHistogram[n] << " of " << n;
  }
  out << ")\n";
  out << "tracks " << f.tracks << " (" << f.tracksWithoutKeys << " without keys), keys " << f.keys << ", key values "
      << f.keyValues << ", flagged keys " << f.flaggedKeys << ", links " << f.links << "\n";
  out << "words " << f.words << ", floats " << f.floats << "\n";
  return out.str();
}

}  // namespace project
