// loadProject: the reading order of the four blocks is fixed, the sections
// of the word and float streams interleave:
//   W1..W5, F1, F2, W6..W10, F3, F4, W11, F5, the mesh file, W12 with the
//   images, W13..W15.
#include "app/project_reader.h"

#include "core/engine_context.h"
#include "core/fatal.h"
#include "mesh/load_meshes.h"
#include "render/image_array.h"
#include "timeline/block_cursor.h"
#include "timeline/clip.h"
#include "timeline/project_codes.h"
#include "timeline/project_data.h"
#include "timeline/scene.h"

namespace {
// Reads one kind word per scene and pushes the scene's own clip beside it. Scene s therefore owns
// clip s, and the free clips follow later; the per-clip data below relies on this order.
void createScenes(EngineContext& context, BlockCursor<uint16_t>& words, int32_t sceneCount) {
  for (int32_t s = 0; s < sceneCount; ++s) {
    const uint16_t kind = words.next();
    // The range test comes first, so the factory slot is read only for a valid index; an empty
    // slot is just as fatal.
    if (kind >= context.sceneFactories.count || !context.sceneFactories.items[kind]) {
      fatalError("The project data names a scene kind that has no factory");
    }
    Scene* scene = context.sceneFactories.items[kind]();
    context.scenes.push(scene);
    context.clips.push(&scene->clip);
  }
}

void readClipTimes(EngineContext& context, BlockCursor<float>& floats) {
  // One accumulator over all clips, scene clips included.
  float start = 0.0f;
  for (int32_t c = 0; c < context.clips.count; ++c) {
    // Each float is the distance from the previous clip's start: 0, 16, 8 give starts 0, 16 and
    // 24. endSceneStart repeats this sum, so change both together.
    start = start + floats.next();
    context.clips.items[c]->start = start;
  }
  // A second pass is needed because the starts of all clips precede the lengths in the stream. A
  // clip starting at 16 with length 8 ends at 24.
  for (int32_t c = 0; c < context.clips.count; ++c) {
    Clip& clip = *context.clips.items[c];
    clip.end = clip.start + floats.next();
  }
}

void readTracks(EngineContext& context, BlockCursor<uint16_t>& words) {
  DynArray<Clip*>& clips = context.clips;
  // The words are stored column by column: the blend modes of all clips, then their
  // interpolations, then their track counts. Merging these loops would read words into the wrong
  // fields.
  for (int32_t c = 0; c < clips.count; ++c) clips.items[c]->blendMode = words.next();
  for (int32_t c = 0; c < clips.count; ++c) clips.items[c]->interpolation = words.next();
  const uint16_t* trackCounts = words.take(static_cast<size_t>(clips.count));
  for (int32_t c = 0; c < clips.count; ++c) {
    DynArray<ParamTrack>& tracks = clips.items[c]->tracks;
    tracks.reserve(trackCounts[c] + 1);
    for (int32_t t = 0; t < trackCounts[c]; ++t) {
      ParamTrack track;
      track.param = words.next();
      // Checked here because readKeys later uses this id as an index into the descriptors without
      // another test.
      if (track.param >= context.params.descriptors.count) {
        fatalError("The project data names a parameter it does not define");
      }
      tracks.push(track);
    }
  }
  // Key counts form their own run after the parameter ids of all tracks, hence the separate pass.
  for (int32_t c = 0; c < clips.count; ++c) {
    DynArray<ParamTrack>& tracks = clips.items[c]->tracks;
    for (int32_t t = 0; t < tracks.count; ++t) {
      const uint16_t keyCount = words.next();
      DynArray<TrackKey>& keys = tracks.items[t].keys;
      keys.reserve(keyCount + 1);
      // Sets the count directly instead of pushing, so that readKeys and readKeyFlags can fill the
      // keys by index.
      keys.count = keyCount;
    }
  }
}

void readKeys(EngineContext& context, BlockCursor<float>& floats) {
  DynArray<Clip*>& clips = context.clips;
  for (int32_t c = 0; c < clips.count; ++c) {
    DynArray<ParamTrack>& tracks = clips.items[c]->tracks;
    for (int32_t t = 0; t < tracks.count; ++t) {
      DynArray<TrackKey>& keys = tracks.items[t].keys;
      // Key times are distances too, and the sum restarts for each track: 0, 4, 4 give times 0, 4
      // and 8.
      float time = 0.0f;
      for (int32_t k = 0; k < keys.count; ++k) {
        time = time + floats.next();
        keys.items[k].time = time;
      }
    }
  }
  for (int32_t c = 0; c < clips.count; ++c) {
    DynArray<ParamTrack>& tracks = clips.items[c]->tracks;
    for (int32_t t = 0; t < tracks.count; ++t) {
      ParamTrack& track = tracks.items[t];
      // The stream holds no component counts; they come from the track's parameter. Three keys on
      // a four-component parameter take 12 floats, so a wrong count would shift everything read
      // after them.
      const int32_t components = context.params.descriptors.items[track.param].componentCount;
      for (int32_t k = 0; k < track.keys.count; ++k) {
        DynArray<float>& values = track.keys.items[k].values;
        values.reserve(components + 1);
        for (int32_t j = 0; j < components; ++j) values.push(floats.next());
      }
    }
  }
}

void readKeyFlags(EngineContext& context, BlockCursor<uint16_t>& words) {
  DynArray<Clip*>& clips = context.clips;
  for (int32_t c = 0; c < clips.count; ++c) {
    // Only clips with interpolation 4 have flag words in the stream. Reading them for other clips
    // would misplace the image and link words that follow.
    if (clips.items[c]->interpolation != 4) continue;
    DynArray<ParamTrack>& tracks = clips.items[c]->tracks;
    for (int32_t t = 0; t < tracks.count; ++t) {
      DynArray<TrackKey>& keys = tracks.items[t].keys;
      // One whole word is consumed per key, though only its low byte is kept.
      for (int32_t k = 0; k < keys.count; ++k) keys.items[k].flags = static_cast<uint8_t>(words.next() & 0xff);
    }
  }
}

void readInitialValues(ParamTable& params, BlockCursor<float>& floats) {
  for (int32_t p = 0; p < params.descriptors.count; ++p) {
    ParamDescriptor& descriptor = params.descriptors.items[p];
    descriptor.initialValues.reserve(descriptor.componentCount + 1);
    for (int32_t j = 0; j < descriptor.componentCount; ++j) {
      const float value = floats.next();
      // The same value goes into the current and the previous table, so they start out equal, and
      // into the descriptor. With firstSlot 10 and three components, slots 10 to 12 are filled.
      params.values.items[descriptor.firstSlot + j] = value;
      params.previousValues.items[descriptor.firstSlot + j] = value;
      descriptor.initialValues.push(value);
    }
  }
}

void readImages(EngineContext& context, BlockCursor<uint16_t>& words, BlockCursor<uint32_t>& table,
                BlockCursor<uint8_t>& blob) {
  // A count of zero is valid and leaves the image table and blob untouched.
  const uint16_t arrayCount = words.next();
  for (int32_t i = 0; i < arrayCount; ++i) {
    ImageArray* array = new ImageArray();
    array->load(table.at, table.end, blob.at, blob.end);
    context.addImageArray(array);
  }
}

void readLinks(EngineContext& context, BlockCursor<uint16_t>& words) {
  const int32_t sceneCount = context.scenes.count;
  const uint16_t* linkCounts = words.take(static_cast<size_t>(sceneCount));
  size_t linkTotal = 0;
  for (int32_t s = 0; s < sceneCount; ++s) linkTotal += linkCounts[s];
  // All keys come first, then all values in the same order.
  const uint16_t* keys = words.take(linkTotal);
  // The index runs on across scenes. With link counts 2 and 1, the keys are k0 k1 k2 and the
  // values v0 v1 v2; scene 0 gets pairs 0 and 1, scene 1 gets pair 2.
  const uint16_t* values = words.take(linkTotal);
  size_t next = 0;
  for (int32_t s = 0; s < sceneCount; ++s) {
    for (int32_t l = 0; l < linkCounts[s]; ++l, ++next) context.scenes.items[s]->addLink(keys[next], values[next]);
  }
}
}  // namespace

// The order of calls is the data format: each reader starts where the last one left the shared
// cursors, so a reader that takes one value too many or too few misplaces all that follows in that
// block.
ProjectReadCounts loadProject(const ProjectBlocks& blocks) {
  EngineContext& context = EngineContext::instance();
  BlockCursor<uint16_t> words(blocks.words, blocks.wordCount, "word stream");
  BlockCursor<float> floats(blocks.floats, blocks.floatCount, "float stream");
  BlockCursor<uint32_t> table(blocks.imageTable, blocks.imageTableCount, "image table");
  BlockCursor<uint8_t> blob(blocks.imageBlob, blocks.imageBlobSize, "image blob");

  const int32_t sceneCount = words.next();
  const int32_t clipCount = words.next();
  const int32_t paramCount = words.next();
  createScenes(context, words, sceneCount);
  // The clip count includes the scenes' own clips: 8 scenes and 20 clips create 12 more here.
  for (int32_t c = sceneCount; c < clipCount; ++c) context.clips.push(new Clip());
  // Parameters must exist before the tracks are read, because readTracks checks ids against the
  // descriptor count.
  for (int32_t p = 0; p < paramCount; ++p) context.params.addParam(words.next());

  readClipTimes(context, floats);
  readTracks(context, words);
  readKeys(context, floats);
  readKeyFlags(context, words);
  readInitialValues(context.params, floats);

  // Joints resolve their parameter ids against the table just filled.
  loadMeshes();

  readImages(context, words, table, blob);
  readLinks(context, words);

  return ProjectReadCounts{words.consumed(blocks.words), table.consumed(blocks.imageTable),
                           floats.consumed(blocks.floats), blob.consumed(blocks.imageBlob)};
}

// Works without the engine context, so it can be called before the project is loaded.
float endSceneStart(const ProjectBlocks& blocks) {
  // The same accumulation as the full read, over the scenes' own clips.
  BlockCursor<uint16_t> words(blocks.words, blocks.wordCount, "word stream");
  BlockCursor<float> floats(blocks.floats, blocks.floatCount, "float stream");
  const int32_t sceneCount = words.next();
  words.take(2);  // the clip and parameter counts
  const uint16_t* kinds = words.take(static_cast<size_t>(sceneCount));
  float start = 0.0f;
  // A negative value marks that no end scene has been found yet and is also the result when there
  // is none.
  float earliest = -1.0f;
  for (int32_t s = 0; s < sceneCount; ++s) {
    // Each scene's distance is added whatever its kind, since later starts build on it. Distances
    // 0, 16, 8 with only the third an end scene return 24.
    start = start + floats.next();
    if (kinds[s] == SceneKindEnd && (earliest < 0.0f || start < earliest)) earliest = start;
  }
  return earliest;
}

ProjectBlocks embeddedProject() {
  // The values are positional and must follow the field order of ProjectBlocks: words, image
  // table, floats, image blob.
  return ProjectBlocks{projectWords,      projectWordCount, projectImageTable, projectImageTableCount,
                       projectFloats,     projectFloatCount, projectImageBlob, projectImageBlobSize};
}
