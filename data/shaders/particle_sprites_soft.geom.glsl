// Program particle_sprites_soft, geometry stage, own part (after particle_common.geom.glsl): a
// soft disc, dimmed as it stretches.

// The soft disc fades out by two radii, along and across.
vec2 spriteExtent() { return vec2(2.0, 2.0); }

float spriteSpread(float radius, float trailPixels) { return 1.0 / (1.0 + trailPixels / (2.5 * radius)); }
