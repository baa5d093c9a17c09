// Reads the streams in the engine reader's order (W1..W5, F1, F2, W6..W10,
// F3, F4, W11, F5, then W12..W15 for the comparison of the links) into new
// clips, checks them against the running show, and only then swaps.
#include "studio/project_swap.h"

#include <vector>

#include "core/engine_context.h"
#include "timeline/clip.h"
#include "timeline/scene.h"

namespace {
// A read past the end gives a zero value, clears ok for good and does not move on. Callers can
// thus read whole runs and test ok afterwards instead of after each value.
template <typename T>
struct Reader {
  const T* at;
  const T* end;
  bool ok = true;
  T next() {
    if (at >= end) {
      ok = false;
      return T{};
    }
    return *at++;
  }
};

// Everything is collected here before the running show is touched. kinds and links go by scene,
// components by parameter, and initialValues is one flat run, parameter after parameter.
struct Decoded {
  int32_t sceneCount = 0, clipCount = 0, paramCount = 0;
  std::vector<uint16_t> kinds, components;
  std::vector<Clip> clips;
  std::vector<std::vector<SceneLink>> links;
  std::vector<float> initialValues;
};

// Words and floats are two streams, each read strictly in order. One value too many or too few
// shifts the meaning of what follows in that stream, so the loops must not be reordered or merged.
bool decode(Reader<uint16_t>& w, Reader<float>& f, Decoded& d) {
  d.sceneCount = w.next();
  d.clipCount = w.next();
  d.paramCount = w.next();
  // The first sceneCount clips are the scenes' own, so there can't be fewer clips than scenes.
  if (d.clipCount < d.sceneCount) return false;
  for (int32_t s = 0; s < d.sceneCount; ++s) d.kinds.push_back(w.next());
  for (int32_t p = 0; p < d.paramCount; ++p) d.components.push_back(w.next());
  // Stops a short stream before its counts are used to size the clips; from here on components
  // holds an entry for each parameter.
  if (!w.ok) return false;
  d.clips.resize(static_cast<size_t>(d.clipCount));
  float start = 0.0f;
  // Starts are stored as steps from the previous clip: 4, 8, 8 become 4, 12, 20.
  for (Clip& c : d.clips) c.start = start = start + f.next();
  // An end is stored as a length from the clip's own start. It has its own loop because the stream
  // holds the starts of all clips before the first length.
  for (Clip& c : d.clips) c.end = c.start + f.next();
  for (Clip& c : d.clips) c.blendMode = w.next();
  for (Clip& c : d.clips) c.interpolation = w.next();
  std::vector<uint16_t> trackCounts;
  for (int32_t c = 0; c < d.clipCount; ++c) trackCounts.push_back(w.next());
  for (int32_t c = 0; c < d.clipCount && w.ok; ++c) {
    for (int32_t t = 0; t < trackCounts[static_cast<size_t>(c)]; ++t) {
      ParamTrack track;
      track.param = w.next();
      // The index is checked here because components is looked up with it when the key values are
      // read.
      if (track.param >= d.paramCount) return false;
      d.clips[static_cast<size_t>(c)].tracks.push(track);
    }
  }
  for (Clip& c : d.clips) {
    for (int32_t t = 0; t < c.tracks.count && w.ok; ++t) {
      // The key counts of all tracks come before any key time, so the keys are made blank here and
      // filled by the loops below.
      const uint16_t keyCount = w.next();
      DynArray<TrackKey>& keys = c.tracks.items[t].keys;
      for (uint16_t k = 0; k < keyCount; ++k) keys.push(TrackKey());
    }
  }
  if (!w.ok) return false;
  for (Clip& c : d.clips) {
    for (int32_t t = 0; t < c.tracks.count; ++t) {
      // Key times are steps too, and begin again from 0 for each track: 0, 2, 2 become 0, 2, 4
      // beats.
      float time = 0.0f;
      DynArray<TrackKey>& keys = c.tracks.items[t].keys;
      for (int32_t k = 0; k < keys.count; ++k) keys.items[k].time = time = time + f.next();
    }
  }
  for (Clip& c : d.clips) {
    for (int32_t t = 0; t < c.tracks.count; ++t) {
      ParamTrack& track = c.tracks.items[t];
      // A key has one value per component of the parameter its track drives, which is why the
      // component counts had to be read first.
      const uint16_t n = d.components[static_cast<size_t>(track.param)];
      for (int32_t k = 0; k < track.keys.count; ++k)
        for (uint16_t j = 0; j < n; ++j) track.keys.items[k].values.push(f.next());
    }
  }
  for (Clip& c : d.clips) {
    // Only Hermite clips have a flag word per key in the stream. Reading one for another clip
    // would take words that belong to what follows.
    if (c.interpolation != InterpolationHermite) continue;
    for (int32_t t = 0; t < c.tracks.count; ++t)
      for (int32_t k = 0; k < c.tracks.items[t].keys.count; ++k)
        c.tracks.items[t].keys.items[k].flags = static_cast<uint8_t>(w.next() & 0xff);
  }
  for (uint16_t n : d.components)
    for (uint16_t j = 0; j < n; ++j) d.initialValues.push_back(f.next());
  w.next();  // image array count: the images are not swapped
  std::vector<uint16_t> linkCounts;
  for (int32_t s = 0; s < d.sceneCount; ++s) linkCounts.push_back(w.next());
  // The link keys of all scenes come first, then all the values. `next` runs on across the scenes:
  // with counts 2 and 1, scene 0 takes pairs 0 and 1, and scene 1 takes pair 2.
  size_t total = 0;
  for (uint16_t n : linkCounts) total += n;
  std::vector<uint16_t> keys, values;
  for (size_t i = 0; i < total; ++i) keys.push_back(w.next());
  for (size_t i = 0; i < total; ++i) values.push_back(w.next());
  size_t next = 0;
  for (uint16_t n : linkCounts) {
    std::vector<SceneLink> links;
    for (uint16_t l = 0; l < n; ++l, ++next) links.push_back(SceneLink{keys[next], values[next]});
    d.links.push_back(links);
  }
  // Catches a shortage in either stream at any point since the last test, including floats, which
  // are not tested earlier.
  return w.ok && f.ok;
}

// The scene and parameter counts are compared first, since the loops below index the running lists
// by the new project's counts. The first difference found gives the message.
bool sameStructure(const Decoded& d, std::string& error) {
  EngineContext& context = EngineContext::instance();
  const ParamTable& params = context.params;
  if (d.sceneCount != context.scenes.count) {
    error = "the project now has " + std::to_string(d.sceneCount) + " scenes instead of " +
            std::to_string(context.scenes.count);
    return false;
  }
  if (d.paramCount != params.descriptors.count) {
    error = "the project now has " + std::to_string(d.paramCount) + " parameters instead of " +
            std::to_string(params.descriptors.count);
    return false;
  }
  for (int32_t p = 0; p < d.paramCount; ++p) {
    if (d.components[static_cast<size_t>(p)] != params.descriptors.items[p].componentCount) {
      error = "parameter " + std::to_string(p) + " changed its component count";
      return false;
    }
  }
  for (int32_t s = 0; s < d.sceneCount; ++s) {
    const Clip& running = context.scenes.items[s]->clip;
    const std::vector<SceneLink>& links = d.links[static_cast<size_t>(s)];
    // The lengths are compared before the entries, and the loop stops at the first mismatch, so
    // neither list is read past its end.
    bool same = static_cast<int32_t>(links.size()) == running.links.count;
    for (int32_t l = 0; same && l < running.links.count; ++l)
      same = links[static_cast<size_t>(l)].key == running.links.items[l].key &&
             links[static_cast<size_t>(l)].value == running.links.items[l].value;
    if (!same) {
      error = "scene " + std::to_string(s) + " changed its links";
      return false;
    }
  }
  // Scene kinds are not kept at run time; a changed kind shows as the
  // scene's own class, which the swap cannot change either.
  for (int32_t s = 0; s < d.sceneCount; ++s) {
    const bool endScene = dynamic_cast<EndScene*>(context.scenes.items[s]) != nullptr;
    if (endScene != (d.kinds[static_cast<size_t>(s)] == SceneKindEnd)) {
      error = "scene " + std::to_string(s) + " changed its kind";
      return false;
    }
  }
  return true;
}

// Links are left out on purpose: decode() keeps them apart in Decoded::links, so the new clips
// have none to give, and sameStructure() has found the scenes' links unchanged.
void copyClip(Clip& to, const Clip& from) {
  to.start = from.start;
  to.end = from.end;
  to.blendMode = from.blendMode;
  to.interpolation = from.interpolation;
  to.tracks = from.tracks;
}
}  // namespace

bool swapProjectAnimation(const uint16_t* words, size_t wordCount, const float* floats, size_t floatCount,
                          std::string& error) {
  Reader<uint16_t> w{words, words + wordCount};
  Reader<float> f{floats, floats + floatCount};
  Decoded d;
  // Both checks return before the first write to the engine context, which keeps the running show
  // whole when a project is refused.
  if (!decode(w, f, d)) {
    error = "the compiled project is incomplete";
    return false;
  }
  if (!sameStructure(d, error)) {
    error += ": restart the studio to load it";
    return false;
  }
  EngineContext& context = EngineContext::instance();
  // Scene clips are embedded in their scenes; free clips are replaced.
  for (int32_t c = 0; c < d.clipCount; ++c) {
    // With 5 scenes, 8 running clips and 10 new ones, clips 0 to 4 go into their scenes, 5 to 7
    // are written over in place, and 8 and 9 are newly made and added.
    if (c < d.sceneCount) {
      copyClip(context.scenes.items[c]->clip, d.clips[static_cast<size_t>(c)]);
    } else if (c < context.clips.count) {
      copyClip(*context.clips.items[c], d.clips[static_cast<size_t>(c)]);
    } else {
      Clip* clip = new Clip();
      copyClip(*clip, d.clips[static_cast<size_t>(c)]);
      context.clips.push(clip);
    }
  }
  context.clips.count = d.clipCount;  // removed clips drop out of the list
  ParamTable& params = context.params;
  size_t next = 0;
  for (int32_t p = 0; p < d.paramCount; ++p) {
    ParamDescriptor& descriptor = params.descriptors.items[p];
    // The component counts were found equal, so `next` walks the flat values just as decode()
    // filled them: counts 3 and 1 take values 0 to 2, then value 3.
    for (int32_t j = 0; j < descriptor.componentCount; ++j)
      descriptor.initialValues.items[j] = d.initialValues[next++];
  }
  return true;
}
