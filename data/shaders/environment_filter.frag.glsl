#version 430
// Program 0: environment map filter.
//
// Fills one face of one roughness level of an environment map: every pixel
// integrates the source cube map over a cone around its own direction. The
// glossy kernel weights the cone with the GGX-shaped lobe of the level's
// roughness and reads the source at a level that grows with it; the wide
// kernel (location 20) spreads 200 samples over a narrow cone and weights
// them down by their luminance, so a few bright texels do not dominate.
// Drawn once per level while the maps are precalculated: the six faces side
// by side in one atlas, each pixel's runs (or, in the wide kernel, its
// samples) split into groups stacked below the faces, so that a small level
// still spreads over many tiles of a tiled rasterizer. A gather draw per face
// then adds a pixel's group sums up. Drawn with pass 0 it fills one face
// directly.

in vec2 texCoord;

layout(location = 0) uniform float roughnessIn;                      // L / 10
layout(location = 2) uniform vec3 faceDirection = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 faceUp = vec3(0.0, 1.0, 0.0);
layout(location = 10) uniform float sampleFactor = 1.0;              // (256 / size)^2 x strength
layout(location = 20) uniform float wideKernel = 0.0;                // above 0.5: the wide kernel
// 0: one face, the filtered colour; 1: the atlas of group sums; 2: gather
// the group sums of face `gatherFace` into its filtered colour.
layout(location = 21) uniform float atlasPass = 0.0;
layout(location = 22) uniform float gatherFace = 0.0;
layout(location = 30) uniform float groupCount = 1.0;                // groups per pixel in the atlas
layout(location = 40) uniform vec3 atlasForward[6];                  // the faces of the atlas, left to right
layout(location = 46) uniform vec3 atlasUp[6];
layout(location = 999) uniform vec4 globalVector;
layout(location = 1000) uniform vec2 texelSize;                      // (1 / size, 1 / size)

// Samplers take locations of their own (1003 + unit): left to the driver they
// could land on a location that a pass sets, such as 0.
layout(location = 1003, binding = 0) uniform samplerCube source;
layout(location = 1004, binding = 1) uniform sampler2D groupSums;  // the atlas, in the gather pass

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

// A sample's direction: turned by theta away from d, at the azimuth whose
// cosine and sine are cp and sp. The axis of the turn is the unit vector n0
// perpendicular to d, turned about d by the azimuth; n0 and b = d x n0 make
// a frame around d, so both turns come down to this one combination.
vec3 coneDirection(vec3 d, vec3 n0, vec3 b, float cosTheta, float sinTheta, float cp, float sp) {
  return d * cosTheta + sinTheta * (sp * n0 - cp * b);
}

// Lattice noise of the cell (k.x, k.y, floor(z)) with the cell's first two
// coordinates folded into `base` = k.x + 57 k.y ahead of the loop.
float latticeNoiseOf(int base, float z) {
  return float(hashInt(base + 113 * int(floor(z)))) / 1.07374e9 - 0.5;
}

int cellBase(vec2 p) {
  ivec2 k = ivec2(floor(p));
  return k.x + 57 * k.y;
}

// Pass 2: a face pixel's group sums added up: (colour sum, weight sum).
vec4 gather(vec2 g, float size) {
  ivec2 p = ivec2(g) + ivec2(int(gatherFace) * int(size), 0);
  vec4 sum = vec4(0.0);
  for (int k = 0; k < int(groupCount); ++k) sum += texelFetch(groupSums, p + ivec2(0, k * int(size)), 0);
  return sum;
}

void main() {
  float size = 1.0 / texelSize.x;
  vec2 g = gl_FragCoord.xy;
  vec3 forward = faceDirection, up = faceUp;
  bool atlas = atlasPass > 0.5 && atlasPass < 1.5;
  float group = 0.0;
  if (atlasPass > 1.5) {
    vec4 sum = gather(g, size);
    vec3 result = sum.rgb / sum.a;
    if (isNan(result.r) || isNan(result.g) || isNan(result.b)) result = vec3(0.0);
    filtered = vec4(result, 1.0);
    return;
  }
  if (atlas) {
    // The pixel centre on its own face: the same g as a direct draw.
    vec2 cell = floor(g / size);
    g -= cell * size;
    int face = int(cell.x);
    forward = atlasForward[face];
    up = atlasUp[face];
    group = cell.y;
  }

  // 1. The pixel's direction: a 90 degree view along the face direction.
  vec3 f = normalize(vec3((g - 0.5 * size) / size, -0.5 / tan(1.57075 * 90.0 / 180.0)));
  vec3 right = cross(forward, up);
  vec3 d = right * f.x + up * f.y - forward * f.z;

  // 2, 3. Roughness and the kernel's settings. Selected without branches:
  // the source level then stays a function of uniforms alone, and the
  // driver picks its mip levels once per draw instead of per pixel.
  float rho = clamp(roughnessIn, 0.1, 0.999);
  bool wide = wideKernel > 0.5;
  float n = wide ? 200.0 : 2000.0 * sampleFactor * (rho == 0.1 ? 5.0 : 1.0);
  float maxAngle = wide ? max(0.05, 0.2 * rho) : PI / 2.0;
  float level = wide ? 0.1 : 5.0 * pow((rho - 0.1) * 0.9, 0.4);
  bool sqrtAngle = wide || rho > 0.4;
  bool thetaWeight = rho <= 0.4;

  // 4. Runs: each keeps its own small weighted sum. This pixel's group
  // takes a contiguous share of the runs (of the samples, in the wide
  // kernel, whose one run the gather divides).
  float groups = atlas ? groupCount : 1.0;
  float runs = wide ? 1.0 : floor(sqrt(n));
  float azimuthStep = 2.0 * PI / n;
  int angleBase = cellBase(g * 1000.0);
  vec4 partial = vec4(0.0);
  if (!wide) {
    // 5. The glossy kernel's reference vector is (0, 1, 0) for every
    // sample, so the frame around d is the same for the whole pixel.
    vec3 n0 = normalize(cross(vec3(0.0, 1.0, 0.0), d));
    vec3 b = cross(d, n0);
    float a2 = rho * rho;
    float firstRun = floor(group * runs / groups), endRun = floor((group + 1.0) * runs / groups);
    for (float r = firstRun; r < endRun; r += 1.0) {
      vec3 sum = vec3(0.0);
      float weightSum = 0.0;
      float end = (r + 1.0) * n / runs;
      for (float i = r * n / runs; i < end; i += 1.0) {
        float u = fract(50.0 * (0.5 + latticeNoiseOf(angleBase, i)));
        float theta = (sqrtAngle ? sqrt(u) : u) * maxAngle;
        float phi = i * azimuthStep;
        float c = cos(theta);
        vec3 direction = coneDirection(d, n0, b, c, sin(theta), cos(phi), sin(phi));
        float lobe = c * c * (a2 - 1.0) + 1.0;
        float weight = c * a2 / (lobe * lobe);
        if (thetaWeight) weight *= theta;
        sum += weight * textureLod(source, direction, level).rgb;
        weightSum += weight;
      }
      partial.rgb += sum / weightSum;
    }
    partial.a = endRun - firstRun;
  } else {
    // The wide kernel draws a reference vector per sample.
    int baseA = cellBase(g * 1050.0), baseB = cellBase(g * 1060.0), baseC = cellBase(g * 700.0);
    float first = floor(group * n / groups), end = floor((group + 1.0) * n / groups);
    for (float i = first; i < end; i += 1.0) {
      float u = fract(50.0 * (0.5 + latticeNoiseOf(angleBase, i)));
      float theta = sqrt(u) * maxAngle;
      float phi = i * azimuthStep;
      vec3 reference = normalize(vec3(latticeNoiseOf(baseA, i), latticeNoiseOf(baseB, 234.0 * i),
                                      latticeNoiseOf(baseC, 43.0 * i)));
      vec3 n0 = normalize(cross(reference, d));
      vec3 b = cross(d, n0);
      vec3 direction = coneDirection(d, n0, b, cos(theta), sin(theta), cos(phi), sin(phi));
      vec3 colour = textureLod(source, direction, level).rgb;
      float weight = exp(-2.5 * u * u) * luminanceWeight(colour);
      partial += vec4(weight * colour, weight);
    }
  }
  if (atlas) {
    filtered = partial;
    return;
  }

  // 6. The plain mean of the run means; not a number gives black.
  vec3 result = partial.rgb / partial.a;
  if (isNan(result.r) || isNan(result.g) || isNan(result.b)) result = vec3(0.0);
  filtered = vec4(result, 1.0);
}
