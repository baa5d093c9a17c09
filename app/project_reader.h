// Reading the project data: four read-only blocks (a u16 word stream, a u32
// image table, an f32 stream and the PNG files end to end) turned into the
// scenes, clips, parameters, image arrays and scene links of the engine
// context in one forward pass. The blocks are trusted as to their meaning,
// but no read ever goes past a block's end: running out is a fatal error
// that names the block.
#pragma once
#include <cstddef>
#include <cstdint>

struct ProjectBlocks {
  const uint16_t* words;
  size_t wordCount;
  const uint32_t* imageTable;
  size_t imageTableCount;
  const float* floats;
  size_t floatCount;
  const uint8_t* imageBlob;
  size_t imageBlobSize;
};

// How much of each block a load consumed.
struct ProjectReadCounts {
  size_t words;
  size_t imageTableValues;
  size_t floats;
  size_t imageBytes;
};

// The blocks compiled into the program.
ProjectBlocks embeddedProject();

// Where the first end scene starts, in beats, read from the head of the
// blocks alone (nothing is built); negative when there is none.
float endSceneStart(const ProjectBlocks& blocks);

// Precondition: the engine context holds the scene factories and no scenes,
// clips or parameters. Loads the mesh file between the parameters and the
// images, and needs a current GL context when the data holds images.
ProjectReadCounts loadProject(const ProjectBlocks& blocks);
