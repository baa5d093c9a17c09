// Program particle_sprites_soft, fragment stage, own part (after particle_common.frag.glsl): a
// soft Gaussian disc swept along the motion, fading out where it comes close
// to the scene behind it (where that counts) instead of being cut.

vec3 spriteLight(vec3 full, bool exempt) {
  vec2 q = vec2(max(abs(sprite.local.x) - sprite.halfLength, 0.0), sprite.local.y);
  float disc = exp(-2.0 * dot(q, q));
  float fade = 1.0;
  if (!exempt) {
    float behind = texelFetch(scene, ivec2(gl_FragCoord.xy), 0).a - sprite.distance;
    fade = clamp(behind / (0.05 * sprite.distance + 0.001), 0.0, 1.0);
  }
  return full * disc * fade;
}
