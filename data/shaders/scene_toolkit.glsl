#version 430
// Raymarched scene programs, part 1 of 4: the toolkit.
//
// A scene program's fragment text is this toolkit, then one scene description
// (scene_hall.glsl or scene_lattice.glsl), then the hooks both scenes share
// (scene_shared.glsl), then scene_framework.glsl. The
// toolkit holds what a scene description builds with: the uniforms shared by
// scene and framework, the records they exchange, distance primitives, the
// polyhedra of the nineteen face vectors, domain operations, combinations,
// noise and the nearest-shape selection. It draws nothing by itself.
//
// Sections: 1 shared uniforms, 2 records, 3 shape selection, 4 primitives,
// 5 polyhedra, 6 domain operations, 7 combinations, 8 noise, 9 colour helpers.

// ---------------------------------------------------------------------------
// 1. Uniforms read by scene descriptions as well as by the framework.

layout(location = 0) uniform float time;                       // scene time, beats
layout(location = 1) uniform vec3 cameraPosition = vec3(1.0, 1.0, 1.0);
layout(location = 2) uniform vec3 cameraDirection = vec3(0.0, 0.0, -1.0);
layout(location = 3) uniform vec3 cameraUp = vec3(0.0, 1.0, 0.0);
layout(location = 4) uniform float fieldOfView = 60.0;          // vertical, degrees
layout(location = 20) uniform float shapeParamA = 0.0;          // scene-defined shape knobs
layout(location = 21) uniform float shapeParamB = 0.0;
layout(location = 22) uniform float shapeParamC = 0.0;
layout(location = 23) uniform float shapeParamD = 0.0;
layout(location = 51) uniform float rigGain = 1.0;              // master gain of the light rig
layout(location = 53) uniform float floorHeight = 0.0;
layout(location = 570) uniform float skyVariant = 0.0;          // 0 the sky model, 1 void, 2 nebula
layout(location = 571) uniform float skyHazeHeight = 0.15;
layout(location = 572) uniform float skyHazeGain = 1.0;
layout(location = 573) uniform float skyStarDensity = 0.5;
layout(location = 574) uniform vec3 skyZenithColor = vec3(0.0, 0.0, 0.0);
layout(location = 575) uniform vec3 skyHorizonColor = vec3(0.02, 0.025, 0.04);
layout(location = 576) uniform vec3 skyNebulaColor = vec3(0.05, 0.01, 0.06);

const float PI = 3.14159265;
const float TAU = 6.28318531;
const float PHI = 1.61803399;   // sqrt(5) / 2 + 1 / 2
const float NO_HIT = 99999999.0;

// The sky model lives in the framework; scene skies may build on it.
vec3 skyModel(vec3 direction);

// ---------------------------------------------------------------------------
// 2. Records exchanged between scene description and framework.

struct Material {
  vec3 color;
  float metallic;     // reflectance at normal incidence; metalness derives from it
  float roughness;
  vec3 emission;
  float clearcoat;    // 0 none, 1 full, above 1 full with a stronger coat
  vec3 sssColor;
  float height;       // bump height, in world units
};

struct MaterialRef {
  int i;              // material id, 0 to 9
  vec3 color;
  vec3 pos;           // position in the shape's own frame
  float scale;
  vec4 params;
};

struct SurfaceInfo {
  vec3 pos;
  vec3 n;
  vec3 v;             // towards the eye
  float rf;           // normal error
  float weight;
  float pixelsize;    // pixel footprint at the hit
  mat3 worldToLocal;
  mat3 localToWorld;
  float transformationConfidence;
};

struct MarchResult {
  float dist;
  float relativeIterations;
  float error;
};

struct Light {
  vec3 pos;
  vec3 axis;          // tube direction (unit)
  float len;          // tube length, 0 for sphere and point lights
  float radius;       // sphere radius, 0 for point lights
  vec3 color;
  float intensity;
};

Material makeMaterial(vec3 color, float metallic, float roughness) {
  return Material(color, metallic, roughness, vec3(0.0), 0.0, vec3(0.0), 0.0);
}

Material mixMaterial(Material a, Material b, float t) {
  return Material(mix(a.color, b.color, t), mix(a.metallic, b.metallic, t),
                  mix(a.roughness, b.roughness, t), mix(a.emission, b.emission, t),
                  mix(a.clearcoat, b.clearcoat, t), mix(a.sssColor, b.sssColor, t),
                  mix(a.height, b.height, t));
}

// ---------------------------------------------------------------------------
// 3. Shape selection. The scene's sceneShapes(p) calls addShape for every
// shape; the nearest one wins. The material reference is only kept when the
// framework asks for it, so plain distance queries stay cheap.

bool materialMode = false;
float nearestDistance = 1e10;
MaterialRef nearestRef;

void addShape(float d, int id, vec3 color, vec3 pos, float scale, vec4 params) {
  if (d < nearestDistance) {
    nearestDistance = d;
    if (materialMode) nearestRef = MaterialRef(id, color, pos, scale, params);
  }
}

void addShape(float d, int id, vec3 pos) {
  addShape(d, id, vec3(1.0), pos, 1.0, vec4(0.0));
}

// ---------------------------------------------------------------------------
// 4. Primitives (exact or conservative distance bounds).

float vmax(vec2 v) { return max(v.x, v.y); }
float vmax(vec3 v) { return max(max(v.x, v.y), v.z); }
float vmin(vec3 v) { return min(min(v.x, v.y), v.z); }
float vmin(vec4 v) { return min(min(v.x, v.y), min(v.z, v.w)); }
float square(float x) { return x * x; }

float sdSphere(vec3 p, float r) { return length(p) - r; }

float sdBox(vec3 p, vec3 halfSize) {
  vec3 d = abs(p) - halfSize;
  return length(max(d, 0.0)) + vmax(min(d, 0.0));
}

float sdRect(vec2 p, vec2 halfSize) {
  vec2 d = abs(p) - halfSize;
  return length(max(d, 0.0)) + vmax(min(d, 0.0));
}

float sdSegment(vec3 p, vec3 a, vec3 b) {
  vec3 ab = b - a;
  float t = clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
  return length(p - a - ab * t);
}

float sdCapsule(vec3 p, vec3 a, vec3 b, float r) { return sdSegment(p, a, b) - r; }

// Capped cylinder along y.
float sdCylinder(vec3 p, float r, float halfHeight) {
  vec2 d = vec2(length(p.xz) - r, abs(p.y) - halfHeight);
  return length(max(d, 0.0)) + vmax(min(d, 0.0));
}

// Torus in the xz plane.
float sdTorus(vec3 p, float major, float minor) {
  return length(vec2(length(p.xz) - major, p.y)) - minor;
}

// Hexagonal prism along z; r is the inner radius of the hexagon.
float sdHexPrism(vec3 p, float r, float halfLength) {
  vec3 q = abs(p);
  float hex = max(q.y, q.x * 0.866025 + q.y * 0.5) - r;
  return length(max(vec2(hex, q.z - halfLength), 0.0)) + min(max(hex, q.z - halfLength), 0.0);
}

// Cone along y from radius r1 at y = 0 to r2 at y = height.
float sdCappedCone(vec3 p, float height, float r1, float r2) {
  vec2 q = vec2(length(p.xz), p.y);
  vec2 k1 = vec2(r2, height);
  vec2 k2 = vec2(r2 - r1, height);
  vec2 ca = vec2(q.x - min(q.x, q.y < height * 0.5 ? r1 : r2), abs(q.y - height * 0.5) - height * 0.5);
  vec2 cb = q - k1 + k2 * clamp(dot(k1 - q, k2) / dot(k2, k2), 0.0, 1.0);
  float s = (cb.x < 0.0 && ca.y < 0.0) ? -1.0 : 1.0;
  return s * sqrt(min(dot(ca, ca), dot(cb, cb)));
}

// ---------------------------------------------------------------------------
// 5. Polyhedra as maxima (or p-norms) of |dot(p, n_i)| over subsets of
// nineteen unit vectors: 1-3 the axes, 4-7 the cube diagonals, 8-13 the
// cyclic permutations of (0, +-1, PHI + 1), 14-19 those of (0, +-PHI, 1).
// Ranges below count from 1, inclusive.

const vec3 faceVectors[19] = vec3[19](
  vec3(1.0, 0.0, 0.0), vec3(0.0, 1.0, 0.0), vec3(0.0, 0.0, 1.0),
  vec3(0.57735027, 0.57735027, 0.57735027), vec3(-0.57735027, 0.57735027, 0.57735027),
  vec3(0.57735027, -0.57735027, 0.57735027), vec3(0.57735027, 0.57735027, -0.57735027),
  vec3(0.0, 0.35682209, 0.93417236), vec3(0.0, -0.35682209, 0.93417236),
  vec3(0.93417236, 0.0, 0.35682209), vec3(0.93417236, 0.0, -0.35682209),
  vec3(0.35682209, 0.93417236, 0.0), vec3(-0.35682209, 0.93417236, 0.0),
  vec3(0.0, 0.85065081, 0.52573111), vec3(0.0, -0.85065081, 0.52573111),
  vec3(0.52573111, 0.0, 0.85065081), vec3(-0.52573111, 0.0, 0.85065081),
  vec3(0.85065081, 0.52573111, 0.0), vec3(-0.85065081, 0.52573111, 0.0));

float polyhedron(vec3 p, float r, int first, int last) {
  float d = 0.0;
  for (int i = first - 1; i < last; ++i) d = max(d, abs(dot(p, faceVectors[i])));
  return d - r;
}

// Rounded variant: the p-norm of the face distances, exponent e.
float polyhedronRounded(vec3 p, float r, float e, int first, int last) {
  float s = 0.0;
  for (int i = first - 1; i < last; ++i) s += pow(abs(dot(p, faceVectors[i])), e);
  return pow(s, 1.0 / e) - r;
}

// How far p is from the nearest edge, measured as the gap between the largest
// and the second largest face distance (0 on an edge). Materials use it to
// light up crystal edges.
float polyhedronEdgeGap(vec3 p, int first, int last) {
  float a = 0.0, b = 0.0;
  for (int i = first - 1; i < last; ++i) {
    float d = abs(dot(p, faceVectors[i]));
    if (d > a) { b = a; a = d; } else if (d > b) b = d;
  }
  return a - b;
}

float sdOctahedron(vec3 p, float r) { return polyhedron(p, r, 4, 7); }
float sdDodecahedron(vec3 p, float r) { return polyhedron(p, r, 14, 19); }
float sdIcosahedron(vec3 p, float r) { return polyhedron(p, r, 4, 13); }
float sdTruncatedOctahedron(vec3 p, float r) { return polyhedron(p, r, 1, 7); }
float sdTruncatedIcosahedron(vec3 p, float r) { return polyhedron(p, r, 4, 19); }

// ---------------------------------------------------------------------------
// 6. Domain operations. They change p in place and return the cell index
// where a repetition has one.

// Turns the point p of a plane counter-clockwise by a radians (for p.xy:
// +x towards +y). Turning the domain this way turns a shape the other way.
void rotate(inout vec2 p, float a) {
  p = cos(a) * p + sin(a) * vec2(-p.y, p.x);
}

// The same turn with its cosine and sine given, for angles that a scene
// prepares once per pixel.
void turn(inout vec2 p, vec2 cs) { p = cs.x * p + cs.y * vec2(-p.y, p.x); }

// Rotation by exactly 45 degrees.
void rotate45(inout vec2 p) {
  p = (p + vec2(p.y, -p.x)) * 0.70710678;
}

float repeat1(inout float p, float period) {
  float cell = floor(p / period + 0.5);
  p -= cell * period;
  return cell;
}

// Repetition limited to the cells first to last.
float repeatLimited(inout float p, float period, float first, float last) {
  float cell = clamp(floor(p / period + 0.5), first, last);
  p -= cell * period;
  return cell;
}

vec2 repeat2(inout vec2 p, vec2 period) {
  vec2 cell = floor(p / period + 0.5);
  p -= cell * period;
  return cell;
}

vec3 repeat3(inout vec3 p, vec3 period) {
  vec3 cell = floor(p / period + 0.5);
  p -= cell * period;
  return cell;
}

// Angular repetition around the origin of p.xy into n sectors; sector 0 is
// centred on +x.
float repeatPolar(inout vec2 p, float n) {
  float sector = TAU / n;
  float a = atan(p.y, p.x) + sector * 0.5;
  float cell = floor(a / sector);
  a = mod(a, sector) - sector * 0.5;
  p = vec2(cos(a), sin(a)) * length(p);
  return cell;
}

// Mirror at the plane p = dist; returns the side (+1 or -1) p was on.
float mirror(inout float p, float dist) {
  float s = p < 0.0 ? -1.0 : 1.0;
  p = abs(p) - dist;
  return s;
}

// ---------------------------------------------------------------------------
// 7. Combinations.

float unionRound(float a, float b, float r) {
  vec2 u = max(vec2(r - a, r - b), 0.0);
  return max(r, min(a, b)) - length(u);
}

float intersectionRound(float a, float b, float r) {
  vec2 u = max(vec2(r + a, r + b), 0.0);
  return min(-r, max(a, b)) + length(u);
}

float subtractionRound(float a, float b, float r) { return intersectionRound(a, -b, r); }

float intersectionChamfer(float a, float b, float r) {
  return max(max(a, b), (a + r + b) * 0.70710678);
}

float unionChamfer(float a, float b, float r) {
  return min(min(a, b), (a - r + b) * 0.70710678);
}

// Union whose seam is filled with n round columns of total width r.
float unionColumns(float a, float b, float r, float n) {
  if (a < r && b < r) {
    vec2 p = vec2(a, b);
    float columnRadius = r * 1.41421356 / ((n - 1.0) * 2.0 + 1.41421356);
    rotate45(p);
    p.x -= 0.70710678 * r;
    p.x += columnRadius * 1.41421356;
    if (mod(n, 2.0) == 1.0) p.y += columnRadius;
    repeat1(p.y, columnRadius * 2.0);
    float result = length(p) - columnRadius;
    result = min(result, p.x);
    result = min(result, a);
    return min(result, b);
  }
  return min(a, b);
}

// Subtraction of b from a, its seam cut by n round grooves of total width r.
float subtractionColumns(float a, float b, float r, float n) {
  a = -a;
  float m = min(a, b);
  if (a < r && b < r) {
    vec2 p = vec2(a, b);
    float columnRadius = r * 1.41421356 / ((n - 1.0) * 2.0 + 1.41421356);
    rotate45(p);
    p.y += columnRadius;
    p.x -= 0.70710678 * r;
    p.x += -columnRadius * 0.70710678;
    if (mod(n, 2.0) == 1.0) p.y += columnRadius;
    repeat1(p.y, columnRadius * 2.0);
    float result = -length(p) + columnRadius;
    result = max(result, p.x);
    result = min(result, a);
    return -min(result, b);
  }
  return -m;
}

// Union whose seam is a staircase of n steps of total width r.
float unionStairs(float a, float b, float r, float n) {
  float s = r / n;
  float u = b - r;
  return min(min(a, b), 0.5 * (u + a + abs(mod(u - a + s, 2.0 * s) - s)));
}

// ---------------------------------------------------------------------------
// 8. Noise: hashed value noise and its three-octave sum, both in 0 .. 1.

float hash13(vec3 p) {
  p = fract(p * 0.1031);
  p += dot(p, p.zyx + 31.32);
  return fract((p.x + p.y) * p.z);
}

float hash11(float x) {
  x = fract(x * 0.1031);
  x *= x + 33.33;
  x *= x + x;
  return fract(x);
}

float valueNoise(vec3 p) {
  vec3 i = floor(p);
  vec3 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(hash13(i), hash13(i + vec3(1, 0, 0)), f.x),
                 mix(hash13(i + vec3(0, 1, 0)), hash13(i + vec3(1, 1, 0)), f.x), f.y),
             mix(mix(hash13(i + vec3(0, 0, 1)), hash13(i + vec3(1, 0, 1)), f.x),
                 mix(hash13(i + vec3(0, 1, 1)), hash13(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}

float octaveNoise(vec3 p) {
  return (valueNoise(p) * 4.0 + valueNoise(p * 2.03 + 17.1) * 2.0 + valueNoise(p * 4.01 + 41.7)) / 7.0;
}

// ---------------------------------------------------------------------------
// 9. Colour helpers.

// Saturated hue ramp, h in turns.
vec3 hueColor(float h) {
  return clamp(abs(fract(h + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
}

// A dark sky for enclosed and night scenes: a zenith-to-horizon gradient with
// a haze band, optionally nebula clouds and sparse stars.
vec3 voidSky(vec3 d, bool nebula) {
  float e = d.y;
  float haze = exp(-abs(e) / max(skyHazeHeight, 0.001));
  vec3 c = mix(skyZenithColor, skyHorizonColor, haze * skyHazeGain);
  if (nebula) {
    float n = octaveNoise(d * 3.0 + vec3(0.0, 0.0, time * 0.01));
    c += skyNebulaColor * smoothstep(0.45, 0.85, n) * (0.5 + e * 0.5);
    vec3 cell = floor(d * 420.0);
    float star = step(1.0 - 0.006 * skyStarDensity, hash13(cell));
    c += vec3(star) * pow(hash13(cell + 7.0), 3.0) * 3.0 * smoothstep(-0.1, 0.2, e);
  }
  return c;
}
