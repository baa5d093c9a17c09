// Program particle_sprites, fragment stage, own part (after particle_common.frag.glsl): a
// hexagonal aperture swept along the motion. Fragments outside the hexagon,
// or behind the scene where that counts, are discarded.

vec3 spriteLight(vec3 full, bool exempt) {
  vec2 q = vec2(max(abs(sprite.local.x) - sprite.halfLength, 0.0), abs(sprite.local.y));
  if (max(q.x * 0.866025 + q.y * 0.5, q.y) > 1.0) discard;
  if (!exempt && sprite.distance > texelFetch(scene, ivec2(gl_FragCoord.xy), 0).a) discard;
  return full;
}
