// GPU memory held by a render graph's textures, measured from the driver's
// own level sizes and formats (every allocated mip level counts).
#pragma once
#include <cstddef>
#include <cstdint>

class RenderGraph;

size_t textureBytes(uint32_t texture);
// Every texture the graph's nodes own: targets, histories, states, scratch
// and pyramid targets; each texture counted once.
size_t graphTextureBytes(const RenderGraph& graph);
