// Program particle_sprites_soft, vertex stage, own part (after particle_common.vert.glsl): the
// second particle sprite variant has a sprite radius of its own: 811 pixels
// at one unit of distance, shrinking with distance, never below one pixel.
// No depth of field.

layout(location = 811) uniform float spriteSize = 1.0;

float spriteRadius(vec3 position, float distance) { return max(spriteSize / max(distance, 0.001), 1.0); }
