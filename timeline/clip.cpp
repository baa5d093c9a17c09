// Looking up the links of a scene clip.
#include "timeline/clip.h"

namespace {
// linkValue returns a reference, so its "none" value needs static storage; a reference to a
// temporary -1 would dangle after the return.
const int32_t kNoLink = -1;
}

int32_t Clip::findLink(int32_t key, int32_t occurrence) const {
  int32_t seen = 0;
  for (int32_t i = 0; i < links.count; ++i) {
    if (links.items[i].key != key) continue;
    if (seen == occurrence) return i;
    ++seen;
  }
  return -1;
}

const int32_t& Clip::linkValue(int32_t key, int32_t occurrence) const {
  int32_t index = findLink(key, occurrence);
  return index < 0 ? kNoLink : links.items[index].value;
}
