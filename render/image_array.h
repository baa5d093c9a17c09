// One GL_TEXTURE_2D_ARRAY made from a group of the embedded PNG images.
#pragma once
#include <cstdint>

struct ImageArray {
  int32_t layerCount;
  uint32_t texture;  // GL texture name
  int32_t width;
  int32_t height;

  // Reads a u32 image count at the table cursor, then per image its u32 byte
  // size and that many bytes of PNG at the blob cursor; both cursors are left
  // behind what was read.
  void load(const uint32_t*& tableCursor, const uint8_t*& blobCursor);
  // The same, never reading at or past tableEnd or blobEnd: a table or blob
  // that ends early, a PNG that does not decode, or images of different
  // sizes in one array end the show with a message.
  void load(const uint32_t*& tableCursor, const uint32_t* tableEnd, const uint8_t*& blobCursor,
            const uint8_t* blobEnd);
};

// The GL texture of the engine context's image array `i` (which must exist).
uint32_t imageArrayTexture(int32_t i);
