#include "core/heap.h"
#include "timeline/track.h"
