// Program particle_sprites, geometry stage, own part (after particle_common.geom.glsl): a
// hexagonal sprite whose colour is scaled so that it keeps its energy
// however wide it is blurred or stretched.

// The hexagon's corner lies 1 / cos 30 degrees out; across, one radius.
vec2 spriteExtent() { return vec2(1.1547, 1.0); }

// Energy of a radius-1 sprite, spread over the blurred, stretched shape.
float spriteSpread(float radius, float trailPixels) {
  return 1.0 / (radius * radius * (1.0 + trailPixels / (1.7 * radius)));
}
