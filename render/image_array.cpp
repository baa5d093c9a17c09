// Decoding a group of embedded PNGs (stb_image) into the layers of one
// immutable GL_TEXTURE_2D_ARRAY of one RGBA8 level.
#include "render/image_array.h"

#include "core/engine_context.h"

#include "gl/gl_entry_table.h"
#include "core/dyn_array.h"
#include "core/fatal.h"
#include "core/heap.h"

// The decoder draws its memory from the engine heap like everything else.
#define STBI_MALLOC(size) heapAlloc(size)
#define STBI_REALLOC(block, size) heapRealloc(block, size)
// Decoded pixels are engine heap blocks through this mapping, so stbi_image_free below hands them
// back to the same heap.
#define STBI_FREE(block) heapFree(block)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

// Null ends switch both range checks off, so the table and the blob must hold all that the counts
// and sizes promise.
void ImageArray::load(const uint32_t*& tableCursor, const uint8_t*& blobCursor) {
  load(tableCursor, nullptr, blobCursor, nullptr);
}

// Decodes all the images before creating the texture, because the storage call needs the common
// size and the layer count. The upload loop then fills one layer per image in table order.
void ImageArray::load(const uint32_t*& tableCursor, const uint32_t* tableEnd, const uint8_t*& blobCursor,
                      const uint8_t* blobEnd) {
  auto nextSize = [&]() {
    if (tableEnd && tableCursor >= tableEnd) fatalError("The image table ends before its counts are read");
    return *tableCursor++;
  };
  glEnable(GL_TEXTURE_2D);
  layerCount = static_cast<int32_t>(nextSize());
  DynArray<stbi_uc*> pixels;
  pixels.reserve(layerCount + 1);
  for (int32_t i = 0; i < layerCount; ++i) {
    const uint32_t size = nextSize();
    // Compares the bytes left rather than an advanced pointer: with 100 bytes left, a size of 120
    // stops here before the decoder reads anything.
    if (blobEnd && static_cast<size_t>(blobEnd - blobCursor) < size) {
      fatalError("The image blob ends before the sizes of the image table are read");
    }
    int32_t imageWidth = 0, imageHeight = 0, channelsInFile = 0;
    // The final 4 forces RGBA output whatever the file holds, which matches the four bytes per
    // pixel of the upload.
    stbi_uc* decoded = stbi_load_from_memory(blobCursor, static_cast<int>(size), &imageWidth, &imageHeight,
                                             &channelsInFile, 4);
    // Uploading a missing or smaller picture would read past its pixels.
    if (!decoded) fatalError("An embedded image is not a PNG that can be decoded");
    // The first image has nothing to match and sets the size; from then on width and height hold
    // the size of the image before.
    if (i > 0 && (imageWidth != width || imageHeight != height)) {
      fatalError("The embedded images of one array differ in size");
    }
    width = imageWidth;
    height = imageHeight;
    pixels.push(decoded);
    // Images lie back to back: after sizes 300 and 200 the cursor has moved 500 bytes.
    blobCursor += size;
  }
  glActiveTexture(GL_TEXTURE0);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
  glTexStorage3D(GL_TEXTURE_2D_ARRAY, 1, GL_RGBA8, width, height, layerCount);
  for (int32_t i = 0; i < layerCount; ++i) {
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, i, width, height, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.items[i]);
    // GL has read the client memory when the upload call returns, so the layer can be freed at
    // once.
    stbi_image_free(pixels.items[i]);
  }
  // The immutable storage has one level, so sampling stays on level 0 with this filter.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
}

uint32_t imageArrayTexture(int32_t i) { return EngineContext::instance().imageArrays.items[i]->texture; }
