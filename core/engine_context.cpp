// The engine context singleton and its small accessors.
#include "core/engine_context.h"

#include <new>


EngineContext& EngineContext::instance() {
  // Constructed in place on first use and never destroyed: no teardown code
  // runs at exit, exactly like every other object made during loading.
  alignas(EngineContext) static unsigned char storage[sizeof(EngineContext)];
  static EngineContext* context = new (storage) EngineContext();
  return *context;
}

EnvironmentMap* EngineContext::environmentMap(int32_t i) const {
  if (i < 0 || i >= environmentMaps.count) return nullptr;
  return environmentMaps.items[i];
}

int32_t EngineContext::addEnvironmentMap(EnvironmentMap* map) {
  environmentMaps.push(map);
  return environmentMaps.count - 1;
}

int32_t EngineContext::addTextItem(TextItem* item) {
  textItems.push(item);
  return textItems.count - 1;
}

