// Raymarched scene programs, part 2 of 4 of the scene_hall program: the hall.
//
// A vast dark nave: two rows of fluted columns on stepped plinths, round
// arches between them, ribbed barrel vault above, side aisles with tall faint
// windows and a rose window at each end, far away. Under the vault stands a
// metal arch carrying 2n + 1 spot lights that switch on in pairs, from the
// feet of the arch up to its apex, and pour light onto the glossy checker
// floor (the framework's floor plane) and a landing pad where the craft rests.
// Fill lights follow the spots (lights 2n + 1 on): the warm bounce off the
// floor, cool light from the rose and aisle windows, the pad's rings; and
// every lit spot draws a beam in the air (sceneVolumetric).
//
// Two places share the arch: the nave (place 0) and the craft's bay (place
// 1, location 20 at 0.5 or more). The bay replaces the stone hall by a round
// pit of dark blued steel: ribbed walls with panel seams and a glowing band,
// a gantry with railings high on the wall, cables sagging between the ribs,
// docking clamps round the pad and a steel deck with amber floor inserts
// leading to it. Its fill lights are its own: a cyan rim light that stays
// behind the craft as seen from the camera, an amber beacon on the wall and
// the band along the wall; the nave's windows are gone, so the pit's upper
// half stays black next to the lit craft.
//
// Uniforms of this scene (location: meaning, default). Lengths in world units,
// angles in degrees unless noted.
//   230 nave half width, column spacing, capital height   (16, 12, 18)
//   231 column radius                                     1.3
//   232 arcade wall height above the capitals             8
//   233 distance of the two end walls from z = 0           96
//   234 stone colour                                      (0.09, 0.085, 0.08)
//   235 stone roughness                                   0.22
//   236 accent strip colour (rings at the plinths)         (1, 0.42, 0.12)
//   237 accent strip intensity                            3
//   238 flutes per column                                 16
//   239 plinth steps                                      3
//   240 edge roundness                                    0.08
//   241 stone clearcoat                                   0.6
//   242 stone bump depth                                  0.02
//   243 metal colour (arch truss, lamp housings)          (0.75, 0.72, 0.68)
//   244 window glass colour                               (0.3, 0.5, 1)
//   245 offset of the architecture (not of the lights)    (0, 0, 0)
//   246 lamp lens tint, also of the beams in the air       (1, 0.95, 0.85)
//   247 window intensity (glass and window fill lights)   2
//   248 lamp sphere radius (0: point lights)               0
//   249 landing pad ring colour                           (0.2, 0.6, 1)
//   250 landing pad x, z, radius, ring intensity          (0, 0, 5, 1.5)
//   251 lamp housing radius and length                    (0.35, 1.1)
//   253 spot profile: spill, core gain, core sharpness     (0.08, 1.5, 8)
//   254 spot cone: inner and outer half angle             (16, 34)
//   255 switch-on progress: lamp pairs lit, from the feet  100 (all)
//   256 truss half width, half depth, offset behind lamps (0.3, 0.5, 0.9)
//   500, 506, 507 aim turns about y, x and z              0, 0, 0
//   501 n: the arch carries 2n + 1 lamps (n at most 12)   12
//   502 arch centre                                       (0, 1, 0)
//   503 arch radius                                       13
//   504 arch span as a fraction of a full circle          0.5
//   508 random aim spread around the aim point            6
//   509 random seed of the spread                         1
//   510 aim point                                         (0, 0, 0)
//   511 weight of the aim point against the inward aim   0.6
//   512 spot colour (times 100)                           (1, 0.86, 0.7)
//   513 spot intensity (each lamp contributes 1/100)      150
//   514 beat pulse: brightens the accents and pad rings   0
//   20 the place: 0 the nave, 1 the bay                   0
//   21 to 23, 200 to 204, 209 and 210 are bound but have no use in this
//   scene: 200 to 204, 209 and 210 share their parameter slots with the
//   lattice's ring and tube lights, so giving them a meaning here would
//   couple the two scenes. 51 gain of the whole rig (1).
// Materials: 0 floor, 1 stone, 2 metal, 3 lamp lens, 4 accent strip,
// 5 window glass, 6 landing pad, 7 bay steel, 8 bay lamp.

layout(location = 230) uniform vec3 hallLayout = vec3(16.0, 12.0, 18.0);
layout(location = 231) uniform float columnRadius = 1.3;
layout(location = 232) uniform float arcadeHeight = 8.0;
layout(location = 233) uniform float hallLength = 96.0;
layout(location = 234) uniform vec3 stoneColor = vec3(0.09, 0.085, 0.08);
layout(location = 235) uniform float stoneRoughness = 0.22;
layout(location = 236) uniform vec3 accentColor = vec3(1.0, 0.42, 0.12);
layout(location = 237) uniform float accentIntensity = 3.0;
layout(location = 238) uniform float fluteCount = 16.0;
layout(location = 239) uniform float plinthSteps = 3.0;
layout(location = 240) uniform float edgeRoundness = 0.08;
layout(location = 241) uniform float stoneClearcoat = 0.6;
layout(location = 242) uniform float stoneBump = 0.02;
layout(location = 243) uniform vec3 metalColor = vec3(0.75, 0.72, 0.68);
layout(location = 244) uniform vec3 windowColor = vec3(0.3, 0.5, 1.0);
layout(location = 245) uniform vec3 hallOffset = vec3(0.0);
layout(location = 246) uniform vec3 lensTint = vec3(1.0, 0.95, 0.85);
layout(location = 247) uniform float windowIntensity = 2.0;
layout(location = 248) uniform float lampRadius = 0.0;
layout(location = 249) uniform vec3 padColor = vec3(0.2, 0.6, 1.0);
layout(location = 250) uniform vec4 pad = vec4(0.0, 0.0, 5.0, 1.5);
layout(location = 251) uniform vec2 lampSize = vec2(0.35, 1.1);
layout(location = 253) uniform vec3 spotProfile = vec3(0.08, 1.5, 8.0);
layout(location = 254) uniform vec2 spotCone = vec2(16.0, 34.0);
layout(location = 255) uniform float switchOn = 100.0;
layout(location = 256) uniform vec3 truss = vec3(0.3, 0.5, 0.9);
// Bound, unused here (see above).
layout(location = 200) uniform float reservedRingTurn = 0.0;
layout(location = 201) uniform vec3 reservedCrystalEdges = vec3(0.85, 6.0, 0.035);
layout(location = 202) uniform vec3 reservedSphereColor = vec3(1.0);
layout(location = 203) uniform float reservedRainbow = 1.0;
layout(location = 204) uniform vec4 reservedFrameLayout = vec4(10.0, 0.14, 0.6, 4.0);
layout(location = 209) uniform float reservedTubeLength = 24.0;
layout(location = 210) uniform float reservedTubeRadius = 0.25;
layout(location = 500) uniform float aimYaw = 0.0;
layout(location = 501) uniform float lampPairs = 12.0;
layout(location = 502) uniform vec3 arcCentre = vec3(0.0, 1.0, 0.0);
layout(location = 503) uniform float arcRadius = 13.0;
layout(location = 504) uniform float arcFraction = 0.5;
layout(location = 506) uniform float aimPitch = 0.0;
layout(location = 507) uniform float aimRoll = 0.0;
layout(location = 508) uniform float aimSpread = 6.0;
layout(location = 509) uniform float aimSeed = 1.0;
layout(location = 510) uniform vec3 aimPoint = vec3(0.0);
layout(location = 511) uniform float aimWeight = 0.6;
layout(location = 512) uniform vec3 spotColor = vec3(1.0, 0.86, 0.7);
layout(location = 513) uniform float spotIntensity = 150.0;
layout(location = 514) uniform float pulse = 0.0;

bool inBay() { return shapeParamA >= 0.5; }

// The bay's figures: wall radius, gantry height, the band's height.
const float BAY_RADIUS = 19.0;
const float GANTRY_Y = 6.0;
const float BAND_Y = 2.2;
const float BAY_RIBS = 28.0;
const vec3 BAY_STEEL = vec3(0.05, 0.06, 0.075);
const vec3 BAY_AMBER = vec3(1.0, 0.45, 0.08);
const vec3 BAY_CYAN = vec3(0.35, 0.75, 1.0);

// ---------------------------------------------------------------------------
// The lamp arch.

int lampHalfCount() { return clamp(int(lampPairs), 0, 12); }
int spotCount() { return 2 * lampHalfCount() + 1; }

// After the spots come the hall's fill lights, all derived from the spots,
// the windows and the pad: 0 the warm bounce off the lit floor under the
// arch, 1 and 2 the rose windows at the two ends (cool rim light down the
// nave), 3 and 4 the rows of aisle windows (tubes along the outer walls),
// 5 the pad's rings (an uplight that pulses with the beat).
const int FILL_LIGHTS = 6;
int sceneLightCount() { return spotCount() + FILL_LIGHTS; }

float lampAngle(float i, int n) {
  float f = n > 0 ? i / float(2 * n) - 0.5 : 0.0;
  return f * arcFraction * TAU;
}

// From the arch's centre out to lamp i, a unit vector.
vec3 lampOutward(int i, int n) {
  float phi = lampAngle(float(i), n);
  return vec3(sin(phi), cos(phi), 0.0);
}

vec3 lampPosition(vec3 outward) { return arcCentre + arcRadius * outward; }

vec2 aimPitchTurn, aimRollTurn, aimYawTurn;  // (cos, sin)
float spotInner, spotOuter;                  // cosines of the cone angles
float litShare;                              // share of the lamps switched on

vec3 lampAim(int i, vec3 pos, vec3 outward) {
  vec3 inward = -outward;
  turn(inward.yz, aimPitchTurn);
  turn(inward.xy, aimRollTurn);
  turn(inward.zx, aimYawTurn);
  float s = float(i) * 3.0 + aimSeed * 17.0;
  vec3 spread = vec3(hash11(s), hash11(s + 1.0), hash11(s + 2.0)) * 2.0 - 1.0;
  vec3 target = aimPoint + aimSpread * spread * vec3(1.0, 0.2, 1.0);
  return normalize(mix(inward, normalize(target - pos), aimWeight));
}

// Once per pixel, before any shape or light: the aim turns and the spot
// cone, which no lamp and no pixel changes. (This driver hoists nothing out
// of the distance queries, which ask for two lamps' aims every time.)
void scenePrepare() {
  aimPitchTurn = vec2(cos(radians(aimPitch)), sin(radians(aimPitch)));
  aimRollTurn = vec2(cos(radians(aimRoll)), sin(radians(aimRoll)));
  aimYawTurn = vec2(cos(radians(aimYaw)), sin(radians(aimYaw)));
  spotInner = cos(radians(spotCone.x));
  spotOuter = cos(radians(spotCone.y));
  litShare = clamp(switchOn / float(lampHalfCount() + 1), 0.0, 1.0);
}

// Lamps light up in pairs, from both feet of the arch towards its apex, each
// stuttering for a moment as it strikes, like an arc lamp.
float lampOn(int i, int n) {
  float rank = float(n - abs(i - n));
  float age = switchOn - rank;
  float strobe = step(0.45, hash11(floor(time * 12.0) + float(i) * 7.13));
  float settle = 1.0 - smoothstep(0.5, 1.0, age);
  return clamp(age * 4.0, 0.0, 1.0) * mix(1.0, strobe, settle);
}

vec3 lampColor(int i) { return spotColor; }

// The fill lights' strengths: bounce and pad follow the lamps, the windows
// their own intensity.
const float BOUNCE_GAIN = 0.5;
const float ROSE_GAIN = 60.0;
const float AISLE_GAIN = 24.0;
const float PAD_GAIN = 2.0;

// The bay's fill lights (k as for the nave): 1 the rim behind the craft,
// 2 the amber beacon, 3 and 4 the wall band on either side.
const float BAY_RIM_GAIN = 90.0;
const float BAY_BEACON_GAIN = 30.0;
const float BAY_BAND_GAIN = 2.5;

Light bayFillLight(int k) {
  vec3 up = vec3(0.0, 1.0, 0.0);
  vec3 centre = vec3(pad.x, floorHeight, pad.y);
  if (k <= 2) {
    if (k == 1) {
      // Opposite the camera across the pad, high: the rim of every shot.
      vec2 away = centre.xz - cameraPosition.xz;
      away = length(away) > 1e-3 ? normalize(away) : vec2(0.0, 1.0);
      vec3 pos = centre + vec3(away.x * 10.0, 7.5, away.y * 10.0);
      return Light(pos, up, 0.0, 1.5, BAY_CYAN, windowIntensity * BAY_RIM_GAIN * rigGain);
    }
    vec3 pos = centre + vec3(-BAY_RADIUS + 1.0, GANTRY_Y + 1.2, -5.0);
    return Light(pos, up, 0.0, 0.4, BAY_AMBER, BAY_BEACON_GAIN * (0.6 + pulse) * rigGain);
  }
  float side = k == 3 ? -1.0 : 1.0;
  vec3 pos = centre + vec3(side * (BAY_RADIUS - 1.2), BAND_Y, 0.0);
  return Light(pos, vec3(0.0, 0.0, 1.0), 24.0, 0.0, vec3(0.7, 0.85, 1.0), windowIntensity * BAY_BAND_GAIN * rigGain);
}

Light fillLight(int k) {
  float spots = spotIntensity * 0.01 * litShare * rigGain;
  vec3 up = vec3(0.0, 1.0, 0.0);
  vec3 h = hallOffset;
  if (k == 0) {
    vec3 pos = vec3(aimPoint.x, floorHeight + 0.6, aimPoint.z);
    return Light(pos, up, 0.0, 5.0, spotColor * vec3(1.0, 0.8, 0.6), spots * BOUNCE_GAIN * (1.0 + pulse));
  }
  if (inBay() && k <= 4) return bayFillLight(k);
  if (k <= 2) {
    float side = k == 1 ? -1.0 : 1.0;
    vec3 pos = h + vec3(0.0, 27.0, side * (hallLength - 1.0));
    return Light(pos, up, 0.0, 8.5, windowColor, windowIntensity * ROSE_GAIN * rigGain);
  }
  if (k <= 4) {
    float side = k == 3 ? -1.0 : 1.0;
    vec3 pos = h + vec3(side * (hallLayout.x + 11.0), 9.0, 0.0);
    return Light(pos, vec3(0.0, 0.0, 1.0), 2.0 * hallLength - 8.0, 0.0, windowColor,
                 windowIntensity * AISLE_GAIN * rigGain);
  }
  vec3 pos = vec3(pad.x, floorHeight + 0.3, pad.y);
  return Light(pos, up, 0.0, pad.z * 0.6, padColor, pad.w * PAD_GAIN * (0.3 + pulse) * rigGain);
}

// The rig for the shading step, worked out once per shaded point before the
// lights are asked for (scenePrepareLights): every lamp's place, aim and
// state, which the beams need as well, and the fill lights. This driver runs
// every branch of sceneLight for every light it is asked for, so asking it
// to build a light each time would cost all the fill lights' set-up and a
// lamp's aim per light. (The distance queries, which need two lamps at a
// time, work their own out and never fill this.)
const int MAX_SPOTS = 25;   // 2 x 12 + 1
vec3 spotPos[MAX_SPOTS];
vec3 spotAim[MAX_SPOTS];
float spotOn[MAX_SPOTS];
// The whole rig, spots then fill lights, as the lights' loop reads it: one
// array, so each light asked for is one read.
Light rig[MAX_SPOTS + FILL_LIGHTS];
bool spotsReady = false;

void prepareSpots() {
  if (spotsReady) return;
  spotsReady = true;
  int n = lampHalfCount();
  int spots = spotCount();
  for (int i = 0; i < spots; ++i) {
    vec3 outward = lampOutward(i, n);
    spotPos[i] = lampPosition(outward);
    spotAim[i] = lampAim(i, spotPos[i], outward);
    spotOn[i] = lampOn(i, n);
    float intensity = spotIntensity * spotOn[i] * 0.01 * rigGain;
    rig[i] = Light(spotPos[i], spotAim[i], 0.0, lampRadius, lampColor(i) * 100.0, intensity);
  }
  for (int k = 0; k < FILL_LIGHTS; ++k) rig[spots + k] = fillLight(k);
}

void scenePrepareLights() { prepareSpots(); }

// The spots (sphere or point lights) and the bounce and window or rim and
// beacon lights come before the first tube.
int sceneTubelessLights() { return spotCount() + 3; }

Light sceneLight(int i) { return rig[i]; }

// Spot profile: a little spill everywhere, a soft-edged cone, a hot core.
// The bounce, the pad light and the rose windows reach only what stands
// above the floor (the floor mirrors the real windows; a mirror image of
// the lights would double them); the aisle windows wash the floor too.
float sceneLightShape(int i, Light light, vec3 pos) {
  if (i >= spotCount()) {
    int k = i - spotCount();
    float above = smoothstep(0.02, 1.2, pos.y - floorHeight);
    // Past a few radii the bounce and the pad light are spent: skip them;
    // in the bay the beacon and the band light only their side of the pit.
    float reach = k == 0 ? 40.0 : (k == 5 ? pad.z * 5.0 : 1e9);
    if (inBay() && (k == 2 || k >= 3)) reach = k == 5 ? reach : 16.0;
    if (distance(pos, light.pos) > reach) return 0.0;
    if (inBay()) return k == 2 || k == 3 || k == 4 ? 1.0 : above;
    return (k == 3 || k == 4) ? 1.0 : above;
  }
  float c = dot(normalize(pos - light.pos), light.axis);
  float inner = spotInner;
  float cone = smoothstep(spotOuter, inner, c);
  float core = spotProfile.y * exp(-spotProfile.z * (1.0 - c) / max(1.0 - inner, 1e-4));
  return spotProfile.x + cone * cone * (1.0 + core);
}

// A capsule from a along the unit vector axis for the given length: the
// toolkit's segment without its division by the squared length.
float axisCapsule(vec3 p, vec3 a, vec3 axis, float len, float r) {
  vec3 ap = p - a;
  return length(ap - axis * clamp(dot(ap, axis), 0.0, len)) - r;
}

// Housing of lamp i: a capsule along its aim with a yoke to the truss.
float lampHousing(vec3 p, int i, int n, out vec3 local) {
  vec3 outward = lampOutward(i, n);
  vec3 pos = lampPosition(outward);
  vec3 aim = lampAim(i, pos, outward);
  float halfLength = lampSize.y * 0.5;
  float body = axisCapsule(p, pos - aim * halfLength, aim, halfLength * 1.6, lampSize.x);
  body = max(body, dot(p - pos, aim) - halfLength);   // flat lens at the front
  float yoke = axisCapsule(p, pos, outward, truss.z, 0.07);
  local = vec3(dot(p - pos, aim), length(cross(p - pos, aim)), 0.0);
  return min(body, yoke);
}

void lampArch(vec3 p) {
  int n = lampHalfCount();
  vec3 c = p - arcCentre;
  float halfSpan = arcFraction * PI;
  // Ring of box section behind the lamps, cut to the arch's span.
  float ring = sdRect(vec2(length(c.xy) - arcRadius - truss.z, c.z), truss.xy);
  vec2 edgeA = vec2(cos(halfSpan), sin(halfSpan));     // outward normals of the cut planes
  vec2 edgeB = vec2(-cos(halfSpan), sin(halfSpan));
  float wedge = halfSpan <= PI * 0.5 ? max(dot(c.xy, edgeA), dot(c.xy, edgeB))
                                     : min(dot(c.xy, edgeA), dot(c.xy, edgeB));
  ring = max(ring, -wedge);
  // Legs from the ends of the arch down to the floor.
  vec3 foot = vec3(sin(halfSpan), cos(halfSpan), 0.0) * (arcRadius + truss.z);
  vec3 leg = vec3(abs(c.x) - abs(foot.x), p.y - (floorHeight + arcCentre.y + foot.y) * 0.5, c.z);
  float legs = sdBox(leg, vec3(truss.x * 1.4, max((arcCentre.y + foot.y - floorHeight) * 0.5, 0.0), truss.y * 1.4));
  addShape(min(ring, legs), 2, metalColor, p, 1.0, vec4(0.0));
  // Every lamp housing lies within `reach` of its lamp, and every lamp on the
  // circle of the arch: where that bound cannot beat the nearest shape so
  // far, the housings (their aim is the costly part) cannot either.
  //
  // The two housings nearest to p are one loop of two turns where the bound
  // lets them win and of none elsewhere: this driver runs an if's body
  // whatever its condition, but ends a loop once every pixel of the group is
  // done, so points far from the arch pay for one housing, not two.
  float reach = max(lampSize.y * 0.5 + lampSize.x, truss.z + 0.07);
  float lampBound = length(vec2(length(c.xy) - arcRadius, c.z)) - reach;
  int housings = lampBound < nearestDistance ? 2 : 0;
  // The two lamps nearest to p.
  float phi = atan(c.x, c.y);
  float f = n > 0 ? (phi / (arcFraction * TAU) + 0.5) * float(2 * n) : 0.0;
  int nearest = clamp(int(floor(f + 0.5)), 0, 2 * n);
  int other = clamp(f > float(nearest) ? nearest + 1 : nearest - 1, 0, 2 * n);
  for (int k = 0; k < housings; ++k) {
    int lamp = k == 0 ? nearest : other;
    vec3 local;
    float d = lampHousing(p, lamp, n, local);
    addShape(d, 3, lampColor(lamp) * lampOn(lamp, n), local, 1.0, vec4(0.0));
  }
}

// ---------------------------------------------------------------------------
// The architecture.

// f: q.xz repeated round the column's axis into its flutes.
void column(vec3 q, float cellZ, vec2 f) {
  float r = columnRadius;
  float capital = hallLayout.z;
  float shaft = length(q.xz) - r;
  float flute = length(f - vec2(r + 0.05, 0.0)) - r * 0.13;
  shaft = subtractionRound(shaft, flute, 0.04);
  shaft = max(shaft, q.y - capital);
  float plinth = sdBox(q - vec3(0.0, 0.7, 0.0), vec3(r + 1.0, 0.7, r + 1.0)) - edgeRoundness;
  float d = unionStairs(shaft, plinth, 0.9, plinthSteps);
  float abacus = sdBox(q - vec3(0.0, capital + 0.4, 0.0), vec3(r + 0.6, 0.4, r + 0.6)) - edgeRoundness;
  d = unionColumns(d, abacus, 0.7, 3.0);
  addShape(d, 1, stoneColor, q, 1.0, vec4(0.0));
  // A glowing ring where the shaft meets its plinth.
  float ring = length(vec2(length(q.xz) - r - 0.06, q.y - 2.35)) - 0.05;
  addShape(ring, 4, accentColor, q, 1.0, vec4(cellZ, 0.0, 0.0, 0.0));
}

// Lanterns hung on long chains in every arcade bay, just inside the
// columns: small lights high in the dark that give the nave its height.
const float LANTERN_Y = 11.0;
void lantern(vec3 q, float springY) {
  float spacing = hallLayout.y;
  vec3 l = vec3(q.x + 2.6, q.y - LANTERN_Y, mod(q.z, spacing) - spacing * 0.5);
  float bound = length(vec2(l.x, l.z)) - 0.5;
  if (bound > nearestDistance) return;
  float chain = length(l.xz) - 0.035;
  chain = max(chain, max(-l.y, l.y - (springY - LANTERN_Y)));
  float cage = max(sdBox(l - vec3(0.0, -0.25, 0.0), vec3(0.28, 0.45, 0.28)) - 0.02,
                   -sdBox(l - vec3(0.0, -0.25, 0.0), vec3(0.2, 0.6, 0.2)));
  cage = min(cage, sdBox(l - vec3(0.0, 0.22, 0.0), vec3(0.34, 0.04, 0.34)));
  addShape(min(chain, cage), 2, metalColor * 0.4, l, 1.0, vec4(0.0));
  float flame = length(l - vec3(0.0, -0.3, 0.0)) - 0.14;
  addShape(flame, 4, accentColor, l, 1.0, vec4(0.0));
}

void arcade(vec3 q, float springY) {
  float r = columnRadius;
  float spacing = hallLayout.y;
  float z = mod(q.z, spacing) - spacing * 0.5;        // centred between two columns
  float archRadius = spacing * 0.5 - (r + 0.6);
  float wall = sdBox(vec3(q.x, q.y - springY - arcadeHeight * 0.5, 0.0), vec3(0.9, arcadeHeight * 0.5, 1e3));
  float opening = length(vec2(z, q.y - springY)) - archRadius;
  wall = subtractionRound(wall, opening, edgeRoundness * 2.0);
  float moulding = sdRect(vec2(length(vec2(z, q.y - springY)) - archRadius - 0.35, q.x), vec2(0.3, 1.05)) - edgeRoundness;
  moulding = max(moulding, springY - q.y);
  float cornice = sdBox(vec3(q.x, q.y - springY - arcadeHeight, 0.0), vec3(1.3, 0.35, 1e3)) - edgeRoundness;
  addShape(min(min(wall, moulding), cornice), 1, stoneColor, q, 1.0, vec4(0.0));
}

void vault(vec3 p, float cellZ, float localZ, float vaultY) {
  float w = hallLayout.x;
  vec2 v = vec2(p.x, p.y - vaultY);
  float radial = length(v) - w;
  float shell = max(abs(radial - 1.6) - 0.5, -v.y);
  float rib = max(sdRect(vec2(radial + 0.2, localZ), vec2(0.7, 0.6)) - edgeRoundness, -v.y);
  addShape(min(shell, rib), 1, stoneColor * 0.7, p, 1.0, vec4(0.0));
}

// Side aisles: a flat ceiling and an outer wall with tall arched windows.
void aisles(vec3 q, float springY) {
  float spacing = hallLayout.y;
  float z = mod(q.z, spacing) - spacing * 0.5;
  float ceiling = sdBox(vec3(q.x - 6.0, q.y - springY - 0.4, 0.0), vec3(6.0, 0.4, 1e3));
  float wallX = q.x - 12.0;
  float wall = -wallX;
  // A tall window: a slot with a round head.
  float window = min(sdRect(vec2(z, q.y - 8.0), vec2(1.1, 6.5)), length(vec2(z, q.y - 14.5)) - 1.1);
  float niche = max(window, abs(wallX) - 0.6);
  wall = max(wall, -niche);
  addShape(min(ceiling, wall), 1, stoneColor * 0.8, q, 1.0, vec4(0.0));
  addShape(max(window, abs(wallX - 0.4) - 0.05), 5, windowColor * 0.35, vec3(z, q.y, 0.0), 1.0, vec4(0.0));
}

// End walls with a rose window high up.
void endWalls(vec3 p) {
  float z = abs(p.z) - hallLength;
  float wall = -z;
  vec2 r = vec2(p.x, p.y - 27.0);
  float rose = length(r) - 8.5;
  wall = max(wall, -max(rose, abs(z) - 0.8));
  addShape(wall, 1, stoneColor * 0.8, p, 1.0, vec4(0.0));
  addShape(max(rose, abs(z - 0.4) - 0.05), 5, windowColor, vec3(r, 0.0), 1.0, vec4(1.0, 0.0, 0.0, 0.0));
}

void landingPad(vec3 p) {
  vec2 xz = p.xz - pad.xy;
  float disc = sdCylinder(vec3(xz.x, p.y - floorHeight, xz.y), pad.z, 0.06) - 0.02;
  addShape(disc, 6, padColor, vec3(xz.x, p.y, xz.y), pad.z, vec4(0.0));
}

// The gantry's posts stand at the ribs and halfway between them, twice as
// many: from a point a of a rib's sector (as bay takes it), the point in its
// post's sector, across the sector's middle line as far as it is from it
// (the posts do not tell the two sides apart). Folds where repeatPolar
// would ask for an angle, its cosine and sine again.
vec2 postSector(vec2 a) {
  const float halfAngle = PI / BAY_RIBS;   // the rib's sector's half angle
  vec2 folded = vec2(a.x, abs(a.y));
  vec2 turned = vec2(folded.x * cos(halfAngle) + folded.y * sin(halfAngle), folded.y * cos(halfAngle) - folded.x * sin(halfAngle));
  return folded.y <= folded.x * tan(halfAngle * 0.5) ? folded : turned;
}

// The point p turned into the quarter round +x it falls in, as
// repeatPolar(p, 4.0) gives it, by swapping and mirroring.
vec2 quarterSector(vec2 p) {
  return abs(p.x) >= abs(p.y) ? vec2(abs(p.x), p.x >= 0.0 ? p.y : -p.y)
                              : vec2(abs(p.y), p.y >= 0.0 ? -p.x : p.x);
}

// The bay: a round pit of ribbed steel round the pad. c: p from the pad's
// centre on the floor; a and sector: c.xz repeated into the ribs' sectors
// (a.x: radius, a.y: across the sector).
void bay(vec3 c, vec2 a, float sector) {
  float r = length(c.xz);
  // Wall and the ring beam on top; inside the pit the wall is 19 - r away.
  float wall = BAY_RADIUS - r;
  float beam = sdRect(vec2(r - BAY_RADIUS + 0.6, c.y - 16.0), vec2(0.9, 0.5));
  float rib = sdBox(vec3(a.x - BAY_RADIUS + 0.5, c.y - 8.0, a.y), vec3(0.55, 8.0, 0.28)) - 0.03;
  // The gantry: a deck on the wall with a railing at its inner edge.
  float deck = sdRect(vec2(r - BAY_RADIUS + 1.9, c.y - GANTRY_Y), vec2(1.9, 0.12));
  float rail = length(vec2(r - BAY_RADIUS + 3.7, c.y - GANTRY_Y - 1.1)) - 0.05;
  rail = min(rail, length(vec2(r - BAY_RADIUS + 3.7, c.y - GANTRY_Y - 0.6)) - 0.03);
  vec2 b = postSector(a);
  float post = sdCapsule(vec3(b.x - BAY_RADIUS + 3.7, c.y, b.y), vec3(0.0, GANTRY_Y, 0.0), vec3(0.0, GANTRY_Y + 1.1, 0.0), 0.04);
  float steel = min(min(min(wall, beam), min(rib, deck)), min(rail, post));
  addShape(steel, 7, BAY_STEEL, vec3(a.x, c.y, a.y), 1.0, vec4(sector, 0.0, 0.0, 0.0));
  // Cables sagging from rib to rib under the gantry.
  float across = a.y / (PI * BAY_RADIUS / BAY_RIBS);
  float sag = GANTRY_Y - 0.8 - 1.4 * (1.0 - across * across) * (0.6 + 0.4 * hash11(sector));
  float cable = length(vec2(a.x - BAY_RADIUS + 0.9, c.y - sag)) * 0.8 - 0.05;
  addShape(cable, 7, vec3(0.02), vec3(a.x, c.y, a.y), 1.0, vec4(sector, 1.0, 0.0, 0.0));
  // The band of light along the wall, and a lamp on every rib's face.
  float band = sdRect(vec2(r - BAY_RADIUS + 0.05, c.y - BAND_Y), vec2(0.08, 0.07));
  float lamp = length(vec3(a.x - BAY_RADIUS + 1.1, c.y - GANTRY_Y - 2.0, a.y)) - 0.12;
  addShape(min(band, lamp), 8, band < lamp ? vec3(0.7, 0.85, 1.0) : BAY_AMBER, vec3(a.x, c.y, a.y), 1.0, vec4(0.0));
  // Docking clamps at the pad's rim, fore, aft and abeam: low blocks with a
  // jaw towards the craft.
  vec2 q = quarterSector(c.xz);
  float clamp0 = sdBox(vec3(q.x - pad.z - 0.9, c.y - 0.3, q.y), vec3(0.5, 0.3, 0.45)) - 0.04;
  float jaw = sdBox(vec3(q.x - pad.z - 0.25, c.y - 0.5, q.y), vec3(0.22, 0.08, 0.18));
  addShape(min(clamp0, jaw), 7, vec3(0.03, 0.032, 0.036), vec3(q.x, c.y, q.y), 1.0, vec4(0.0, 2.0, 0.0, 0.0));
}

// The arch and the pad stand in both places and are worked out once: this
// driver runs both places' shapes wherever it is, so each call written in
// the two places costs twice. For the same reason the columns' flutes and
// the bay's ribs share one polar repetition, of the place's own point.
void sceneShapes(vec3 p) {
  vec3 h = p - hallOffset;
  float springY = hallLayout.z + 0.8;
  vec3 q = h;
  q.x = abs(q.x) - hallLayout.x;
  float cellZ = repeat1(q.z, hallLayout.y);
  bool nave = !inBay();
  vec3 c = p - vec3(pad.x, floorHeight, pad.y);
  vec2 polar = nave ? q.xz : c.xz;
  float sector = repeatPolar(polar, nave ? fluteCount : BAY_RIBS);
  if (nave) column(q, cellZ, polar);
  else bay(c, polar, sector);
  landingPad(p);
  lampArch(p);
  if (!nave) return;
  // The near things first, then the upper and outer parts of the hall, each
  // behind a cheap lower bound of its distance: most points along a ray are
  // far from the arcade walls, the aisles, the vault and the end walls, and
  // once a nearer shape is known those are not worked out at all.
  vec3 a = h;
  a.x = abs(a.x) - hallLayout.x;
  float arcadeBound = max(max(abs(a.x) - 1.4, springY - a.y), a.y - springY - arcadeHeight - 0.45) - 0.3;
  if (arcadeBound < nearestDistance) arcade(a, springY);
  lantern(a, springY);
  float aisleBound = min(max(-a.x, springY - a.y - 0.1), 11.3 - a.x);
  if (aisleBound < nearestDistance) aisles(a, springY);
  float vaultY = springY + arcadeHeight;
  float radial = length(vec2(h.x, h.y - vaultY)) - hallLayout.x;
  float vaultBound = max(min(abs(radial - 1.6) - 0.5, abs(radial + 0.2) - 0.78), vaultY - h.y) - 0.01;
  if (vaultBound < nearestDistance) vault(h, cellZ, q.z, vaultY);
  if (hallLength - abs(h.z) - 0.1 < nearestDistance) endWalls(h);
}

// ---------------------------------------------------------------------------
// Materials, sky and hooks.

// The value noises of a material, in one loop of as many turns as the
// point's own material needs (up to two three-octave sums, a then b, or one
// plain noise of a): this driver runs every material's branch at every
// point, so noises written in the branches would cost all fourteen
// everywhere, and a loop ends once every pixel of the group is done. Each
// noise and each sum is the one octaveNoise and valueNoise make.
vec2 materialNoise(int turns, vec3 a, vec3 b) {
  float v0 = 0.0, v1 = 0.0, v2 = 0.0, v3 = 0.0, v4 = 0.0, v5 = 0.0;
  for (int k = 0; k < turns; ++k) {
    vec3 base = k < 3 ? a : b;
    int octave = k < 3 ? k : k - 3;
    vec3 point = octave == 0 ? base : (octave == 1 ? base * 2.03 + 17.1 : base * 4.01 + 41.7);
    float value = valueNoise(point);
    if (k == 0) v0 = value;
    else if (k == 1) v1 = value;
    else if (k == 2) v2 = value;
    else if (k == 3) v3 = value;
    else if (k == 4) v4 = value;
    else v5 = value;
  }
  if (turns == 1) return vec2(v0, 0.0);
  return vec2((v0 * 4.0 + v1 * 2.0 + v2) / 7.0, (v3 * 4.0 + v4 * 2.0 + v5) / 7.0);
}

Material sceneMaterial(MaterialRef r, SurfaceInfo s) {
  Material m = makeMaterial(r.color, 0.04, stoneRoughness);
  bool cable = r.params.y > 0.5 && r.params.y < 1.5;
  float padRadius = length(r.pos.xz) / r.scale;
  int turns = 0;
  vec3 noiseA = r.pos;
  if (r.i == 0 && !inBay()) {
    turns = 3;
    noiseA = r.pos * 0.8;
  } else if (r.i == 1) {
    turns = 6;
    noiseA = r.pos * vec3(0.7, 0.25, 0.7);
  } else if (r.i == 2) {
    turns = 1;
    noiseA = r.pos * vec3(30.0, 1.0, 30.0);
  } else if (r.i == 6) {
    turns = 1;
    noiseA = vec3(padRadius * 200.0, 0.0, 0.0);
  } else if (r.i == 7 && !cable) {
    turns = 3;
    noiseA = r.pos * 4.0;
  }
  vec2 noise = materialNoise(turns, noiseA, r.pos * 3.0);
  if (r.i == 0 && inBay()) {
    // The bay's deck: dark steel plates (2 units) with seams, a fine tread,
    // amber inserts in a ring round the pad and eight light lines leading
    // in from the wall.
    vec2 local = r.pos.xz - pad.xy;
    vec2 plate = local;
    vec2 cell = repeat2(plate, vec2(2.0));
    float seam = vmax(abs(plate)) - 0.97;
    float seamMask = smoothstep(-0.02 - s.pixelsize, -0.02, seam);
    float shade = 0.75 + 0.5 * hash13(vec3(cell, 5.0));
    m = makeMaterial(vec3(0.035, 0.04, 0.05) * shade * (1.0 - 0.7 * seamMask), 0.5, 0.22 + 0.1 * hash13(vec3(cell, 9.0)));
    m.clearcoat = 0.4;
    vec2 tread = local * 6.0;
    m.height = -seamMask * 0.01 + (abs(fract(tread.x + tread.y) - 0.5) + abs(fract(tread.x - tread.y) - 0.5)) * 0.0015;
    float rad = length(local);
    float ang = atan(local.y, local.x);
    float ringLine = abs(rad - pad.z - 2.8) - 0.12;
    float chevron = step(0.5, fract(ang * 12.0 / PI + rad * 0.0));
    float radial = abs(fract(ang * 4.0 / PI + 0.5) - 0.5) * rad * PI / 4.0 - 0.05;
    float insert = (1.0 - smoothstep(0.0, s.pixelsize * 1.5, ringLine)) * chevron;
    float line = (1.0 - smoothstep(0.0, s.pixelsize * 1.5, radial)) * step(pad.z + 3.4, rad) * step(rad, BAY_RADIUS - 1.0);
    m.emission = BAY_AMBER * insert * 1.6 * accentIntensity / 3.0 * (1.0 + pulse)
               + vec3(0.5, 0.8, 1.0) * line * 0.6 * (0.5 + 0.5 * cos(rad * 0.6 - time * PI));
  } else if (r.i == 0) {
    // Floor: polished stone tiles; params are (metallic, roughness, clearcoat).
    // The dark tiles are polished black marble that mirrors the lamps, the
    // pale ones a honed stone with a thinner coat: the checker reads in the
    // reflections as well as in the light.
    vec2 local = r.pos.xz;
    vec2 cell = repeat2(local, vec2(4.0));
    float parity = mod(cell.x + cell.y, 2.0) < 0.5 ? 1.0 : -1.0;
    vec2 edge = clamp((2.0 - abs(local)) / max(s.pixelsize, 1e-4), 0.0, 1.0);
    float pale = 0.5 + 0.5 * parity * edge.x * edge.y;
    m = makeMaterial(r.color, max(r.params.x, 0.04), mix(r.params.y * 0.5, r.params.y * 2.5, pale));
    m.clearcoat = r.params.z * mix(1.0, 0.35, pale);
    m.height = noise.x * 0.01;
    // Brass inlays along the tile joints every other row of tiles: thin
    // bright lines that run the length of the nave.
    float inlay = abs(mod(r.pos.x + 4.0, 8.0) - 4.0);
    float brass = 1.0 - smoothstep(0.03, 0.03 + s.pixelsize * 1.5, inlay);
    m = mixMaterial(m, makeMaterial(vec3(0.9, 0.68, 0.38), 0.9, 0.18), brass);
  } else if (r.i == 1) {
    float veins = noise.x;
    m.color = r.color * (0.8 + 0.4 * veins);
    m.clearcoat = stoneClearcoat;
    m.height = noise.y * stoneBump;
  } else if (r.i == 2) {
    m = makeMaterial(r.color, 0.9, 0.32);
    m.height = noise.x * 0.004;
  } else if (r.i == 3) {
    // Lamp: dark metal body, the lens at its front glows when the lamp is on.
    m = makeMaterial(metalColor * 0.3, 0.8, 0.4);
    float lens = smoothstep(lampSize.y * 0.5 - 0.03, lampSize.y * 0.5 - 0.01, r.pos.x) *
                 smoothstep(lampSize.x, lampSize.x * 0.8, r.pos.y);
    m.emission = r.color * lensTint * lens * 40.0 * rigGain;   // colour carries the lamp's state
    m.roughness = mix(m.roughness, 0.05, lens);
  } else if (r.i == 4) {
    m = makeMaterial(vec3(0.02), 0.04, 0.3);
    m.emission = r.color * accentIntensity * (1.0 + 2.0 * pulse);
  } else if (r.i == 5) {
    // Window glass: leaded panes, the rose window with its petals.
    vec2 w = r.pos.xy;
    float lead;
    if (r.params.x > 0.5) {
      float rad = length(w);
      vec2 pp = w;
      repeatPolar(pp, 16.0);
      lead = min(abs(fract(rad / 2.1) - 0.5) * 2.1, abs(pp.y) * 2.0);
      lead = min(lead, abs(length(pp - vec2(5.2, 0.0)) - 1.6));
    } else {
      lead = min(abs(fract(w.x / 0.8) - 0.5) * 0.8, abs(fract(w.y / 1.3) - 0.5) * 1.3);
    }
    float glass = smoothstep(0.04, 0.04 + s.pixelsize * 2.0, lead);
    // Stained glass: each pane its own strength, one in four warm.
    vec3 paneId = floor(vec3(w * 1.5, 3.0));
    float tone = 0.6 + 0.8 * hash13(paneId);
    vec3 hue = mix(r.color, accentColor * vmax(r.color), step(0.75, hash13(paneId + 7.0)));
    m = makeMaterial(vec3(0.01), 0.04, 0.2);
    m.emission = hue * windowIntensity * glass * tone;
  } else if (r.i == 6) {
    // Landing pad: pale polished stone under a coat, with glowing rings.
    float rad = padRadius;
    // In the nave a pale polished stone; in the bay dark steel, so the
    // spots' pool of light stays on the craft and not on a white disc.
    m = inBay() ? makeMaterial(vec3(0.035, 0.04, 0.05), 0.5, 0.3) : makeMaterial(vec3(0.22), 0.04, 0.35);
    m.clearcoat = 0.5;
    float rings = 0.0;
    for (int k = 0; k < 3; ++k) {
      float at = 0.55 + 0.21 * float(k);
      rings += 1.0 - smoothstep(0.006, 0.006 + s.pixelsize / r.scale, abs(rad - at));
    }
    float glow = pad.w * (0.6 + pulse) * rigGain;
    m.emission = r.color * rings * glow;
    m.height = noise.x * 0.002;
  }
  else if (r.i == 7) {
    // Bay steel: blued paint over plates, seams and rivets, worn at the
    // edges; the cables (params.y 1) are black rubber.
    if (cable) {
      m = makeMaterial(vec3(0.015), 0.04, 0.5);
    } else {
      vec3 q = r.pos;
      vec2 panel = vec2(q.z * 1.1, q.y / 1.6);
      vec2 f = abs(fract(panel) - 0.5);
      float seam = smoothstep(0.47, 0.49, vmax(f));
      float rivet = smoothstep(0.05, 0.03, length(vec2(f.x - 0.42, fract(q.y * 3.0) - 0.5)));
      float wear = noise.x;
      m = makeMaterial(r.color * (0.7 + 0.6 * hash13(vec3(floor(panel), r.params.x))) * (1.0 - 0.6 * seam), 0.55,
                       0.28 + 0.25 * wear);
      m.clearcoat = 0.3;
      m.height = -seam * 0.012 + rivet * 0.01 + wear * 0.003;
    }
  } else if (r.i == 8) {
    m = makeMaterial(vec3(0.02), 0.04, 0.2);
    m.emission = r.color * windowIntensity * 1.5 * (1.0 + pulse);
  }
  return m;
}

// Light in the air: every lit spot throws a beam along its aim down to the
// floor, widening with its cone and fading with distance. Each beam is a
// soft line; the ray takes the beam's glow at their closest approach, in
// front of what the ray hit, stronger where the ray crosses the beam at a
// grazing angle. The beams take the lens tint (the light that leaves the
// lenses): a darker tint thins the haze as well as the lenses' glow.
const float BEAM_GAIN = 0.0025;

vec3 sceneVolumetric(vec3 ro, vec3 rd, float dist, vec3 c) {
  prepareSpots();
  float spread = sqrt(max(1.0 - spotInner * spotInner, 0.0)) / max(spotInner, 0.2) * 0.5;
  vec3 sum = vec3(0.0);
  for (int i = 0; i < spotCount(); ++i) {
    float on = spotOn[i];
    if (on <= 0.0) continue;
    vec3 pos = spotPos[i];
    vec3 axis = spotAim[i];
    float reach = axis.y < -1e-3 ? (pos.y - floorHeight) / -axis.y : 60.0;
    vec3 w0 = ro - pos;
    float b = dot(rd, axis);
    float d = dot(rd, w0);
    float e = dot(axis, w0);
    float denom = max(1.0 - b * b, 1e-4);
    float along = clamp((e - b * d) / denom, 0.2, reach);
    float t = clamp(dot(pos + axis * along - ro, rd), 0.0, dist);
    along = clamp(dot(ro + rd * t - pos, axis), 0.2, reach);
    float h = length(ro + rd * t - pos - axis * along);
    float width = 0.12 + along * spread;
    float core = exp(-square(h / width));
    float grazing = 1.0 / max(sqrt(denom), 0.5);
    float fade = smoothstep(reach, reach * 0.5, along);
    sum += core * grazing * fade * on / (width * (1.0 + 0.04 * along * along));
  }
  return c + spotColor * lensTint * sum * spotIntensity * BEAM_GAIN * rigGain;
}
