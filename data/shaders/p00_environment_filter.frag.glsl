#version 430
// Program 0: environment map filter.
//
// Fills one face of one roughness level of an environment map: every pixel
// integrates the source cube map over a cone around its own direction. The
// glossy kernel weights the cone with the GGX-shaped lobe of the level's
// roughness and reads the source at a level that grows with it; the wide
// kernel (location 20) spreads 200 samples over a narrow cone and weights
// them down by their luminance, so a few bright texels do not dominate.
// Drawn once per face and level while the maps are precalculated.

in vec2 texCoord;

layout(location = 0) uniform float roughnessIn;                      // L / 10
layout(location = 2) uniform vec3 faceDirection = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 faceUp = vec3(0.0, 1.0, 0.0);
layout(location = 10) uniform float sampleFactor = 1.0;              // (256 / size)^2 x strength
layout(location = 20) uniform float wideKernel = 0.0;                // above 0.5: the wide kernel
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;                      // (1 / size, 1 / size)

// Samplers take locations of their own (1003 + unit): left to the driver they
// could land on a location that a pass sets, such as 0.
layout(location = 1003, binding = 0) uniform samplerCube source;

layout(location = 0) out vec4 filtered;

const float PI = 3.14159265358979;

// Integer hash; int arithmetic wraps in GLSL, as the hash expects.
int hashInt(int n) {
  n = (n << 13) ^ n;
  return (n * (n * n * 15731 + 789221) + 1376312589) & 0x7fffffff;
}

// Lattice noise of the cell holding p: -0.5 to about 1.5.
float latticeNoise(vec3 p) {
  ivec3 k = ivec3(floor(p));
  return float(hashInt(k.x + 57 * k.y + 113 * k.z)) / 1.07374e9 - 0.5;
}

// v turned about the unit axis a by the angle t.
vec3 rotateAbout(vec3 v, vec3 a, float t) {
  return v * cos(t) + cross(a, v) * sin(t) + a * dot(a, v) * (1.0 - cos(t));
}

float glossyLobe(float x, float alpha) {
  float a2 = alpha * alpha;
  float d = x * x * (a2 - 1.0) + 1.0;
  return a2 / (d * d);
}

float luminanceWeight(vec3 q) {
  return 1.0 / (1.0 + max(0.0, dot(q, vec3(0.2126, 0.7152, 0.0722))));
}

bool isNan(float x) {
  return (floatBitsToUint(x) & 0x7fffffffu) > 0x7f800000u;
}

void main() {
  vec2 g = gl_FragCoord.xy;
  float size = 1.0 / texelSize.x;

  // 1. The pixel's direction: a 90 degree view along the face direction.
  vec3 f = normalize(vec3((g - 0.5 * size) / size, -0.5 / tan(1.57075 * 90.0 / 180.0)));
  vec3 right = cross(faceDirection, faceUp);
  vec3 d = right * f.x + faceUp * f.y - faceDirection * f.z;

  // 2, 3. Roughness and the kernel's settings.
  float rho = clamp(roughnessIn, 0.1, 0.999);
  bool wide = wideKernel > 0.5;
  float n;
  float maxAngle;
  float level;
  if (wide) {
    n = 200.0;
    maxAngle = max(0.05, 0.2 * rho);
    level = 0.1;
  } else {
    n = 2000.0 * sampleFactor;
    if (rho == 0.1) n *= 5.0;
    maxAngle = PI / 2.0;
    level = 5.0 * pow((rho - 0.1) * 0.9, 0.4);
  }
  bool sqrtAngle = wide || rho > 0.4;

  // 4. Runs: each keeps its own small weighted sum.
  float runs = wide ? 1.0 : floor(sqrt(n));
  vec3 total = vec3(0.0);
  for (float b = 0.0; b < runs; b += 1.0) {
    vec3 sum = vec3(0.0);
    float weightSum = 0.0;
    float end = (b + 1.0) * n / runs;
    for (float i = b * n / runs; i < end; i += 1.0) {
      // 5. One sample of the cone.
      float u = fract(50.0 * (0.5 + latticeNoise(vec3(g * 1000.0, i))));
      float theta = (sqrtAngle ? sqrt(u) : u) * maxAngle;
      float phi = i * 2.0 * PI / n;
      vec3 reference = vec3(0.0, 1.0, 0.0);
      if (wide) {
        reference = normalize(vec3(latticeNoise(vec3(g * 1050.0, i)), latticeNoise(vec3(g * 1060.0, 234.0 * i)),
                                   latticeNoise(vec3(g * 700.0, 43.0 * i))));
      }
      vec3 axis = rotateAbout(normalize(cross(reference, d)), d, phi);
      vec3 direction = rotateAbout(d, axis, theta);
      float weight;
      if (wide) {
        weight = exp(-2.5 * u * u);
      } else {
        float c = cos(theta);
        weight = c * glossyLobe(c, rho);
        if (rho <= 0.4) weight *= theta;
      }
      vec3 colour = textureLod(source, direction, level).rgb;
      if (wide) weight *= luminanceWeight(colour);
      sum += weight * colour;
      weightSum += weight;
    }
    total += sum / weightSum;
  }

  // 6. The plain mean of the run means; not a number gives black.
  vec3 result = total / runs;
  if (isNan(result.r) || isNan(result.g) || isNan(result.b)) result = vec3(0.0);
  filtered = vec4(result, 1.0);
}
