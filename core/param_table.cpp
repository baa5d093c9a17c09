// Growing the parameter table at load time.
#include "core/param_table.h"

// Parameters are appended to flat arrays. Each descriptor notes the slot count before its zeros go
// in: with slots 0 to 3 taken, a three-component parameter starts at 4.
int32_t ParamTable::addParam(int32_t componentCount) {
  ParamDescriptor descriptor;
  descriptor.componentCount = componentCount;
  descriptor.firstSlot = values.count;
  descriptors.push(descriptor);
  for (int32_t i = 0; i < componentCount; ++i) {
    values.push(0.0f);
    previousValues.push(0.0f);
  }
  // Only ever widens: after sizes 2, 4 and 3 the count is 4.
  if (scratch.count < componentCount) {
    scratch.reserve(componentCount + 1);
    scratch.count = componentCount;
  }
  return descriptors.count - 1;
}

void ParamTable::clear() {
  values.clear();
  previousValues.clear();
  descriptors.clear();
  scratch.clear();
}
