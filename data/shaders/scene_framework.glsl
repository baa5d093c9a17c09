// Raymarched scene programs, part 4 of 4: the framework.
//
// Comes after the toolkit, one scene description and the shared scene hooks
// (scene_shared.glsl: the sky and the exact object), which together provide:
//   void sceneShapes(vec3 p)                      every shape, through addShape
//   Material sceneMaterial(MaterialRef r, SurfaceInfo s)   materials 0 to 9
//   int sceneLightCount(); Light sceneLight(int i)         the light rig
//   float sceneLightShape(int i, Light l, vec3 pos)        per-point light factor
//   void scenePrepareLights()                     once per shaded point, before the rig
//   int sceneTubelessLights()                     how many leading lights have no tube
//   void scenePrepare()                           once per pixel, before anything else
//   vec3 sceneSky(vec3 direction)                 the procedural sky
//   float sceneAnalytic(vec3 ro, vec3 rd, out vec3 n)      one exact object or NO_HIT
//   vec3 sceneVolumetric(vec3 ro, vec3 rd, float dist, vec3 c)
// One program serves four passes of the scene graph, chosen by the node index:
// 1 the coarse cone pre-pass, 2 the G-buffer march, 5 the half-resolution
// reflection march and 8 the final shading.
//
// Sections: 1 interface, 2 camera rays, 3 distance queries, 4 coarse cone
// march, 5 main march, 6 surfaces (normals, materials, bump), 7 environment
// and sky, 8 lights, 9 shading, 10 passes, 11 diagnostics, 12 entry point.

// ---------------------------------------------------------------------------
// 1. Interface.

layout(location = 10) uniform float marchBudget = 80.0;
layout(location = 11) uniform float farDistance = 1000.0;
layout(location = 12) uniform float startDistance = 0.0;
layout(location = 13) uniform float stepFactor = 1.0;
layout(location = 14) uniform float relaxationLimit = 1.0;
layout(location = 15) uniform float refineIterations = 3.0;
layout(location = 18) uniform float normalErrorGain = 50.0;
layout(location = 19) uniform float fogExponent = 10.0;
layout(location = 24) uniform float debugView = 0.0;
layout(location = 25) uniform float missTolerance = 10.0;
layout(location = 26) uniform float normalStepScale = 1.0;
layout(location = 27) uniform vec3 fogColor = vec3(0.05, 0.1, 0.15);
layout(location = 29) uniform float missRoughness = 0.3;
layout(location = 30) uniform vec3 missTint = vec3(1.0, 1.0, 1.0);
layout(location = 32) uniform float overlaySwitch = 0.0;
layout(location = 34) uniform float proceduralSky = 0.0;
layout(location = 35) uniform float horizonCorrection = 1.0;
layout(location = 36) uniform float reflectionWeight = 1.0;
layout(location = 38) uniform float bumpSwitch = 1.0;
layout(location = 39) uniform float jitterSwitch = 1.0;
layout(location = 42) uniform float forceFloor = 0.0;
layout(location = 43) uniform float coarseBudget = 96.0;
layout(location = 44) uniform float orthoBlend = 0.0;
layout(location = 45) uniform float orthoHeight = 100.0;
layout(location = 50) uniform vec3 iblTint = vec3(1.0, 1.0, 1.0);
layout(location = 52) uniform vec3 capturePosition = vec3(0.0, 0.0, 0.0);
layout(location = 205) uniform vec3 floorColor = vec3(0.1, 0.1, 0.1);
layout(location = 206) uniform float floorMetallic = 0.0;
layout(location = 207) uniform float floorRoughness = 0.6;
layout(location = 208) uniform float floorClearcoat = 0.1;
// Sky model coefficients, each an rgb triple (see skyModel).
layout(location = 650) uniform vec3 skyA = vec3(0.95, 0.92, 0.9);
layout(location = 651) uniform vec3 skyB = vec3(0.78, 0.8, 0.82);
layout(location = 652) uniform vec3 skyC = vec3(0.45, 0.5, 0.62);
layout(location = 653) uniform vec3 skyD = vec3(0.6, 0.45, 0.3);
layout(location = 654) uniform vec3 skyE = vec3(0.6, 0.6, 0.6);
layout(location = 655) uniform vec3 skyF = vec3(0.25, 0.25, 0.25);
layout(location = 656) uniform vec3 skyG = vec3(0.02, 0.02, 0.02);
layout(location = 657) uniform vec3 skyH = vec3(0.72, 0.72, 0.72);
layout(location = 658) uniform vec3 skyI = vec3(0.4, 0.5, 0.7);
layout(location = 659) uniform vec3 skyRadiance = vec3(0.9, 0.9, 0.9);
layout(location = 660) uniform float sunAngleXZ = 0.6;
layout(location = 661) uniform float sunAngleZY = 0.0;
layout(location = 662) uniform float sunAngleXY = 0.45;
layout(location = 663) uniform vec3 sunColor = vec3(1.0, 0.85, 0.7);
layout(location = 664) uniform float sunIntensity = 40.0;
layout(location = 665) uniform float skyDistortion = 0.0;
layout(location = 666) uniform float environmentLevelCount = 11.0;
layout(location = 999) uniform vec4 globalVector;              // bound everywhere, read by none
layout(location = 1000) uniform vec2 texelSize;
layout(location = 1001) uniform float offscreen;
layout(location = 1010) uniform float occlusionExponent = 2.0;
layout(location = 1011) uniform float occlusionStrength = 0.95;
layout(location = 1012) uniform vec3 occlusionTint = vec3(0.0, 0.0, 0.0);
layout(location = 1013) uniform int frameIndex;
layout(location = 1023) uniform float nodeIndex;
// Reserved tables: declared for the interface, nothing sets or reads them.
layout(location = 680) uniform vec3 reservedA[13];
layout(location = 700) uniform float reservedTable[156];
layout(location = 950) uniform vec3 reservedB[13];
layout(location = 970) uniform vec3 reservedC[13];

// Location 40 is bound like the others but has no use in these programs.
layout(location = 40) uniform float reservedSwitch = 0.0;

// Samplers and images take explicit locations of their own (1003 + unit for
// the pass inputs, 983 .. 997 for the rest: free in these programs), so that
// the driver never places one on a location that a binding or a pass
// writes; all stay below the 1024 locations that every driver offers.
layout(location = 1003, binding = 0) uniform sampler2D passInput0;  // coarse distance, or G-buffer 0
layout(location = 1004, binding = 1) uniform sampler2D passInput1;  // G-buffer 1
layout(location = 1005, binding = 2) uniform sampler2D passInput2;  // G-buffer 2
layout(location = 1006, binding = 3) uniform sampler2D passInput3;  // G-buffer 3
layout(location = 1007, binding = 4) uniform sampler2D reflectionInput;
layout(location = 1008, binding = 5) uniform sampler2D occlusionInput;
layout(location = 1009, binding = 6) uniform sampler2D extraInput;
layout(location = 983, binding = 10) uniform samplerCube environmentLevels[11];  // 983 .. 993
layout(location = 994, binding = 30) uniform sampler2DArray textLayers;
layout(location = 995, binding = 31) uniform sampler2DArray imageLayers;
layout(location = 996, binding = 0, rgba16f) uniform image2D scratchImage;
layout(location = 997, binding = 1, r32i) uniform iimage2D tileCounterImage;

layout(location = 0) out vec4 output0;
layout(location = 1) out vec4 output1;
layout(location = 2) out vec4 output2;
layout(location = 3) out vec4 output3;

const int PASS_COARSE = 1;
const int PASS_GBUFFER = 2;
const int PASS_REFLECTION = 5;
const int PASS_FINAL = 8;

// The G-buffer depth matches a perspective projection with these planes, so
// rasterized meshes and marched surfaces depth-test against each other.
const float DEPTH_NEAR = 0.01;
const float DEPTH_FAR = 10000.0;

bool isFinite(float x) { return !isnan(x) && !isinf(x); }
bool isFinite(vec3 v) { return isFinite(v.x) && isFinite(v.y) && isFinite(v.z); }
bool isFinite(vec4 v) { return isFinite(v.xyz) && isFinite(v.w); }

// The fifth power by multiplication: pow() costs an exp2 and a log2 here.
float schlick(float f0, float f90, float x) {
  float m = 1.0 - x;
  float m2 = m * m;
  return f0 + (f90 - f0) * (m2 * m2 * m);
}

// ---------------------------------------------------------------------------
// 2. Camera rays.

vec2 passSize() { return 1.0 / texelSize; }

// Aspect-corrected coordinate of the pixel: y runs from -1 to 1.
vec2 pixelCoordinate() {
  vec2 clip = gl_FragCoord.xy * texelSize * 2.0 - 1.0;
  vec2 size = passSize();
  return vec2(clip.x * size.x / size.y, clip.y);
}

// Sub-pixel offset that walks a 64-point Hammersley set over 64 frames.
vec2 jitterOffset(bool halve) {
  if (jitterSwitch <= 0.0) return vec2(0.0);
  uint k = (uint(frameIndex) * 0x6C978965u) & 63u;
  float radicalInverse = float(bitfieldReverse(k)) * 2.3283064365386963e-10;
  vec2 offset = (vec2(float(k) / 64.0, radicalInverse) * 2.0 - 1.0 + 1.0 / 64.0) / passSize().y;
  return halve ? offset * 0.5 : offset;
}

float focalDepth() { return -1.0 / tan(fieldOfView * PI / 360.0); }

void cameraRay(vec2 q, out vec3 origin, out vec3 direction) {
  vec3 right = cross(cameraDirection, cameraUp);
  vec3 local = normalize(vec3(q, focalDepth()));
  direction = normalize(right * local.x + cameraUp * local.y - cameraDirection * local.z);
  origin = cameraPosition;
  float b = orthoBlend;
  float s = 0.5 * tan(0.5 * 3.1415 * fieldOfView / 180.0) * orthoHeight;
  origin = mix(origin, cameraPosition + s * q.x * normalize(right) + s * q.y * normalize(cameraUp), b);
  direction = mix(direction, cameraDirection, clamp(b, 0.0, 1.0));
}

// Half the footprint of one pixel per unit of distance.
float pixelCone() { return tan(0.5 * 3.1415 * fieldOfView / 180.0) / passSize().y; }

// ---------------------------------------------------------------------------
// 3. Distance queries.

float sceneDistance(vec3 p) {
  nearestDistance = 1e10;
  sceneShapes(p);
  return nearestDistance;
}

MaterialRef sceneMaterialRef(vec3 p) {
  materialMode = true;
  nearestDistance = 1e10;
  nearestRef = MaterialRef(0, vec3(1.0), p, 1.0, vec4(0.0));
  sceneShapes(p);
  materialMode = false;
  return nearestRef;
}

// Where a ray meets the floor plane; NO_HIT when it does not go down onto it.
float floorHit(vec3 origin, vec3 direction) {
  if (direction.y >= 0.0 || origin.y <= floorHeight) return NO_HIT;
  return (origin.y - floorHeight) / -direction.y;
}

// ---------------------------------------------------------------------------
// 4. and 5. The two marches, in one loop: the coarse pass's cone march and
// the main march. This driver runs every loop body at least once in every
// pass, so two loops would cost every pass a distance query more; one loop
// whose samples and updates are chosen by the pass costs one. Each sample
// and each update is the one the separate marches make.
//
// The coarse pass (cone true): a cone through the whole coarse texel,
// marched with spheres that must overlap along it, gives a start distance
// that no ray of the texel's full-resolution pixels can overshoot; m is the
// squared tangent of the cone's half angle. Its start sample is the loop's
// first iteration (i = -1). Its result is the distance, error 0.
//
// The main march: relaxed sphere tracing that keeps the sample with the
// smallest relative error as its candidate.
MarchResult march(vec3 origin, vec3 direction, float s0, int budget, float rho, float limit, bool cone, float m) {
  // Cone march state.
  float k = 1.0 / (m + 1.0);
  float u = 0.001;
  float r = 0.0;
  float marchSign = 1.0;
  float gap = 0.0;
  // Main march state.
  float t = s0;
  float candidate = s0;
  float candidateError = 1e30;
  float omega = 1.0;
  float previousAbs = 0.0;
  float previousStep = 0.0;
  bool relaxed = relaxationLimit > 1.0;
  float counter = 0.0;
  for (int i = cone ? -1 : 0; i < budget; ++i) {
    float next = i < 0 ? u : u + r;
    float d = sceneDistance(origin + direction * (cone ? next : t));
    if (cone) {
      if (i < 0) {
        marchSign = d < 0.0 ? -1.0 : 1.0;
        r = d * marchSign;
        float a = u * m * k;
        float b = u * a - r * r * k;
        gap = sqrt(max(a * a - b, 0.0)) - a;
        continue;
      }
      float nextR = max(marchSign * d, 0.0);
      float a = next * m * k;
      float b = next * a - nextR * nextR * k;
      float disc = a * a - b;
      if (disc <= 0.0) break;
      float root = sqrt(disc);
      if (r >= root + a + gap || u > farDistance) break;
      gap = root - a;
      u = next;
      r = nextR;
      continue;
    }
    counter = float(i + 1) / float(budget);
    float absD = abs(d);
    float error = absD / t;
    float stepLength = d;
    bool failed = false;
    if (relaxed) {
      if (previousStep > 0.0 && absD + previousAbs < previousStep) {
        // The spheres do not overlap: take back the overshoot, stop relaxing.
        stepLength = previousStep * (1.0 - omega);
        omega = 1.0;
        failed = true;
      } else {
        if (previousStep > 0.0)
          omega = clamp(max((absD - previousAbs) / previousStep, 0.0) + omega, 1.0, relaxationLimit);
        stepLength = d * omega;
      }
    }
    if (!failed && error < candidateError) {
      candidate = t;
      candidateError = error;
    }
    if ((!failed && error < rho) || t > farDistance) break;
    previousAbs = absD;
    previousStep = stepLength;
    t += stepLength * stepFactor;
    if (t >= limit) return MarchResult(limit, counter, 0.0);
    if (t > farDistance) {
      candidate = farDistance;
      candidateError = 0.0;
      break;
    }
  }
  if (cone) return MarchResult(min(farDistance, u + gap), 0.0, 0.0);
  if (candidateError > rho * missTolerance) return MarchResult(min(farDistance, limit), counter, 0.0);
  return MarchResult(candidate, counter, candidateError);
}

// ---------------------------------------------------------------------------
// 6. Surfaces.

// Antialiased checker of 4-unit tiles: the sign flips at every tile edge and
// is ramped over the pixel's footprint on the floor.
MaterialRef floorMaterialRef(vec3 h, float pixelsize, float cosine) {
  vec2 local = h.xz;
  vec2 cell = repeat2(local, vec2(4.0));
  float parity = mod(cell.x + cell.y, 2.0) < 0.5 ? 1.0 : -1.0;
  float width = 1.5 * pixelsize / max(cosine, 0.001);
  vec2 ramp = clamp((2.0 - abs(local)) / (0.5 * width), 0.0, 1.0);
  float checker = parity * ramp.x * ramp.y;
  return MaterialRef(0, floorColor * (0.5 + 0.5 * checker), h, 1.0,
                     vec4(floorMetallic, floorRoughness, floorClearcoat, 0.0));
}

// Frame between world space and the material's own space, from how both
// positions change across the screen.
void surfaceFrame(inout SurfaceInfo s, vec3 dpx, vec3 dpy, vec3 dmx, vec3 dmy) {
  vec3 wn = s.n * s.pixelsize;
  vec3 lc = cross(dmx, dmy);
  vec3 ln = lc * (s.pixelsize / max(length(lc), 1e-12));
  mat3 world = mat3(dpx, dpy, wn);
  mat3 local = mat3(dmx, dmy, ln);
  float det = determinant(world);
  bool usable = abs(det) > 1e-30 && isFinite(det);
  s.worldToLocal = usable ? local * inverse(world) : mat3(1.0);
  s.localToWorld = usable && abs(determinant(local)) > 1e-30 ? world * inverse(local) : mat3(1.0);
  float lx = length(dmx), ly = length(dmy), wx = length(dpx), wy = length(dpy);
  float stretch = (lx * wy) / max(ly * wx, 1e-20);
  s.transformationConfidence = usable ? clamp(1.0 - abs(log(max(stretch, 1e-6))), 0.0, 1.0) : 0.0;
}

struct Hit {
  bool hit;
  bool onFloor;
  bool onAnalytic;
  float dist;
  vec3 pos;
  vec3 normal;        // geometric normal
  float rf;           // normal error
  MarchResult march;
};

// A traced ray: floor, analytic object, march, hit tests, refinement and
// normal. With cone (the coarse pass) only the cone march of slope m runs,
// and h.march holds its start distance.
Hit traceRay(vec3 origin, vec3 direction, float s0, int budget, float rho, bool refine, float reflectedFrom,
             bool cone, float m2) {
  Hit h;
  float p = floorHit(origin, direction);
  s0 = min(s0, p);
  vec3 analyticNormal;
  float analytic = sceneAnalytic(origin, direction, analyticNormal);
  MarchResult m = march(origin, direction, s0, budget, rho, min(analytic, p), cone, m2);
  h.march = m;
  if (cone) return h;
  if (forceFloor > 0.0) m = MarchResult(p, m.relativeIterations, 0.0);
  h.march = m;
  h.dist = m.dist;
  h.onFloor = abs(m.dist - p) / m.dist < 0.0001;
  h.onAnalytic = abs(m.dist - analytic) / m.dist < 0.0001;
  h.hit = m.dist < farDistance;
  h.pos = origin + direction * m.dist;
  h.normal = vec3(0.0, 1.0, 0.0);
  h.rf = 0.0;
  if (!h.hit) return h;
  if (h.onFloor) return h;
  if (h.onAnalytic) {
    h.normal = analyticNormal;
    return h;
  }
  // The refinement steps (G-buffer pass) and the six taps of the normal's
  // central differences share one loop: this driver runs every loop body at
  // least once and every straight-line query always, so seven separate
  // queries would cost seven distance evaluations in every pass, the final
  // shading included, where one loop whose pixels are all masked off costs
  // one. Each query and each sum is the one the separate form makes.
  int steps = refine ? int(refineIterations) : 0;
  float e = m.error;
  float tapStep = 0.0;
  float plusTap = 0.0;
  vec3 n = vec3(0.0);
  for (int k = 0; k < steps + 6; ++k) {
    if (k == steps) {
      // Refinement done: the tap step of the normal.
      float stepDistance = min(2.5 * (h.dist + reflectedFrom), farDistance);
      if (refine) {
        h.dist = length(h.pos - origin);
        stepDistance = h.dist;
      }
      tapStep = max(max(0.0001, abs(0.1 * m.error)), stepDistance * rho * normalStepScale);
    }
    int tap = k - steps;
    vec3 offset = vec3(0.0);
    if (tap >= 0) {
      float signedStep = (tap & 1) == 0 ? tapStep : -tapStep;
      int axis = tap >> 1;
      offset = axis == 0 ? vec3(signedStep, 0.0, 0.0) : (axis == 1 ? vec3(0.0, signedStep, 0.0) : vec3(0.0, 0.0, signedStep));
    }
    float d = sceneDistance(h.pos + offset);
    if (tap < 0) {
      h.pos -= direction * (e - d);
      e = rho * length(h.pos - origin);
    } else if ((tap & 1) == 0) {
      plusTap = d;
    } else {
      float difference = plusTap - d;
      int axis = tap >> 1;
      if (axis == 0) n.x = difference;
      else if (axis == 1) n.y = difference;
      else n.z = difference;
    }
  }
  float len = max(0.0001, length(n));
  h.rf = len - 2.0 * tapStep;
  h.normal = normalize(n / len);
  return h;
}

MaterialRef hitMaterialRef(Hit h, vec3 direction, float pixelsize) {
  if (h.onFloor) return floorMaterialRef(h.pos, pixelsize, abs(direction.y));
  if (h.onAnalytic) return MaterialRef(0, vec3(1.0), h.pos, 1.0, vec4(0.0));
  return sceneMaterialRef(h.pos);
}

// Shading normal from the material's bump height; must run in uniform
// control flow (it takes screen-space derivatives).
vec3 bumpedNormal(vec3 n, vec3 rd, vec3 pos, vec3 materialPos, float dist, float height) {
  height *= sqrt(max(0.0, dot(n, -rd)));
  vec3 dpx = dFdx(pos), dpy = dFdy(pos);
  float dhx = dFdx(height), dhy = dFdy(height);
  vec3 cy = cross(dpy, n), cx = cross(n, dpx);
  vec3 g = (cy * dhx + cx * dhy) / dot(dpx, cy);
  vec3 b = normalize(n - g);
  if (dot(b, n) < 0.667457) b = normalize(n + normalize(b - n * dot(b, n)));
  float change = max(max(length(dFdx(n)), length(dFdy(n))),
                     max(length(dFdx(materialPos)), length(dFdy(materialPos))) / dist);
  b = normalize(mix(b, n, clamp(pow(change * change, 0.6), 0.0, 1.0)));
  return isFinite(b) ? b : n;
}

// The normal checks: a normal never faces away from the eye, a broken one
// becomes +z, and a large normal error roughens the surface.
vec3 sanitizeNormal(vec3 n, vec3 rd) {
  float d = dot(n, rd);
  if (d > 0.0) n = normalize(n - 1.01 * d * rd);
  if (!isFinite(n) || abs(length(n) - 1.0) >= 0.1) n = vec3(0.0, 0.0, 1.0);
  return n;
}

void finishMaterial(inout Material mat, float rf) {
  mat.roughness = max(mat.roughness, abs(rf) * normalErrorGain);
  mat.metallic = clamp(mat.metallic, 0.0, 1.0);
}

// ---------------------------------------------------------------------------
// 7. Environment and sky.

vec3 environmentLevel(int level, vec3 d) {
  switch (level) {
    case 0: return textureLod(environmentLevels[0], d, 0.0).rgb;
    case 1: return textureLod(environmentLevels[1], d, 0.0).rgb;
    case 2: return textureLod(environmentLevels[2], d, 0.0).rgb;
    case 3: return textureLod(environmentLevels[3], d, 0.0).rgb;
    case 4: return textureLod(environmentLevels[4], d, 0.0).rgb;
    case 5: return textureLod(environmentLevels[5], d, 0.0).rgb;
    case 6: return textureLod(environmentLevels[6], d, 0.0).rgb;
    case 7: return textureLod(environmentLevels[7], d, 0.0).rgb;
    case 8: return textureLod(environmentLevels[8], d, 0.0).rgb;
    case 9: return textureLod(environmentLevels[9], d, 0.0).rgb;
    default: return textureLod(environmentLevels[10], d, 0.0).rgb;
  }
}

// The filtered environment at a roughness: the two levels around it, mixed.
// A loop up to the upper level rather than a switch: this driver runs every
// branch of a switch for every pixel, but leaves a loop as soon as all its
// pixels are done, and the loop counter indexes the array uniformly. Levels
// 9 and 10 are the last pair.
vec3 environment(vec3 d, float roughness) {
  float level = clamp(roughness, 0.02, 1.0) * (environmentLevelCount - 1.0);
  int below = clamp(int(floor(level)), 0, 9);
  float t = clamp(level - float(below), 0.0, 1.0);
  vec3 sum = vec3(0.0);
  for (int k = 0; k <= below + 1; ++k) {
    vec3 c = textureLod(environmentLevels[k], d, 0.0).rgb;
    if (k == below) sum += c * (1.0 - t);
    if (k > below) sum += c * t;
  }
  return sum;
}

vec3 sunDirection() {
  vec3 s = vec3(-1.0, 0.0, 0.0);
  rotate(s.xy, -sunAngleXY);   // a positive angle raises the sun
  rotate(s.zy, sunAngleZY);
  rotate(s.xz, sunAngleXZ);
  return s;
}

// Analytic clear sky: a zenith and horizon gradient, a glow around the sun and
// a forward scattering lobe, per colour channel; then the sun disc.
vec3 skyModel(vec3 d) {
  if (skyDistortion > 0.0)
    d = normalize(d + skyDistortion * (vec3(octaveNoise(d * 4.0), octaveNoise(d * 4.0 + 11.0), octaveNoise(d * 4.0 + 23.0)) - 0.5));
  vec3 sun = sunDirection();
  float elevation = d.y;
  if (elevation < 0.1) elevation = -0.01 / (elevation - 0.2);
  float cosGamma = clamp(dot(d, sun), -1.0, 1.0);
  float gamma = acos(cosGamma);
  vec3 A = skyA - 2.0, B = skyB - 1.0, C = 2.0 * skyC - 1.0, D = 2.0 * skyD, E = 3.0 * skyE - 3.0;
  vec3 H = 3.0 * (1.0 - skyH);
  vec3 lobe = (1.0 + cosGamma * cosGamma) / pow(max(1.0 + H * H - 2.0 * H * cosGamma, vec3(1e-4)), vec3(1.5));
  vec3 radiance = (1.0 + A * exp(B / (elevation + 0.01))) *
                  (C + D * exp(E * gamma) + skyF * cosGamma * cosGamma + skyG * lobe + skyI * sqrt(elevation));
  radiance = pow(max(radiance, 0.0) * skyRadiance, vec3(2.2));
  float disc = smoothstep(0.99985, 0.99996, cosGamma) * step(0.0, d.y);
  return radiance + sunColor * sunIntensity * disc;
}

// ---------------------------------------------------------------------------
// 8. Lights: sphere, tube and point lights with representative-point
// specular.

// mayBeTube false leaves the tube terms out of the code: only for lights
// whose len is 0, where they would add nothing.
vec3 evaluateLight(Light light, vec3 pos, vec3 n, vec3 v, float roughness, float f0,
                   vec3 diffuseColor, vec3 specularColor, bool mayBeTube) {
  vec3 L = light.pos - pos;
  float d = length(L);
  roughness = clamp(roughness, 0.07, 1.0);
  float alpha = roughness * roughness;
  vec3 mirrorRay = reflect(-v, n);
  bool tube = mayBeTube && light.len > 0.0;
  bool sphere = light.radius > 0.0;
  float normalisation = 1.0;
  float falloff = 1.0 / (d * d);
  float cosTerm = 0.0;
  if (tube) {
    vec3 start = L - light.axis * (light.len * 0.5);
    vec3 end = L + light.axis * (light.len * 0.5);
    vec3 segment = end - start;
    float rs = dot(mirrorRay, segment);
    float t = (dot(mirrorRay, start) * rs - dot(start, segment)) / max(dot(segment, segment) - rs * rs, 1e-6);
    L = start + segment * clamp(t, 0.0, 1.0);
    normalisation = clamp(alpha / clamp(clamp(light.len / d, 0.0, 1.0) * 0.5 + alpha, 0.0, 1.0), 0.0, 1.0);
    // Exact mean cosine over the part of the segment above the surface.
    float ns = dot(n, start), ne = dot(n, end);
    if (ns > 0.0 || ne > 0.0) {
      if (ns < 0.0) start = mix(start, end, ns / (ns - ne) + 1e-4);
      if (ne < 0.0) end = mix(end, start, ne / (ne - ns) + 1e-4);
      float ls = length(start), le = length(end);
      cosTerm = clamp(0.5 * (dot(n, start) / ls + dot(n, end) / le), 0.0, 1.0);
      falloff = 1.0 / ((ls * le + dot(start, end)) * 0.5 + 1.0);
    }
  }
  if (sphere) {
    vec3 toRay = dot(L, mirrorRay) * mirrorRay - L;
    L += toRay * clamp(light.radius / max(length(toRay), 1e-6), 0.0, 1.0);
    normalisation *= square(clamp(alpha / clamp(clamp(light.radius / d, 0.0, 1.0) * 0.5 + alpha, 0.0, 1.0), 0.0, 1.0));
    if (!tube) falloff = 1.0 / square(d / light.radius + 1.0);
  }
  vec3 l = normalize(L);
  if (!tube) cosTerm = clamp(dot(n, l), 0.0, 1.0);
  vec3 h = normalize(v + l);
  float nl = clamp(dot(n, l), 0.0, 1.0);
  float nv = clamp(dot(n, v), 0.0, 1.0);
  float nh = clamp(dot(n, h), 0.0, 1.0);
  float lh = clamp(dot(l, h), 0.0, 1.0);
  float k = alpha * 0.5;
  float a2 = alpha * alpha;
  float specular = schlick(f0, clamp(50.0 * f0, 0.0, 1.0), clamp(dot(v, h), 0.0, 1.0)) * 0.25 /
                   ((nl * (1.0 - k) + k) * (nv * (1.0 - k) + k)) * a2 / square(nh * nh * (a2 - 1.0) + 1.0);
  float f = 0.5 * roughness + 2.0 * lh * lh * roughness;
  float disney = schlick(1.0, f, nl) * schlick(1.0, f, nv) * mix(1.0, 1.0 / 1.51, roughness);
  vec3 diffuse = diffuseColor * mix(1.0, disney, clamp((d / (light.len + light.radius) - 4.0) * 0.5, 0.0, 1.0));
  return (diffuse + specular * specularColor * normalisation) * light.intensity * falloff * cosTerm * light.color / PI;
}

// The rig's lights first..end-1 on the shading normal n and, when coatWeight
// is above 0, once more on the geometric normal g as a clearcoat (no diffuse
// colour, roughness 0.08, reflectance coatF0), added to sum and coat. One
// loop for both, so every light is placed and shaped once per pixel.
//
// A light whose shaped intensity is not above 0 adds nothing, and this
// driver runs the body of an if whatever its condition, so each pixel first
// walks on to its next lit light (placing and shaping only) and the outer
// loop evaluates lit lights alone, in the rig's order: it ends once every
// pixel of the group has run out of lit lights.
void walkLights(int first, int end, bool mayBeTube, vec3 pos, vec3 n, vec3 g, vec3 v, float roughness, float f0,
                vec3 diffuseColor, vec3 specularColor, float coatWeight, float coatF0, vec3 coatSpecular,
                inout vec3 sum, inout vec3 coat) {
  int next = first;
  for (int lit = first; lit < end; ++lit) {
    Light light;
    bool found = false;
    for (; next < end; ++next) {
      light = sceneLight(next);
      light.intensity *= sceneLightShape(next, light, pos);
      if (light.intensity > 0.0) {
        found = true;
        break;
      }
    }
    if (!found) break;
    ++next;
    sum += evaluateLight(light, pos, n, v, roughness, f0, diffuseColor, specularColor, mayBeTube);
    if (coatWeight > 0.0) coat += evaluateLight(light, pos, g, v, 0.08, coatF0, vec3(0.0), coatSpecular, mayBeTube);
  }
}

// The whole rig, blended with its clearcoat. The scene's leading lights
// without a tube (sceneTubelessLights) run in a loop of their own that
// carries no tube terms, the rest after them: the same lights in the same
// order, so the same sums.
vec3 rigLighting(vec3 pos, vec3 n, vec3 g, vec3 v, float roughness, float f0, vec3 diffuseColor,
                 vec3 specularColor, float coatWeight, float coatF0, vec3 coatSpecular) {
  vec3 sum = vec3(0.0);
  vec3 coat = vec3(0.0);
  scenePrepareLights();
  int count = sceneLightCount();
  int tubeless = clamp(sceneTubelessLights(), 0, count);
  walkLights(0, tubeless, false, pos, n, g, v, roughness, f0, diffuseColor, specularColor, coatWeight, coatF0,
             coatSpecular, sum, coat);
  walkLights(tubeless, count, true, pos, n, g, v, roughness, f0, diffuseColor, specularColor, coatWeight, coatF0,
             coatSpecular, sum, coat);
  return coatWeight > 0.0 ? mix(sum, coat, coatWeight) : sum;
}

// ---------------------------------------------------------------------------
// 9. Shading.

// Split-sum environment BRDF, fitted: scale and bias of the reflectance.
vec2 environmentBrdf(float roughness, float nv) {
  vec4 r = roughness * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
  float s = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
  return vec2(-1.04, 1.04) * s + r.zw;
}

vec3 imageBasedLighting(vec3 n, vec3 g, vec3 v, float roughness, float f0, vec3 specularColor,
                        vec3 diffuseColor, float specularWeight, float clearcoat, float coatF0) {
  roughness = clamp(roughness, 0.0, 1.0);
  float nv = clamp(dot(n, v), 0.0, 1.0);
  float f90 = clamp(50.0 * f0, 0.0, 1.0);
  vec2 ab = vec2(0.0);
  vec3 specular = vec3(0.0);
  if (vmax(specularColor) > 0.001) {
    ab = environmentBrdf(roughness, nv);
    vec3 dir = mix(n, reflect(-v, n), (1.0 - roughness) * (sqrt(1.0 - roughness) + roughness));
    specular = specularWeight * environment(dir, roughness) * (f0 * specularColor * ab.x + f90 * ab.y);
  }
  vec3 sum = specular + environmentLevel(9, n) * diffuseColor * clamp(1.0 - (f0 * ab.x + f90 * ab.y), 0.0, 1.0);
  if (clearcoat > 0.0) {
    vec2 coatAb = environmentBrdf(0.08, clamp(dot(g, v), 0.0, 1.0));
    vec3 coat = environment(reflect(-v, g), 0.08);
    sum = mix(sum, coat, clamp((coatF0 * coatAb.x + coatAb.y) * clearcoat, 0.0, 1.0));
  }
  return sum * iblTint;
}

// Lit colour of a surface point. reflection holds the traced reflection
// (rgb) and its confidence (alpha); occlusion is used when useOcclusion.
vec3 shadeSurface(vec3 pos, vec3 n, vec3 g, vec3 v, Material mat, vec4 reflection,
                  bool reflectionFlag, bool useOcclusion, float occlusion) {
  float roughness = mat.roughness;
  float nv = clamp(dot(n, v), 0.0, 1.0);
  if (horizonCorrection > 0.0) {
    float k = pow(1.0 - nv, 4.0);
    roughness = mix(roughness, min(roughness, 1.0 - k), 0.5);
    roughness = 0.5 * roughness + 0.5 * pow(roughness, 1.0 + k);
  }
  float a = 1.0, o = 1.0;
  vec3 tint = vec3(1.0);
  if (useOcclusion) {
    a = pow(clamp(occlusion, 0.0, 1.0), occlusionExponent);
    a = 1.0 - occlusionStrength * (1.0 - a);
    tint = mix(occlusionTint, vec3(1.0), a);
    o = clamp(pow(nv + a, roughness) - 1.0 + a, 0.0, 1.0);
  }
  float f0 = mat.metallic;
  float m = smoothstep(0.3, 1.0, f0);
  vec3 diffuseColor = mat.color * square(1.0 - m) * tint;
  vec3 specularColor = mix(vec3(1.0 - pow(m, 0.15)), mat.color, m);
  if (reflectionFlag) specularColor = vec3(dot(mat.color, vec3(0.33)));
  float w = clamp(reflection.a * reflectionWeight, 0.0, 1.0);
  float clearcoat = mat.clearcoat;
  float coatF0 = 0.1;
  if (clearcoat > 1.0) {
    coatF0 += (clearcoat - 1.0) / 10.0;
    clearcoat = 1.0;
  }
  vec3 ibl = imageBasedLighting(n, g, v, roughness, f0, specularColor, diffuseColor * a,
                                o * o * (1.0 - w), clearcoat, coatF0);
  float coatWeight = clearcoat > 0.0 ? clearcoat * schlick(coatF0, 1.0, nv) : 0.0;
  vec3 lights = rigLighting(pos, n, g, v, roughness, f0, diffuseColor, specularColor * o * (1.0 - w), coatWeight,
                            coatF0, vec3(o * (1.0 - w)));
  vec3 traced = specularColor * reflection.rgb * schlick(f0, clamp(50.0 * f0, 0.0, 1.0), nv) * w * o * o;
  return ibl + lights + traced + mat.emission;
}

// ---------------------------------------------------------------------------
// 10. Passes.

// Coarse pass (node 1): the cone through the coarse texel whose centre ray
// is at the unjittered q, as the squared tangent of its half angle.
float coarseConeSlope(vec2 q) {
  float t = 1.0 / passSize().y;
  vec2 u1 = q.x < q.y ? q + t * vec2(1.0, -1.0) : q + t * vec2(-1.0, 1.0);
  vec2 u2 = -q.x < q.y ? q + t * vec2(-1.0, -1.0) : q + t * vec2(1.0, 1.0);
  vec2 corner = abs(u1.x - u1.y) < abs(u2.x + u2.y) ? u1 : u2;
  vec3 centreRay = normalize(vec3(q, focalDepth()));
  vec3 cornerRay = normalize(vec3(corner, focalDepth()));
  vec3 c = cross(centreRay, cornerRay);
  float s2 = dot(c, c);
  return s2 / (1.0 - s2);
}

// Everything a pass needs to know about the surface its ray found.
struct Surface {
  Hit hit;
  Material mat;
  vec3 shadingNormal;
  MaterialRef ref;
};

// The surface of a found hit: material, optional bump, normal checks.
// Runs for every pixel (misses included) so its derivatives stay defined.
Surface surfaceAt(Hit hit, vec3 rd, float rho, bool allowBump) {
  Surface s;
  s.hit = hit;
  float pixelsize = 2.0 * rho * hit.dist;
  s.ref = hitMaterialRef(hit, rd, pixelsize);
  SurfaceInfo info;
  info.pos = hit.pos;
  info.n = hit.normal;
  info.v = -rd;
  info.rf = hit.rf;
  info.weight = 1.0;
  info.pixelsize = pixelsize;
  surfaceFrame(info, dFdx(hit.pos), dFdy(hit.pos), dFdx(s.ref.pos), dFdy(s.ref.pos));
  s.mat = sceneMaterial(s.ref, info);
  if (!hit.hit) s.mat = makeMaterial(vec3(0.0), 0.0, 1.0);
  float relativeChange = max(abs(dFdx(hit.dist)), abs(dFdy(hit.dist))) / hit.dist;
  vec3 bumped = bumpedNormal(hit.normal, rd, hit.pos, s.ref.pos, hit.dist, s.mat.height);
  bool bump = allowBump && bumpSwitch > 0.0 && relativeChange <= 0.05;
  s.shadingNormal = sanitizeNormal(bump ? bumped : hit.normal, rd);
  finishMaterial(s.mat, hit.rf);
  return s;
}

float windowDepth(vec3 pos) {
  float z = dot(pos - cameraPosition, cameraDirection);
  float n = DEPTH_NEAR, f = DEPTH_FAR;
  return 0.5 * (z * (f + n) / (f - n) - 2.0 * f * n / (f - n)) / z + 0.5;
}

// ---------------------------------------------------------------------------
// 11. Diagnostics.

// False-colour ramp from black through red and yellow to white.
vec3 ramp(float x) {
  float t = clamp(x, 0.0, 1.0);
  return clamp(vec3(sqrt(t), t * t * t, max(sin(1.75 * PI * t), pow(t, 12.0))), 0.0, 1.0);
}

vec3 diagnosticView(float view, ivec2 px, vec4 g0, vec4 g1, vec4 g2, vec4 g3, vec4 reflection, vec2 uv) {
  if (view > 4.0 && view < 5.0) {
    // Four half-size pictures: colour, distance, roughness (clearcoat in red), emission.
    ivec2 halfSize = ivec2(passSize()) / 2;
    ivec2 quadrant = ivec2(greaterThanEqual(px, halfSize));
    ivec2 source = (px - quadrant * halfSize) * 2;
    vec4 a = texelFetch(passInput0, source, 0);
    vec4 c = texelFetch(passInput2, source, 0);
    vec4 d = texelFetch(passInput3, source, 0);
    if (quadrant == ivec2(0, 1)) return a.rgb;
    if (quadrant == ivec2(1, 1)) return ramp(log(1.0 + a.a) / log(1.0 + farDistance));
    if (quadrant == ivec2(0, 0)) return vec3(d.a, c.a, c.a);
    return c.rgb;
  }
  if (view == 1.0) return g1.xyz * 0.5 + 0.5;
  if ((view >= 2.0 && view <= 4.0) || view == 9.0) return g0.rgb;
  if (view == 5.0) return reflection.rgb;
  if (view == 6.0) return vec3(3.0 * pow(texture(extraInput, uv).r, occlusionExponent));
  if (view == 7.0) return vec3(3.0 * pow(texture(occlusionInput, uv).r, occlusionExponent));
  if (view == 8.0) return ramp(log(1.0 + g0.a) / log(1.0 + farDistance));
  return vec3(-1.0);   // not a diagnostic view: shade the picture
}

// A small panel: one swatch per light of the rig and bars for the scene's
// shape knobs, to check what the animation data feeds in.
vec3 overlayPanel(vec3 picture, vec2 px) {
  vec2 origin = vec2(16.0, 16.0);
  vec2 p = px - origin;
  scenePrepareLights();
  int count = sceneLightCount();
  float width = max(float(count) * 12.0, 120.0);
  if (p.x < -4.0 || p.y < -4.0 || p.x > width + 4.0 || p.y > 76.0) return picture;
  vec3 c = picture * 0.25;
  if (p.y >= 0.0 && p.y < 10.0 && p.x >= 0.0) {
    int i = int(p.x / 12.0);
    if (i < count && mod(p.x, 12.0) < 10.0) {
      Light light = sceneLight(i);
      vec3 shown = light.color * light.intensity;
      c = shown / (vmax(shown) + 1e-6) * clamp(light.intensity, 0.0, 1.0) + 0.05;
    }
  }
  float values[6] = float[6](shapeParamA, shapeParamB, shapeParamC, shapeParamD, rigGain, fract(time / 4.0));
  for (int i = 0; i < 6; ++i) {
    float y = 16.0 + float(i) * 10.0;
    // Bars show |value| up to 1; values beyond 1 turn the bar red.
    if (p.y >= y && p.y < y + 6.0 && p.x >= 0.0 && p.x < 120.0) {
      float v = abs(values[i]);
      vec3 bar = v > 1.0 ? vec3(0.9, 0.2, 0.1) : vec3(0.9, 0.8, 0.3);
      c = p.x < 120.0 * min(v, 1.0) ? bar : vec3(0.15);
    }
  }
  return c;
}

// ---------------------------------------------------------------------------
// 12. Entry point.
//
// This driver runs both sides of every branch for every pixel and every loop
// at least once, whatever the condition, so a pass pays for the code of all
// four. The passes therefore share one ray set-up, one trace, one surface
// step and one shading step, with their inputs selected by the pass, rather
// than each carrying copies that every other pass would also execute.

void main() {
  output0 = vec4(0.0);
  output1 = vec4(0.0);
  output2 = vec4(0.0);
  output3 = vec4(0.0);
  gl_FragDepth = gl_FragCoord.z;
  scenePrepare();
  int pass = int(nodeIndex);
  bool coarse = pass == PASS_COARSE;
  bool gbuffer = pass == PASS_GBUFFER;
  bool reflection = pass == PASS_REFLECTION;
  bool shading = pass == PASS_FINAL;

  ivec2 px = ivec2(gl_FragCoord.xy);
  vec2 uv = gl_FragCoord.xy * texelSize;
  vec2 q = pixelCoordinate();
  vec3 eye, rd;
  cameraRay(q + (coarse ? vec2(0.0) : jitterOffset(reflection)), eye, rd);
  float rho = pixelCone();

  // Inputs: the coarse distance at px / 8 for the G-buffer pass, the
  // G-buffer at 2 px for the half-resolution reflection pass, at px for the
  // final pass.
  ivec2 source = gbuffer ? min(px / 8, textureSize(passInput0, 0) - 1) : (reflection ? px * 2 : px);
  vec4 g0 = texelFetch(passInput0, source, 0);
  vec4 g1 = texelFetch(passInput1, source, 0);
  vec4 g2 = texelFetch(passInput2, source, 0);
  vec4 g3 = texelFetch(passInput3, source, 0);

  // The traced ray: the camera ray from the coarse distance (G-buffer pass)
  // or the mirror ray off the G-buffer's surface (reflection pass), its cone
  // widened where the mirror direction changes fast across the screen.
  float g = g0.a;
  vec3 mirrored = reflect(rd, g1.xyz);
  float widened = rho * (1.0 + 400.0 * max(length(dFdx(mirrored)), length(dFdy(mirrored))));
  bool surfaceBehind = g <= 0.999 * farDistance;
  bool reflecting = reflection && surfaceBehind && reflectionWeight != 0.0;
  vec3 origin = reflection ? eye + rd * g + (mirrored * 10.0 + 2.0 * g1.xyz) * 0.1 * rho * g : eye;
  vec3 direction = reflection ? mirrored : rd;
  float traceRho = reflection ? widened : rho;
  int budget = gbuffer ? int(marchBudget) : (reflecting ? int(0.7 * float(int(marchBudget))) : 0);
  if (coarse) budget = int(coarseBudget);
  // The branches below cost their straight-line code in every pass; they
  // are there for the loops inside, which end at once where masked off.
  // The coarse pass's cone march is the trace's march loop (coarse: the
  // camera ray, unjittered).
  Hit hit;
  Surface s;
  if (coarse || gbuffer || reflection) {
    hit = traceRay(origin, direction, gbuffer ? g : startDistance, budget, traceRho, gbuffer, g, coarse,
                   coarseConeSlope(q));
    if (gbuffer || reflection) {
      if (reflection) hit.hit = hit.hit && surfaceBehind;
      s = surfaceAt(hit, direction, traceRho, gbuffer);
    }
  }

  // Shading: the traced hit (reflection pass) or the G-buffer's surface at
  // the pixel (final pass).
  float dist = g0.a;
  bool useOcclusion = !reflection && offscreen == 0.0;
  float occlusion = useOcclusion ? texture(occlusionInput, uv).r : 1.0;
  vec4 reflectionSample = texture(reflectionInput, uv);
  Material stored = Material(g0.rgb, g1.a, g2.a, g2.rgb, g3.a, vec3(0.0), 0.0);
  vec3 shaded = vec3(0.0);
  if (reflection || shading)
    shaded = shadeSurface(reflection ? hit.pos : eye + rd * dist, reflection ? s.shadingNormal : g1.xyz,
                           reflection ? hit.normal : g3.xyz, reflection ? -direction : -rd,
                           reflection ? s.mat : stored, reflection ? vec4(0.0) : reflectionSample, reflection,
                           useOcclusion, occlusion);

  if (coarse) {
    float d = hit.march.dist;
    output0 = vec4(0.0, 0.0, 0.0, d);
    if (!isFinite(output0) || d < 0.0) output0 = vec4(1000.0, 0.0, 0.0, 0.0);
  } else if (gbuffer) {
    if (debugView == 9.0) {
      int iterations = int(hit.march.relativeIterations * float(budget) + 0.5);
      imageAtomicMax(tileCounterImage, ivec2(gl_FragCoord.xy) / ivec2(4, 8), iterations);
    }
    if (!hit.hit) {
      output0 = vec4(0.0, 0.0, 0.0, farDistance);
      gl_FragDepth = 1.0;
    } else {
      output0 = vec4(s.mat.color, hit.dist);
      output1 = vec4(s.shadingNormal, s.mat.metallic);
      output2 = vec4(s.mat.emission, s.mat.roughness);
      output3 = vec4(hit.normal, s.mat.clearcoat);
      gl_FragDepth = windowDepth(hit.pos);
      bool broken = !isFinite(output0) || !isFinite(output1) || !isFinite(output2) || !isFinite(output3) ||
                    vmin(output0.rgb) < 0.0 || output0.a < 0.0 || vmin(output2.rgb) < 0.0 || output2.a < 0.0;
      if (broken) output0 = vec4(0.0, 1000.0, 0.0, isFinite(hit.dist) && hit.dist >= 0.0 ? hit.dist : 0.0);
    }
  } else if (reflection) {
    if (!reflecting) {
      output0 = vec4(0.0);
    } else if (!hit.hit) {
      output0 = vec4(0.0, 0.0, 0.0, farDistance);
    } else {
      output0 = vec4(shaded, hit.dist);
      if (!isFinite(output0) || vmin(output0) < 0.0) output0 = vec4(0.0);
    }
  } else if (shading) {
    vec3 picture = debugView != 0.0 ? diagnosticView(debugView, px, g0, g1, g2, g3, reflectionSample, uv) : vec3(-1.0);
    if (picture.r < 0.0) {
      // One sky for the miss and the fog: this driver evaluates both.
      vec3 sky = sceneSky(rd);
      if (dist < 0.999 * farDistance) {
        picture = shaded;
      } else {
        picture = proceduralSky > 0.0 ? sky : environment(rd, missRoughness) * missTint;
      }
      float weight = exp(-dist * pow(0.3, fogExponent));
      vec3 fog = proceduralSky > 0.5 ? sky : fogColor;
      picture = mix(fog, picture, weight);
      picture = sceneVolumetric(eye, rd, dist, picture);
      if (overlaySwitch > 0.5) picture = overlayPanel(picture, gl_FragCoord.xy);
    }
    output0 = vec4(picture, dist);
    output1 = vec4(g2.rgb, 1.0);
    if (!isFinite(output0) || vmin(output0) < 0.0)
      output0 = vec4(1000.0, 1000.0, 1000.0, isFinite(dist) ? max(dist, 0.0) : 0.0);
  } else {
    // Not a pass of the scene graph: the signal colour.
    output0 = vec4(0.0, 1000.0, 1000.0, 0.0);
  }
}
