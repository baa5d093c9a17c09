// Rendering text items into the text layer array. Glyphs are drawn at four
// times the layer resolution, box-filtered 2:1 by the copy program, then
// resampled by program text_resample; the optional signed distance is computed on the
// CPU at the middle resolution.
#include "text/text_layers.h"

#include "gl/gl_entry_table.h"
#include "core/load_progress.h"
#include "core/engine_context.h"
#include "core/heap.h"
#include "core/scalar_math.h"
#include "render/pass_conventions.h"
#include "render/render_target.h"
#include "shaders/shader_program_table.h"
#include "text/distance_transform.h"
#include "text/outline_font.h"

namespace {
// Draws text items with the fixed-function pipeline and packs the results into one array texture.
// buildTextLayers creates three scratch targets, has renderTextItem fill one slice of a CPU buffer
// per item, and uploads the buffer at the end. For each item, drawLine paints the lines at 4x,
// then resampleInto reduces them to 2x and 1x, with signedDistanceIntoAlpha working on the 2x
// pixels in between. Read-backs take whatever target is bound, so each one must come after its
// draw and before the unbind. The Corbel fonts must exist before any of this runs.
constexpr int32_t kSize4x = 4 * TEXT_LAYER_SIZE;
constexpr int32_t kSize2x = 2 * TEXT_LAYER_SIZE;
constexpr float kLineHeight = 106.666664f;  // the square's height over 12 lines
constexpr size_t kLayerFloats = size_t(TEXT_LAYER_SIZE) * TEXT_LAYER_SIZE * 4;

// Puts the orthographic projection into the modelview matrix, which must be the current matrix
// mode; renderTextItem leaves the projection matrix at identity. The y axis runs downwards, so the
// negative y scale keeps glyphs upright. One em becomes one line height.
void lineTransform(float x, float y) {
  glLoadIdentity();
  glOrtho(0, 1280, 1280, 0, 0, 1000);
  glTranslatef(x, y, -100.0f);
  glScalef(kLineHeight, -kLineHeight, 100.0f);
}

void drawLine(const char* text, float y) {
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glMatrixMode(GL_MODELVIEW);
  lineTransform(640.0f, y);
  // Lays down blue with no green: the two glyphs of "AB" get 1/3 and 2/3.
  corbelSolid.drawStringGradient(text, 0.0f);
  // Nine offset copies of the outline (a unit is four pixels here) make the
  // green band around every glyph.
  glLineWidth(1.0f);
  // With blending off, overlapping copies overwrite each other; added up, their blue values would
  // no longer identify a glyph.
  glDisable(GL_BLEND);
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      lineTransform(640.0f + dx, y + dy);
      corbelOutline.drawStringGradient(text, 1.0f);
    }
  }
  lineTransform(640.0f, y);
  glEnable(GL_BLEND);
  // Adding pure red leaves the green and blue already drawn untouched.
  glBlendFunc(GL_ONE, GL_ONE);
  glColor3f(1.0f, 0.0f, 0.0f);  // red adds up inside the glyphs
  corbelSolid.drawString(text, true);
  glColor3f(0.0f, 1.0f, 0.0f);
  glDisable(GL_BLEND);
}

// Leaves the target bound so the caller can read its pixels; the caller must unbind it.
void resampleInto(RenderTarget* target, int32_t program, const RenderTarget* source) {
  target->bindForDrawing();
  shaderPrograms.use(program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source->colourTexture(0));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  drawFullscreenTriangle();
}

// Alpha becomes the signed distance: outside distances scaled so the
// largest is 1, inside distances negative with the same scale. Both grids
// seed their feature pixels with 1.0.
void signedDistanceIntoAlpha(float* pixels, int32_t size) {
  const size_t count = size_t(size) * size;
  auto* grid = static_cast<float*>(heapAlloc(sizeof(float) * count));
  // The seed of 1 stays in the result: a pixel 3 away from the nearest glyph pixel gets a squared
  // value of 1 + 9 = 10, so its root is about 3.16.
  for (size_t i = 0; i < count; ++i) grid[i] = pixels[i * 4] >= 0.5f ? 1.0f : 1e20f;
  distanceTransform2D(grid, size, size);
  float largest = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    grid[i] = squareRoot(grid[i]);
    largest = maximum(largest, grid[i]);
  }
  // One scale serves both sides, so equal distances inside and outside differ only in sign. If the
  // largest is 50, a distance of 10 becomes 0.2.
  float s = 1.0f / largest;
  for (size_t i = 0; i < count; ++i) {
    float a = grid[i] * s;
    // Only a NaN differs from itself; it is stored as 0.
    pixels[i * 4 + 3] = a != a ? 0.0f : a;
  }
  // The mask is read again from red, which the alpha writes did not change, and this test is the
  // exact complement of the first.
  for (size_t i = 0; i < count; ++i) grid[i] = pixels[i * 4] < 0.5f ? 1.0f : 1e20f;
  distanceTransform2D(grid, size, size);
  for (size_t i = 0; i < count; ++i) {
    float h = squareRoot(grid[i]) * s;
    if (h != h) h = 0.0f;
    // Overwrites only the glyph pixels; the others keep the outside distance from the first pass.
    if (pixels[i * 4] >= 0.5f) pixels[i * 4 + 3] = -h;
  }
  heapFree(grid);
}
}  // namespace

void renderTextItem(const TextItem& item, const TextLayerTargets& targets, float* destination) {
  targets.layerTarget4x->bindForDrawing();
  glViewport(0, 0, kSize4x, kSize4x);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (int line = 0; line < TEXT_ITEM_LINES; ++line) {
    float y = static_cast<float>(static_cast<double>(line) * static_cast<double>(kLineHeight) + 80.0);
    drawLine(item.lines[line], y);
  }
  glFlush();
  targets.layerTarget4x->unbindAndRestore();

  resampleInto(targets.layerTarget2x, 7, targets.layerTarget4x);  // bilinear 2:1
  if (item.signedDistance) {
    auto* pixels = static_cast<float*>(heapAlloc(sizeof(float) * 4 * size_t(kSize2x) * kSize2x));
    // The 2x target is still bound from resampleInto. The buffer takes 2560 x 2560 x 16 bytes, 100
    // MiB.
    glReadPixels(0, 0, kSize2x, kSize2x, GL_RGBA, GL_FLOAT, pixels);
    targets.layerTarget2x->unbindAndRestore();
    signedDistanceIntoAlpha(pixels, kSize2x);
    glBindTexture(GL_TEXTURE_2D, targets.layerTarget2x->colourTexture(0));
    // Puts the edited pixels back where the next pass samples them. The float format keeps the
    // negative alpha that a normalised byte format would clamp to 0.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kSize2x, kSize2x, 0, GL_RGBA, GL_FLOAT, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    heapFree(pixels);
  }
  targets.layerTarget2x->unbindAndRestore();

  resampleInto(targets.layerTarget1x, 8, targets.layerTarget2x);
  glUseProgram(0);
  glReadPixels(0, 0, TEXT_LAYER_SIZE, TEXT_LAYER_SIZE, GL_RGBA, GL_FLOAT, destination);
  targets.layerTarget1x->unbindAndRestore();
}

void buildTextLayers() {
  glFlush();
  glFinish();
  glFlush();
  glFinish();
  EngineContext& context = EngineContext::instance();
  const int32_t n = context.textItemCount();
  // An array texture cannot be allocated with zero layers.
  if (n == 0) {
    context.textLayerTexture = 0;
    return;
  }
  GLint viewport[4];
  // renderTextItem changes the viewport, so the caller's is saved here and restored at the end.
  glGetIntegerv(GL_VIEWPORT, viewport);
  TextLayerTargets targets = {new RenderTarget(kSize4x, kSize4x, 1, BYTE_TEXELS, false),
                              new RenderTarget(kSize2x, kSize2x, 1, FLOAT_TEXELS, false),
                              new RenderTarget(TEXT_LAYER_SIZE, TEXT_LAYER_SIZE, 1, FLOAT_TEXELS, false)};
  auto* layers = static_cast<float*>(heapAlloc(sizeof(float) * kLayerFloats * n));
  for (int32_t i = 0; i < n; ++i) {
    // Item i starts at 6,553,600 x i floats (25 MiB each), so the item index becomes the layer
    // index.
    renderTextItem(*context.textItem(i), targets, layers + kLayerFloats * i);
    advanceLoading();
  }
  delete targets.layerTarget4x;
  delete targets.layerTarget2x;
  delete targets.layerTarget1x;
  glEnable(GL_TEXTURE_2D);

  if (context.textLayerTexture) glDeleteTextures(1, &context.textLayerTexture);
  glGenTextures(1, &context.textLayerTexture);
  glBindTexture(GL_TEXTURE_2D_ARRAY, context.textLayerTexture);
  // This storage is immutable: a different item count needs a new texture, hence the delete and
  // generate above. With a single level, the minification filter must not use mipmaps.
  glTexStorage3D(GL_TEXTURE_2D_ARRAY, 1, GL_RGBA32F, TEXT_LAYER_SIZE, TEXT_LAYER_SIZE, n);
  glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, TEXT_LAYER_SIZE, TEXT_LAYER_SIZE, n, GL_RGBA, GL_FLOAT, layers);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);

  // Resets the matrices and colour that drawing the lines changed.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(1.0f, 1.0f, 1.0f);
  heapFree(layers);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
