// The lowest engine layer may not use the outer ring.
#include "core/heap.h"
#include "devkit/frame_capture.h"
