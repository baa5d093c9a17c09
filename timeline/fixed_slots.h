// The slots the engine reads by their fixed place: the generated names of
// data/project/params.txt (timeline/param_slots.h) tied to the places the
// show is built around. An edit of params.txt that moves one of them stops
// the build here instead of moving what the engine reads.
#pragma once
#include "timeline/param_slots.h"  // generated: SLOT_* of every parameter

// Slot 0 overrides the clips' time; the rig (1 to 15).
static_assert(SLOT_TIME_OVERRIDE == 0, "time override: slot 0");
static_assert(SLOT_RIG_ON == 1 && SLOT_RIG_ORIGIN == 2 && SLOT_RIG_ELEVATION == 5 && SLOT_RIG_AZIMUTH == 6 &&
                  SLOT_RIG_DISTANCE == 7 && SLOT_RIG_PITCH == 8 && SLOT_RIG_YAW == 9 && SLOT_RIG_ROLL == 10 &&
                  SLOT_RIG_FOV == 11 && SLOT_RIG_AIM == 12 && SLOT_RIG_TARGET == 13,
              "camera rig: slots 1 to 15");
// The global vector bound to location 999.
static_assert(SLOT_GLOBAL_VECTOR == 16, "global vector: slots 16 to 19");
// The camera: position, view direction, up vector, field of view.
static_assert(SLOT_CAMERA_POSITION == 20 && SLOT_CAMERA_DIRECTION == 23 && SLOT_CAMERA_UP == 26 &&
                  SLOT_CAMERA_FOV == 29,
              "camera: slots 20, 23, 26 and 29");
// The geometry scene's frame: the image array choice and switch of the
// overlay, the three vec2[8] arrays of the final composite; the diagnostic
// view selector.
static_assert(SLOT_OVERLAY_LAYER == 53 && SLOT_OVERLAY_FROM_IMAGES == 63, "overlay: slots 53 and 63");
static_assert(SLOT_POST_PAIRS900 == 337 && SLOT_POST_PAIRS910 == 353 && SLOT_POST_PAIRS920 == 369,
              "composite arrays: slots 337, 353 and 369");
static_assert(SLOT_DIAGNOSTIC_VIEW == 107, "diagnostic view: slot 107");
