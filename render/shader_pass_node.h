// ShaderPassNode: the plain pass, one program over a fullscreen triangle.
#pragma once
#include "render/render_node.h"

class ShaderPassNode : public RenderNode {
 public:
  int32_t program;
  int32_t extraUniformLocation;  // −1: none
  float extraUniformValue;

  ShaderPassNode(int32_t width, int32_t height, int32_t program, float scale, int32_t colourCount, bool mipmaps,
                 bool renderOnce, bool hasDepth);
  // Without a program: `program` reads 0 until setProgram.
  ShaderPassNode(int32_t width, int32_t height, float scale, int32_t colourCount, bool mipmaps, bool renderOnce,
                 bool hasDepth);

  int32_t programIndex() override { return program; }
  void setExtraUniform(int32_t location, float value) override;
  void render(float time, int32_t index) override;
  void setProgram(int32_t newProgram) override { program = newProgram; }
};
