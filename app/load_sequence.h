// The last load step of start-up: the swap interval, the environment maps
// (the blank one and those of the built-in table), the two shared image
// textures, the text layers, the captures and six warm-up renders per scene.
// One loading step per text item, per environment map and per scene.
#pragma once

void runLoadSequence();

// The shared image textures (scratchImage 128x128 RGBA32F, tileCounterImage
// 512x256 R32I); nothing when they exist already.
void createSharedImages();

// Warm-up renders per scene.
constexpr int WARM_UP_RENDERS = 6;
