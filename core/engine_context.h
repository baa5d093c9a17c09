// EngineContext: the one object through which the subsystems share state.
// Created on the first instance() call and never destroyed; it frees nothing
// it points to (everything lives until the process ends).
#pragma once
#include <cstdint>

#include "core/dyn_array.h"
#include "core/param_table.h"

struct Clip;
class Scene;
class RenderGraph;
class EnvironmentMap;
struct TextItem;
struct ImageArray;
struct Mesh;

// Takes nothing and returns a new scene of its kind (or null).
typedef Scene* (*SceneFactory)();

class EngineContext {
 public:
  static EngineContext& instance();

  DynArray<Clip*> clips;
  ParamTable params;
  DynArray<Scene*> scenes;
  DynArray<SceneFactory> sceneFactories;
  RenderGraph* postGraph = nullptr;
  RenderGraph* sceneGraph = nullptr;
  uint32_t scratchImage = 0;      // 128x128 GL_RGBA32F, image unit 0
  uint32_t tileCounterImage = 0;  // 512x256 GL_R32I, image unit 1
  DynArray<DynArray<int32_t>*> uniformLocations;
  EnvironmentMap* blankEnvironmentMap = nullptr;
  DynArray<EnvironmentMap*> environmentMaps;
  uint32_t textLayerTexture = 0;
  DynArray<TextItem*> textItems;
  DynArray<ImageArray*> imageArrays;
  DynArray<Mesh*> meshes;

  // Null for a negative index or one not below the count.
  EnvironmentMap* environmentMap(int32_t i) const;
  int32_t environmentMapCount() const { return environmentMaps.count; }
  int32_t addEnvironmentMap(EnvironmentMap* map);

  TextItem* textItem(int32_t i) const { return textItems.items[i]; }
  int32_t textItemCount() const { return textItems.count; }
  int32_t addTextItem(TextItem* item);

  void addMesh(Mesh* mesh) { meshes.push(mesh); }
  Mesh* mesh(int32_t i) const { return meshes.items[i]; }

  void addImageArray(ImageArray* array) { imageArrays.push(array); }
  int32_t imageArrayCount() const { return imageArrays.count; }

  void addClip(Clip* clip) { clips.push(clip); }

 private:
  EngineContext() = default;
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;
};
