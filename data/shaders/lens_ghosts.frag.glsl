#version 430
// Program lens_ghosts: five reflections of the bright parts of the
// picture (inputs 2 and 0), each mirrored through the screen centre at its
// own scale and tinted with its own colour of the rainbow, as the surfaces
// of a lens stack would throw them. The ghosts fade towards the rim of the
// lens, which is a circle whatever the picture's aspect. The sum is drawn
// over nothing (alpha 1), ready to be added to a picture. Unit 1 is sampled
// but takes no part.

in vec2 uv;

layout(location = 1000) uniform vec2 texelSize;

// Samplers take locations of their own (1003 + unit): left to the driver they
// could land on a location that a pass sets, such as 0.
layout(location = 1003, binding = 0) uniform sampler2D picture;
layout(location = 1004, binding = 1) uniform sampler2D unusedInput;
layout(location = 1005, binding = 2) uniform sampler2D glow;

layout(location = 0) out vec4 ghosts;

// Scale of each ghost about the centre (negative: mirrored) and its hue.
const float SCALES[5] = float[5](-0.45, -0.8, -1.25, 0.6, -2.1);
const float HUES[5] = float[5](0.0, 0.18, 0.38, 0.58, 0.8);

vec3 rainbow(float hue) {
  return clamp(abs(fract(hue + vec3(0.0, 2.0, 1.0) / 3.0) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
}

void main() {
  vec4 ignored = texture(unusedInput, uv);
  float aspect = texelSize.y > 0.0 ? texelSize.y / texelSize.x : 1.0;
  vec2 centred = uv - 0.5;
  vec3 sum = vec3(0.0);
  for (int k = 0; k < 5; ++k) {
    vec2 q = 0.5 + centred * SCALES[k];
    vec2 rim = (q - 0.5) * vec2(aspect, 1.0) * 2.0;
    float window = 1.0 - smoothstep(0.55, 1.0, length(rim));
    vec3 light = texture(glow, q).rgb + 0.25 * max(texture(picture, q).rgb - 1.0, 0.0);
    sum += light * rainbow(HUES[k]) * window * (0.12 / (1.0 + float(k)));
  }
  ghosts = vec4(sum, 1.0);
}
