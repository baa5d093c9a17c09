// A contact sheet: pictures scaled down (box filter) and laid out in rows
// on a dark ground, in the order given.
#pragma once
#include <vector>

#include "devkit/frame_capture.h"

// Each cell is `cellWidth` wide with the pictures' aspect; `columns` per row.
Picture makeContactSheet(const std::vector<const Picture*>& pictures, int cellWidth, int columns);
// `picture` scaled to width x height by averaging the source pixels each
// target pixel covers.
Picture scaleDown(const Picture& picture, int width, int height);
