// Raymarched scene programs, part 2 of 4 of the scene_lattice program: the lattice.
//
// Five places, picked by location 23 (below). Only the picked place's
// shapes and lights are evaluated, so each place pays for itself alone.
//
// The well (0 to 99): an arena of crystal and chrome. The glossy floor (the
// framework's floor plane) carries a launch pad of light rings; a ring of
// hexagonal crystal columns of stepped heights walls the well; beyond them a
// bowl of polished stairs, and beyond and above that a space frame of chrome
// beams joined by stepped collars at crystal nodes (dodecahedra and
// icosahedra), cut open around the well. In the well: a ring of ten rainbow
// sphere lights on a thin halo, five large floating crystals with glowing
// edges, and two tube lights, warm and cool, on either side. The craft rises
// through the middle. The value widens the well.
//
// The field (100 + x): a city of light seen from above. Towers of dark glass
// on a street grid, their facades lit window by window, a pulse of light
// running out through the streets on every downbeat; the value x raises the
// towers (0 to 1). Lit by a key and a rim light that travel with the camera
// and by the windows themselves.
//
// The heart (200 + x): a crystal bud at the middle of the lattice. Ten tall
// petals of dark crystal stand round the craft on a disc over a glowing core;
// the ring of sphere lights burns inside them. x below 1 folds the petals from
// closed (0, a dim chamber) to laid open (1); above 1 they shatter, their
// segments flying out by x - 1. The space frame stands round it.
//
// Open space (300 + x): above it all. The lattice lies far below as a grid of
// light on the floor plane under a wide halo; a few great crystals float in
// the distance; the key and the rim light travel with the camera, a low warm
// light stands in for a sun. x turns the halo.
//
// The corridor (below 0): the space frame fills the walls, floor and ceiling
// of a straight square tunnel along z around y = 12 (half width = minus the
// value) and repeats along it; the frame's shift then runs along the tunnel,
// so the corridor streams past a craft and camera that stay near the origin
// (the camera's motion blur leaves the craft sharp). The sphere lights hang
// in pairs at its upper corners every frame period (the ten nearest light the
// scene, faded in and out at the ends of their window so that none pops),
// and the two tube lights run along its lower corners.
//
// Uniforms of this scene (location: meaning, default):
//   20 shift of the space frame, world units (vertical; along the corridor
//      in the corridor)                                  0
//   21 turn of the space frame about y, radians          0
//   22 extra spin of every crystal, radians              0
//   23 the place and its value (above)                   0
//   51 gain of the whole light rig                       1
//   200 turn of the light ring, in turns                 0
//   201 crystal edges: saturation, intensity, width      (0.85, 6, 0.035)
//   202 sphere light colour when 203 is below 0.5 (x 2500)  (1, 1, 1)
//   203 rainbow switch of the sphere lights              1
//   204 space frame: period, beam radius, node radius, floor  (10, 0.14, 0.6, 4)
//   209 tube light length                                24
//   210 tube light radius                                0.25
//   500 beat pulse: crystals swell, edges, windows and pad flare  0
// Materials: 0 floor, 1 polished stone, 2 chrome, 3 large crystal,
// 4 node crystal, 5 sphere light, 6 tube light, 7 dark metal, 8 crystal
// column or petal, 9 tower.

layout(location = 200) uniform float ringTurn = 0.0;
layout(location = 201) uniform vec3 crystalEdges = vec3(0.85, 6.0, 0.035);
layout(location = 202) uniform vec3 sphereLightColor = vec3(1.0, 1.0, 1.0);
layout(location = 203) uniform float rainbowSwitch = 1.0;
layout(location = 204) uniform vec4 frameLayout = vec4(10.0, 0.14, 0.6, 4.0);
layout(location = 209) uniform float tubeLength = 24.0;
layout(location = 210) uniform float tubeRadius = 0.25;
layout(location = 500) uniform float pulse = 0.0;

const float RING_RADIUS = 10.0;
const float RING_HEIGHT = 5.0;
const float SPHERE_RADIUS = 0.5;
const float TUBE_X = 18.0;
const float TUBE_HEIGHT = 12.0;
const float COLUMN_RADIUS = 19.0;   // the ring of crystal columns round the well
const float STAIRS_RADIUS = 22.0;   // where the bowl of stairs meets its top
const float WELL_RADIUS = 27.0;     // the space frame stays outside this
const float FRAME_OUTER_RADIUS = 58.0;
const float FRAME_TOP = 44.0;
const float CORRIDOR_HEIGHT = 12.0;  // the flight path's height
const float CORRIDOR_CEILING = 0.7;  // ceiling and floor from the path, in half widths
const float CORRIDOR_DEPTH = 16.0;   // thickness of the walls
const float CITY_PERIOD = 7.0;       // street grid of the field
const float CITY_TOP = 20.0;         // no tower reaches higher above the floor
const float PETAL_RADIUS = 11.0;     // where the heart's petals are hinged
const float PETAL_HEIGHT = 20.0;
const float HEART_RING_RADIUS = 6.0;
const float HEART_RING_HEIGHT = 3.5;

const int WELL = 0;
const int FIELD = 1;
const int HEART = 2;
const int OPEN_SPACE = 3;
const int CORRIDOR = 4;

// Once per pixel (scenePrepare), from uniforms only.
int place = WELL;
float placeValue = 0.0;
float corridorCameraCell = 0.0;   // floor(camera z / period)
float corridorCellFraction = 0.0; // its fractional part
vec3 keyLightPos = vec3(0.0), rimLightPos = vec3(0.0); // the lights that travel with the camera
vec2 frameTurn = vec2(1.0, 0.0), ringShapeTurn = vec2(1.0, 0.0);  // (cos, sin)
vec2 petalTurn = vec2(1.0, 0.0), haloTurn = vec2(1.0, 0.0);       // (cos, sin)

bool corridor() { return place == CORRIDOR; }
float corridorHalfWidth() { return -shapeParamD; }
// How far the heart's petals have opened (0 to 1) and shattered (0 up).
float heartOpen() { return clamp(placeValue, 0.0, 1.0); }
float heartShatter() { return max(placeValue - 1.0, 0.0); }

// ---------------------------------------------------------------------------
// Lights.

int sceneLightCount() {
  if (place == FIELD) return 4;
  if (place == OPEN_SPACE) return 3;
  return 12;
}

vec3 ringColor(int i) {
  return rainbowSwitch < 0.5 ? sphereLightColor : hueColor(float(i) / 10.0);
}

// The key (warm, high to one side of the camera) and the rim (cool, behind
// and above what the camera looks at), for the places without a fixed rig
// near the craft.
Light keyLight() { return Light(keyLightPos, vec3(0.0, 1.0, 0.0), 0.0, 0.6, vec3(1.0, 0.8, 0.62) * 900.0, rigGain); }
Light rimLight() { return Light(rimLightPos, vec3(0.0, 1.0, 0.0), 0.0, 0.8, vec3(0.45, 0.7, 1.0) * 2400.0, rigGain); }

// Light i of the shown place's rig. This driver runs every branch of a
// light's set-up for every light asked for, so the places share one
// set-up: each light is a ring, corridor or far light (0 to 9) or a tube
// (10 and 11), placed and coloured by the place, or the key or the rim.
//   The well: the ring of ten sphere lights, then the two tubes (10 warm,
//     11 cool) on either side.
//   The heart: the ring burns inside the bud, under the craft; the key and
//     the rim take the tube lights' places.
//   The corridor: lights 0 to 7 are the four nearest pairs, pair i / 2 and
//     side i % 2, standing s periods ahead of the camera (-1.5 to 2.5), faded
//     in far ahead and out behind; 8 and 9 the key and the rim on the craft;
//     10 and 11 the tubes along the lower corners, moving with the camera.
//   The field: the key, the rim and two moons over the city, violet and
//     amber, for the tower tops.
//   Open space: the key, the rim and a low warm light for a sun.
Light sceneLight(int i) {
  bool heart = place == HEART;
  bool tunnel = corridor();
  bool field = place == FIELD;
  float period = frameLayout.x;
  float w = corridorHalfWidth();
  float ringRadius = heart ? HEART_RING_RADIUS : RING_RADIUS;
  float ringHeight = heart ? floorHeight + HEART_RING_HEIGHT : RING_HEIGHT;
  float a = (float(i) / 10.0 + ringTurn) * TAU;
  vec3 pos = vec3(cos(a) * ringRadius, ringHeight, sin(a) * ringRadius);
  float pair = float(i / 2);
  float side = (i % 2 == 0) ? -1.0 : 1.0;
  float cell = corridorCameraCell + 1.0 - pair;
  float s = corridorCellFraction - 1.5 + pair;
  float window = smoothstep(-1.5, -0.5, s) * (1.0 - smoothstep(1.5, 2.5, s));
  vec3 pairPos = vec3(side * (w - 1.0), CORRIDOR_HEIGHT + CORRIDOR_CEILING * w - 1.0, (cell + 0.5) * period + shapeParamA);
  int hue = tunnel ? int(mod(cell * 2.0 + side * 0.5 + 0.5, 10.0)) : i;
  Light light = Light(tunnel ? pairPos : pos, vec3(0.0, 1.0, 0.0), 0.0, SPHERE_RADIUS, ringColor(hue) * 2500.0,
                      tunnel ? rigGain * window : rigGain);
  if (field || place == OPEN_SPACE) {
    vec3 far = field ? (i == 2 ? vec3(60.0, floorHeight + 45.0, -40.0) : vec3(-70.0, floorHeight + 30.0, 50.0))
                     : cameraPosition + vec3(80.0, -10.0, 120.0);
    vec3 color = field ? (i == 2 ? vec3(0.6, 0.3, 1.0) : vec3(1.0, 0.5, 0.15)) * 2500.0 : vec3(1.0, 0.55, 0.25) * 4000.0;
    light = Light(far, vec3(0.0, 1.0, 0.0), 0.0, field ? 6.0 : 12.0, color, rigGain);
  }
  if (i >= 10 && !heart) {
    bool warm = i == 10;
    vec3 tubePos = tunnel ? vec3((warm ? 1.0 : -1.0) * (w - 0.6), CORRIDOR_HEIGHT - 3.0, cameraPosition.z)
                          : vec3(warm ? TUBE_X : -TUBE_X, TUBE_HEIGHT, 0.0);
    vec3 color = warm ? vec3(1000.0, 300.0, 50.0) : vec3(50.0, 300.0, 1000.0);
    light = Light(tubePos, vec3(0.0, 0.0, 1.0), tubeLength, tubeRadius, color, 20.0 * rigGain);
  }
  // Which light is the key and which the rim, by place.
  int keyIndex = tunnel ? 8 : (heart ? 10 : (field || place == OPEN_SPACE ? 0 : -1));
  if (i == keyIndex) light = keyLight();
  if (i == keyIndex + 1 && keyIndex >= 0) light = rimLight();
  return light;
}

// The rig needs nothing worked out ahead.
void scenePrepareLights() {}

// The tubes come last where there are any (lights 10 and 11 of the well and
// the corridor).
int sceneTubelessLights() { return place == WELL || place == CORRIDOR ? 10 : sceneLightCount(); }

// A sphere light cannot reach a point more than 80 radii away (its falloff
// is below 1/6500 there): skip it. Tubes always reach.
float sceneLightShape(int i, Light light, vec3 pos) {
  if (light.len > 0.0) return 1.0;
  vec3 d = light.pos - pos;
  float reach = light.radius * 80.0;
  return dot(d, d) < reach * reach ? 1.0 : 0.0;
}

// Once per pixel, before any shape or light: the place, the turns of the
// space frame and of the light ring, and the travelling lights, which no
// pixel changes.
void scenePrepare() {
  if (shapeParamD < 0.0) {
    place = CORRIDOR;
    placeValue = -shapeParamD;
  } else {
    place = min(int(shapeParamD / 100.0), OPEN_SPACE);
    placeValue = shapeParamD - float(place) * 100.0;
  }
  frameTurn = vec2(cos(shapeParamB), sin(shapeParamB));
  ringShapeTurn = vec2(cos(-ringTurn * TAU), sin(-ringTurn * TAU));
  // Closed the heart's petals lean in over the craft; open they lie back
  // outwards.
  float petalAngle = -0.3 + heartOpen() * 1.4 + heartShatter() * 0.25;
  petalTurn = vec2(cos(petalAngle), sin(petalAngle));
  haloTurn = vec2(cos(placeValue), sin(placeValue));
  float cameraCells = (cameraPosition.z - shapeParamA) / frameLayout.x;
  corridorCameraCell = floor(cameraCells);
  corridorCellFraction = cameraCells - corridorCameraCell;
  vec3 forward = normalize(cameraDirection);
  vec3 right = normalize(cross(forward, cameraUp));
  vec3 up = cross(right, forward);
  keyLightPos = cameraPosition - right * 5.0 + up * 4.0 + forward * 2.0;
  rimLightPos = cameraPosition + right * 4.0 + up * 5.0 + forward * 16.0;
}

// ---------------------------------------------------------------------------
// Shapes.

// Turns a crystal's local frame: a slow tumble, the animated spin, and an
// offset of its own.
vec3 crystalFrame(vec3 p, float seed) {
  float spin = shapeParamC + time * 0.06 + seed * 2.1;
  rotate(p.xz, spin);
  rotate(p.xy, spin * 0.7 + seed);
  return p;
}

// Face i (0 to 9) of a crystal of a kind: the dodecahedron's six faces
// (then nothing) or the icosahedron's ten. A zero face changes neither the
// largest face distance nor the second largest, so both kinds share one loop
// of ten faces instead of paying for sixteen.
vec3 crystalFace(int i, bool dodecahedron) {
  return dodecahedron ? (i < 6 ? faceVectors[13 + i] : vec3(0.0)) : faceVectors[3 + i];
}

// Polyhedron of a kind: 0 dodecahedron, 1 icosahedron.
float crystal(vec3 p, float r, float kind) {
  bool dodecahedron = kind < 0.5;
  float d = 0.0;
  for (int i = 0; i < 10; ++i) d = max(d, abs(dot(p, crystalFace(i, dodecahedron))));
  return d - r;
}

// How far p is from the nearest edge of a crystal of a kind: the gap between
// the largest and the second largest face distance.
float crystalEdgeGap(vec3 p, float kind) {
  bool dodecahedron = kind < 0.5;
  float a = 0.0, b = 0.0;
  for (int i = 0; i < 10; ++i) {
    float d = abs(dot(p, crystalFace(i, dodecahedron)));
    if (d > a) { b = a; a = d; } else if (d > b) b = d;
  }
  return a - b;
}

// This driver runs the code of every place at every point, whichever place
// is shown, so each shape is worked out once for all the places that have
// it (their own sizes chosen by the place) and a shape that the shown place
// lacks is added as out of reach.
void placeShape(bool on, float d, int id, vec3 color, vec3 pos, float scale, vec4 params) {
  addShape(on ? d : 1e10, id, color, pos, scale, params);
}

void placeShape(bool on, float d, int id, vec3 pos) {
  placeShape(on, d, id, vec3(1.0), pos, 1.0, vec4(0.0));
}

// The bowl: steps filling the corner between a ground and the wall of the
// arena. That ground lies one step below the floor plane, so the floor
// itself stays the framework's plane (with its own material and exact hit).
void stairs(bool on, vec3 p) {
  float rho = length(p.xz);
  float height = frameLayout.w;
  float stepSize = height / 6.0;
  float ground = p.y - floorHeight + stepSize;
  float wall = max(STAIRS_RADIUS - rho, p.y - floorHeight - height);
  float d = unionStairs(ground, wall, height + stepSize, 7.0);
  placeShape(on, d, 1, vec3(0.035), p, 1.0, vec4(0.0));
}

// The well's wall: 24 hexagonal crystal columns of stepped heights, each
// capped by a smaller prism, on the floor round the launch pad. polar is
// p.xz repeated into the 24 sectors, sector its index.
void crystalColumns(bool on, vec3 p, vec2 polar, float sector) {
  float rho = length(p.xz);
  float y = p.y - floorHeight;
  // Outside the ring's annulus and above the tallest column: a bound.
  float bound = max(abs(rho - COLUMN_RADIUS) - 1.8, y - 17.0);
  if (bound > 1.0) {
    placeShape(on, bound, 8, p);
    return;
  }
  vec3 q = vec3(polar.x, p.y, polar.y);
  float seed = hash11(sector + 3.0);
  float height = 5.0 + 11.0 * seed * seed + 1.5 * mod(sector, 3.0);
  vec3 c = vec3(q.x - COLUMN_RADIUS, y, q.z);
  vec3 hexLocal = c.xzy;  // the prism runs along y
  float body = sdHexPrism(hexLocal - vec3(0.0, 0.0, height * 0.5), 1.05, height * 0.5);
  float cap = sdHexPrism(hexLocal - vec3(0.0, 0.0, height + 0.5), 0.7, 0.5);
  float d = min(body, cap) * 0.9;
  placeShape(on, d, 8, vec3(1.0), c, 1.0, vec4(seed, height, 0.0, 0.0));
}

// Diamond-section beam along one axis of a cell, between two nodes.
float beam(vec2 section, float radius) {
  return (abs(section.x) + abs(section.y)) * 0.70710678 - radius;
}

void spaceFrame(bool on, vec3 p) {
  float period = frameLayout.x;
  float radius = frameLayout.y;
  // The frame fills a thick ring: outside the well, above the top of the
  // stairs, inside an outer radius and under a top. allowed is negative there.
  float rho = length(p.xz);
  float widening = place == WELL ? placeValue : 0.0;
  float allowed = max(WELL_RADIUS + widening - rho, floorHeight + frameLayout.w - p.y);
  allowed = max(allowed, max(rho - FRAME_OUTER_RADIUS, p.y - floorHeight - FRAME_TOP));
  if (corridor()) {
    // A thick square tube around the tunnel.
    float w = corridorHalfWidth();
    vec2 c = vec2(abs(p.x), abs(p.y - CORRIDOR_HEIGHT));
    float tunnel = max(c.x - w, c.y - CORRIDOR_CEILING * w);
    allowed = max(-tunnel, max(c.x - w - CORRIDOR_DEPTH, c.y - CORRIDOR_CEILING * w - CORRIDOR_DEPTH));
  }
  // Far outside the ring no strut or node can be nearer than the ring
  // itself (the round intersection takes off at most its radius).
  if (allowed > 1.0) {
    placeShape(on, allowed - 0.25, 2, p);
    return;
  }
  vec3 q = p;
  turn(q.xz, frameTurn);
  if (corridor()) {
    q.z -= shapeParamA;
  } else {
    q.y -= shapeParamA;
  }
  // Beams: each one lives in a cell shifted half a period along its axis,
  // so a cell holds exactly one beam from node to node and can drop it.
  vec3 bx = q + vec3(period * 0.5, 0.0, 0.0);
  vec3 cx = repeat3(bx, vec3(period));
  vec3 by = q + vec3(0.0, period * 0.5, 0.0);
  vec3 cy = repeat3(by, vec3(period));
  vec3 bz = q + vec3(0.0, 0.0, period * 0.5);
  vec3 cz = repeat3(bz, vec3(period));
  float beams = 1e10;
  if (hash13(cx + 0.1) > 0.45) beams = min(beams, beam(bx.yz, radius));
  if (hash13(cy + 0.2) > 0.55) beams = min(beams, beam(by.xz, radius));
  if (hash13(cz + 0.3) > 0.45) beams = min(beams, beam(bz.xy, radius));
  // Nodes: a crystal in every cell, dodecahedra and icosahedra alternating.
  vec3 n = q;
  vec3 cell = repeat3(n, vec3(period));
  float kind = mod(cell.x + cell.y + cell.z, 2.0);
  float seed = hash13(cell);
  vec3 local = crystalFrame(n, seed * 6.0);
  float nodeRadius = frameLayout.z * (1.0 + 0.12 * pulse);
  float node = crystal(local, nodeRadius, kind);
  float collar = sdBox(n, vec3(radius * 3.2));
  float struts = unionStairs(beams, collar, 0.35, 3.0);
  struts = intersectionRound(struts, allowed, 0.2);
  node = max(node, allowed);
  placeShape(on, struts, 2, vec3(0.86, 0.88, 0.92), q, 1.0, vec4(0.0));
  placeShape(on, node, 4, vec3(1.0), local / nodeRadius, nodeRadius, vec4(kind, seed, 0.0, 0.0));
}

// The loose crystals of a place, one per sector: the well's five floating
// ones, the six great ones far out in open space, the heart's core (one,
// below the craft; no repetition).
void looseCrystals(bool on, vec3 p) {
  bool open = place == OPEN_SPACE;
  bool heart = place == HEART;
  vec3 q = p;
  float sector = repeatPolar(q.xz, open ? 6.0 : 5.0);
  float seed = hash11(sector + 11.0);
  float kind = mod(sector, 2.0);
  float bob = sin(time * 0.25 + sector * 1.7) * 0.6;
  vec3 centre = vec3(15.0, 10.5 + bob + mod(sector * 1.3, 2.0), 0.0);
  float r = 1.7 * (1.0 + 0.08 * pulse);
  float frameSeed = sector;
  float limit = 1.0;
  if (open) {
    centre = vec3(110.0 + 30.0 * seed, floorHeight + 62.0 + 40.0 * seed, 0.0);
    r = 8.0 + 6.0 * seed;
    frameSeed = sector * 3.0;
    limit = 2.0;
  }
  vec3 offset = q - centre;
  if (heart) {
    offset = vec3(p.x, p.y - floorHeight - 1.8, p.z);
    r = 2.0 * (1.0 + 0.1 * pulse);
    kind = 1.0;
    frameSeed = 0.5;
  }
  float bound = length(offset) - r * 1.3;
  vec3 local = crystalFrame(offset, frameSeed);
  float d = crystal(local, r, kind);
  // The angle around the well (the edge hue) is the material's to take.
  if (bound > limit) placeShape(on, bound, 3, p);
  else placeShape(on, d, 3, vec3(1.0), local / r, r, vec4(kind, 0.0, 0.0, 0.0));
}

// The corridor's sphere lights: a pair at the upper corners in every period.
void corridorOrbs(bool on, vec3 p) {
  float period = frameLayout.x;
  float w = corridorHalfWidth();
  float cell = floor((p.z - shapeParamA) / period);
  float side = p.x < 0.0 ? -1.0 : 1.0;
  vec3 centre = vec3(side * (w - 1.0), CORRIDOR_HEIGHT + CORRIDOR_CEILING * w - 1.0, (cell + 0.5) * period + shapeParamA);
  float orb = length(p - centre) - SPHERE_RADIUS;
  placeShape(on, orb, 5, ringColor(int(mod(cell * 2.0 + side * 0.5 + 0.5, 10.0))), p - centre, 1.0, vec4(0.0));
}

// The ring of sphere lights on its halo, of a radius at a height.
void lightRing(bool on, vec3 p, float ringRadius, float height) {
  vec3 q = p - vec3(0.0, height, 0.0);
  turn(q.xz, ringShapeTurn);
  float halo = length(vec2(length(q.xz) - ringRadius, q.y)) - 0.05;
  placeShape(on, halo, 7, vec3(0.3), q, 1.0, vec4(0.0));
  vec3 s = q;
  float index = repeatPolar(s.xz, 10.0);
  float orb = length(s - vec3(ringRadius, 0.0, 0.0)) - SPHERE_RADIUS;
  // Sector 0 of the repetition is centred on +x, where light 0 sits.
  int i = int(mod(index, 10.0));
  placeShape(on, orb, 5, ringColor(i), s, 1.0, vec4(0.0));
}

void tubes(bool on, vec3 p) {
  vec3 q = vec3(abs(p.x) - TUBE_X, p.y - TUBE_HEIGHT, p.z);
  if (corridor()) q = vec3(abs(p.x) - corridorHalfWidth() + 0.6, p.y - CORRIDOR_HEIGHT + 3.0, p.z - cameraPosition.z);
  float halfLength = tubeLength * 0.5;
  float glass = sdCapsule(q, vec3(0.0, 0.0, -halfLength), vec3(0.0, 0.0, halfLength), tubeRadius);
  vec3 color = p.x > 0.0 ? vec3(1000.0, 300.0, 50.0) : vec3(50.0, 300.0, 1000.0);
  placeShape(on, glass, 6, color, q, 1.0, vec4(0.0));
  vec3 c = vec3(q.x, q.y, abs(q.z) - halfLength - 0.2);
  float caps = sdCylinder(c.xzy, tubeRadius * 1.8, 0.35) - 0.04;
  placeShape(on, caps, 7, vec3(0.35), c, 1.0, vec4(0.0));
}

// The field: one tower per street cell, a base block with a narrower
// setback on top and a mast on the tallest. A ray never steps further than
// to its cell's edge plus most of the street, so a neighbour's tower is not
// missed.
void cityTowers(bool on, vec3 p) {
  float y = p.y - floorHeight;
  float rise = clamp(placeValue, 0.0, 1.0);
  if (y > CITY_TOP + 1.0) {
    placeShape(on, y - CITY_TOP, 9, p);
    return;
  }
  // Far out the skyline flattens into the streets: there a tower would be
  // smaller than a pixel, and the march would take the cell bound below for
  // a surface.
  float far = 1.0 - smoothstep(75.0, 120.0, length(p.xz - cameraPosition.xz));
  if (far <= 0.0) {
    placeShape(on, y + 0.05, 9, p);
    return;
  }
  vec2 local = p.xz;
  vec2 cell = repeat2(local, vec2(CITY_PERIOD));
  float h1 = hash13(vec3(cell, 1.0));
  float h2 = fract(h1 * 31.7 + 0.37);
  float h3 = fract(h1 * 57.3 + 0.61);
  // Towers grow towards the middle of the city; a few cells stay empty as
  // plazas.
  float centre = exp(-dot(cell, cell) * 0.004);
  float height = (2.0 + 14.0 * h1 * h1 * (0.4 + 0.6 * centre)) * (0.35 + 0.65 * rise);
  height *= step(0.12, h3) * far;
  vec2 footprint = vec2(1.6 + 0.9 * h2, 1.6 + 0.9 * fract(h2 * 7.13));
  vec3 b = vec3(local.x, y, local.y);
  float base = sdBox(b - vec3(0.0, height * 0.35, 0.0), vec3(footprint.x, height * 0.35, footprint.y));
  float setback = sdBox(b - vec3(0.0, height * 0.85, 0.0), vec3(footprint.x * 0.72, height * 0.15, footprint.y * 0.72));
  float mast = h1 > 0.75 ? sdCylinder(b - vec3(0.0, height * 1.1, 0.0), 0.12, height * 0.1) : 1e10;
  float d = min(min(base, setback), mast);
  // The neighbours stand at least 1 beyond the cell's edge. The bound
  // leans a little with the height, so that where a grazing ray ends on it
  // (out of steps, at a cell edge) its gradient never vanishes.
  float edge = CITY_PERIOD * 0.5 - max(abs(local.x), abs(local.y));
  d = min(d, edge + 0.85 + 0.004 * y);
  placeShape(on, d, 9, vec3(0.02, 0.022, 0.03), b, 1.0, vec4(h1, h2, height, h3));
}

// The heart: the disc under the bud (its core crystal is one of the loose
// crystals).
void heartDisc(bool on, vec3 p) {
  float y = p.y - floorHeight;
  float rho = length(p.xz);
  float disc = max(rho - PETAL_RADIUS - 0.6, abs(y + 0.3) - 0.3);
  placeShape(on, disc, 7, vec3(0.05), p, 1.0, vec4(0.0));
}

// The heart's ten petals hinged round the disc, folded by the opening,
// broken into segments that fly apart when they shatter. polar is p.xz
// repeated into the ten sectors, sector its index.
void petals(bool on, vec3 p, vec2 polar, float sector) {
  float open = heartOpen();
  float shatter = heartShatter();
  float y = p.y - floorHeight;
  // Bounded by a sphere round the open flower.
  float reach = PETAL_RADIUS + PETAL_HEIGHT + shatter * 12.0;
  float bound = length(vec3(p.x, y, p.z)) - reach;
  if (bound > 1.0) {
    placeShape(on, bound, 8, p);
    return;
  }
  vec3 q = vec3(polar.x, y, polar.y);
  vec2 hinge = vec2(q.x - PETAL_RADIUS, q.y);
  turn(hinge, petalTurn);
  float segment = repeatLimited(hinge.y, 5.0, 0.0, 3.0);
  hinge.y -= 2.5;
  // Shattered segments fly out along the petal, each further than the last,
  // and tumble.
  float fly = shatter * (1.0 + segment) * 1.6;
  hinge.y -= fly;
  hinge.x -= shatter * 1.2 * hash11(sector * 4.0 + segment);
  vec3 s = vec3(hinge.x, hinge.y, q.z);
  rotate(s.xz, shatter * (hash11(sector + segment * 3.0) - 0.5) * 1.5);
  float width = 3.2 - 0.09 * (segment * 5.0 + 2.5 + s.y) * (1.0 - open * 0.6);
  float d = sdBox(s, vec3(0.2, 2.5 - 0.1 * min(shatter * 4.0, 1.0), width)) - 0.04;
  d *= shatter > 0.0 ? 0.6 : 0.85;
  placeShape(on, d, 8, vec3(1.0), s, 1.0, vec4(hash11(sector * 1.7 + segment), 2.5, 1.0, segment));
}

// Open space: a wide halo over the grid of light below (its great crystals
// are loose crystals).
void openHalo(bool on, vec3 p) {
  vec3 h = p - vec3(0.0, floorHeight + 22.0, 0.0);
  turn(h.xz, haloTurn);
  float halo = length(vec2(length(h.xz) - 48.0, h.y)) - 0.35;
  placeShape(on, halo, 6, vec3(1000.0, 420.0, 120.0), h, 1.0, vec4(0.0));
}

// Every place's shapes, each worked out once (see placeShape).
void sceneShapes(vec3 p) {
  bool well = place == WELL;
  bool heart = place == HEART;
  cityTowers(place == FIELD, p);
  heartDisc(heart, p);
  stairs(well, p);
  vec2 polar = p.xz;
  float sector = repeatPolar(polar, heart ? 10.0 : 24.0);
  crystalColumns(well, p, polar, sector);
  looseCrystals(well || heart || place == OPEN_SPACE, p);
  petals(heart, p, polar, sector);
  lightRing(well || heart, p, heart ? HEART_RING_RADIUS : RING_RADIUS,
            heart ? floorHeight + HEART_RING_HEIGHT : RING_HEIGHT);
  spaceFrame(well || heart || corridor(), p);
  corridorOrbs(corridor(), p);
  tubes(well || corridor(), p);
  openHalo(place == OPEN_SPACE, p);
}

// ---------------------------------------------------------------------------
// Materials, sky and hooks.

// Glow along a crystal's edges, coloured by where it stands in the ring.
vec3 crystalEdgeGlow(MaterialRef r, SurfaceInfo s, float gain) {
  float gap = crystalEdgeGap(r.pos, r.params.x);
  float width = crystalEdges.z;
  float aa = s.pixelsize / r.scale;
  float edge = 1.0 - smoothstep(width, width + aa * 1.5, gap);
  vec3 hue = mix(vec3(1.0), hueColor(r.params.y), crystalEdges.x);
  return hue * edge * crystalEdges.y * gain * (1.0 + 3.0 * pulse);
}

// A thin line of light at every multiple of period along x, antialiased by
// the footprint aa (1 on the line, 0 away from it).
float lightLines(float x, float period, float width, float aa) {
  float d = abs(x - period * floor(x / period + 0.5));
  return 1.0 - smoothstep(width, width + aa * 1.5, d);
}

// The floor: the launch pad of the well, the streets of the field, the
// grid of light far below open space; plain glossy checker elsewhere. The
// three share their two sets of lines and their fade (this driver works out
// all three at every point): the well's rings and spokes, the field's and
// open space's lines along x and z. around is the point's angle round the
// y axis, in turns.
vec3 floorLight(vec3 pos, float pixelsize, float around) {
  bool well = place == WELL;
  bool field = place == FIELD;
  float aa = pixelsize;
  float rho = length(pos.xz);
  float cellWidth = max(rho, 1.0) * TAU / 24.0;
  vec2 q = pos.xz + vec2(field ? CITY_PERIOD * 0.5 : 5.0);
  float period = field ? CITY_PERIOD : 10.0;
  float width = field ? 0.12 : 0.15;
  float first = lightLines(well ? rho : q.x, well ? 3.0 : period, well ? 0.05 : width, aa);
  float second = lightLines(well ? around * 24.0 : q.y, well ? 1.0 : period, well ? 0.03 / cellWidth : width,
                            well ? aa / cellWidth : aa);
  float cameraRho = length(pos.xz - cameraPosition.xz);
  float fade = exp(well ? -rho * 0.08 : (field ? -rho * 0.006 : -cameraRho * 0.003));
  // The well.
  float rings = first * step(rho, 16.0);
  float spokes = second * step(3.0, rho) * step(rho, 15.0);
  vec3 pad = vec3(0.35, 0.6, 1.0) * (rings * 2.5 + spokes * 0.8) * fade * (0.6 + 2.5 * pulse);
  // The field: the streets run along the cell edges; a ring of light runs
  // out from the middle on every bar and the kicks brighten the grid.
  float lines = max(first, second);
  float wave = fract(time / 4.0) * 4.0 * 28.0;
  float front = exp(-abs(rho - wave) * 0.25) * (1.0 - fract(time / 4.0));
  vec3 street = vec3(1.0, 0.45, 0.12) * (0.8 + 1.5 * pulse) + vec3(0.3, 0.6, 1.0) * 6.0 * front;
  // Open space.
  float nodes = lightLines(q.x, 10.0, 0.6, aa) * lightLines(q.y, 10.0, 0.6, aa);
  vec3 grid = (vec3(1.0, 0.5, 0.2) * lines * 2.5 + vec3(1.0, 0.85, 0.6) * nodes * 10.0) * fade;
  if (well) return pad;
  if (field) return street * lines * fade;
  if (place == OPEN_SPACE) return grid;
  return vec3(0.0);
}

Material sceneMaterial(MaterialRef r, SurfaceInfo s) {
  Material m = makeMaterial(r.color, 0.04, 0.3);
  // The angle round the well: the crystals' edge hue and the pad's spokes.
  float around = atan(s.pos.z, s.pos.x) / TAU;
  // The bump noises: three octaves for the floor and the stone, one for the
  // chrome and the columns. This driver runs every material's branch at
  // every point, so the four noises share one sum of three octaves at the
  // point's own scale instead of costing eight noises everywhere.
  vec3 grain = r.i == 0 ? r.pos * 0.6
                        : (r.i == 1 ? r.pos * 2.0 : (r.i == 2 ? r.pos * vec3(40.0, 40.0, 2.0) : r.pos * vec3(14.0, 3.0, 14.0)));
  float plainNoise = valueNoise(grain);
  float octaves = (plainNoise * 4.0 + valueNoise(grain * 2.03 + 17.1) * 2.0 + valueNoise(grain * 4.01 + 41.7)) / 7.0;
  if (r.i == 0) {
    // Floor: params are (metallic, roughness, clearcoat).
    m = makeMaterial(r.color, max(r.params.x, 0.04), r.params.y);
    m.clearcoat = r.params.z;
    m.height = octaves * 0.002;
    m.emission = floorLight(r.pos, s.pixelsize, around);
  } else if (r.i == 1) {
    m = makeMaterial(r.color, 0.04, 0.12);
    m.clearcoat = 1.0;
    m.height = octaves * 0.01;
  } else if (r.i == 2) {
    m = makeMaterial(r.color, 0.95, 0.16);
    m.height = plainNoise * 0.002;
  } else if (r.i == 3 || r.i == 4) {
    // Crystal: nearly black glass under a strong coat, lit from within at
    // the edges.
    m = makeMaterial(vec3(0.015, 0.02, 0.035), 0.08, 0.03);
    m.clearcoat = 2.0;
    m.sssColor = vec3(0.2, 0.4, 1.0);
    // Only a few node crystals glow, and dimly.
    float gain = r.i == 3 ? 1.0 : (corridor() ? 0.8 * step(0.55, r.params.y) : 0.25 * step(0.85, r.params.y));
    if (place == HEART && r.i == 3) gain = 2.0 + 4.0 * min(heartShatter(), 1.0);
    if (place == OPEN_SPACE) gain = 0.22;
    vec4 params = r.params;
    params.y = r.i == 3 ? around : params.y * 0.3 + around;
    m.emission = crystalEdgeGlow(MaterialRef(r.i, r.color, r.pos, r.scale, params), s, gain);
  } else if (r.i == 5) {
    // Sphere light: a white-hot centre fading to its colour at the rim.
    m = makeMaterial(vec3(0.0), 0.04, 0.1);
    float facing = clamp(dot(s.n, s.v), 0.0, 1.0);
    m.emission = mix(r.color, vec3(1.0), pow(facing, 3.0) * 0.8) * 40.0 * rigGain;
  } else if (r.i == 6) {
    m = makeMaterial(vec3(0.0), 0.04, 0.1);
    m.emission = r.color * 0.03 * rigGain;
  } else if (r.i == 7) {
    m = makeMaterial(r.color, 0.9, 0.3);
  } else if (r.i == 8) {
    // Crystal column or petal: dark blue glass, seamed in bands (the panels)
    // with a frosted grain between them; the seams glow, brightest at the
    // top, and flare with the pulse. No coat: these cover much of the frame,
    // and a coat would light every pixel of them twice.
    m = makeMaterial(vec3(0.01, 0.015, 0.03), 0.1, 0.06);
    float aa = s.pixelsize;
    float along = r.pos.y;
    float seams = lightLines(along, 1.6, 0.04, aa);
    float top = smoothstep(r.params.y - 3.0, r.params.y, along);
    vec3 hue = place == HEART ? mix(vec3(1.0, 0.25, 0.35), vec3(1.0, 0.6, 0.2), r.params.x)
                              : mix(vec3(0.3, 0.55, 1.0), vec3(0.7, 0.4, 1.0), r.params.x);
    float gain = place == HEART ? 2.5 : 2.4;
    m.emission = hue * seams * (0.4 + 3.0 * top) * gain * (1.0 + 2.0 * pulse);
    m.height = plainNoise * 0.004;
  } else if (r.i == 9) {
    // Tower: dark glass, its facade a grid of windows, some lit warm, some
    // cool, more of them on every kick; a lit crown at the top edge.
    m = makeMaterial(r.color, 0.3, 0.12);
    vec3 n = s.n;
    float u = abs(n.x) > abs(n.z) ? r.pos.z : r.pos.x;
    float v = r.pos.y;
    vec2 cell = floor(vec2(u / 0.7, v / 0.9));
    vec2 f = vec2(u / 0.7, v / 0.9) - cell;
    float aa = s.pixelsize / 0.7;
    vec2 frame = smoothstep(vec2(0.18), vec2(0.18) + aa * 1.5, f) * (1.0 - smoothstep(vec2(0.82) - aa * 1.5, vec2(0.82), f));
    float window = frame.x * frame.y * step(abs(n.y), 0.5);
    float lit = hash13(vec3(cell, r.params.x * 97.0));
    float on = step(0.62 - 0.2 * pulse, lit);
    vec3 warm = vec3(1.0, 0.62, 0.28);
    vec3 cool = vec3(0.45, 0.7, 1.0);
    vec3 glow = mix(warm, cool, step(0.85, lit)) * on * window * 1.4 * (1.0 + 1.5 * pulse);
    float crown = lightLines(v - r.params.z, 1e4, 0.08, s.pixelsize) * step(0.5, r.params.y) * step(abs(n.y), 0.5);
    m.emission = max(glow * (aa < 0.5 ? 1.0 : 0.5) + vec3(1.0, 0.3, 0.6) * crown * 3.0, vec3(0.0));
  }
  return m;
}

vec3 sceneVolumetric(vec3 ro, vec3 rd, float dist, vec3 c) { return c; }
