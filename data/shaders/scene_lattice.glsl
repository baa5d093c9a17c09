// Raymarched scene programs, part 2 of 3 for program 26: the lattice.
//
// An arena of crystal and chrome. The glossy checker floor (the framework's
// floor plane) is ringed by a bowl of polished stairs; beyond and above them
// a space frame of chrome beams joined by stepped collars at crystal nodes
// (dodecahedra and icosahedra) fills the dark, cut open around a central
// well. In the well: a ring of ten rainbow sphere lights on a thin halo, five
// large floating crystals with glowing edges, and two tube lights, warm and
// cool, on either side. The craft rises through the middle.
//
// A negative widening of the well turns the arena into a corridor along z
// for the flight: the space frame fills the walls, floor and ceiling of a
// straight square tunnel around y = 12 (half width = minus the widening) and
// repeats along it; the frame's shift then runs along the tunnel, so the
// corridor streams past a craft and camera that stay near the origin (the
// camera's motion blur leaves the craft sharp). The sphere lights hang in
// pairs at its upper corners every frame period (the ten nearest light the
// scene, faded in and out at the ends of their window so that none pops),
// and the two tube lights run along its lower corners.
//
// Uniforms of this scene (location: meaning, default):
//   20 vertical shift of the space frame, world units     0
//      (along the corridor in corridor mode)
//   21 turn of the space frame about y, radians          0
//   22 extra spin of every crystal, radians              0
//   23 widening of the central well, world units (< 0: corridor)  0
//   51 gain of the whole light rig                       1
//   200 turn of the light ring, in turns                 0
//   201 crystal edges: saturation, intensity, width      (0.85, 6, 0.035)
//   202 sphere light colour when 203 is below 0.5 (x 2500)  (1, 1, 1)
//   203 rainbow switch of the sphere lights              1
//   204 space frame: period, beam radius, node radius, floor  (10, 0.14, 0.6, 4)
//   209 tube light length                                24
//   210 tube light radius                                0.25
//   500 beat pulse: crystals swell and their edges flare  0
// Materials: 0 floor, 1 polished stone, 2 chrome, 3 large crystal,
// 4 node crystal, 5 sphere light, 6 tube light, 7 dark metal.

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
const float STAIRS_RADIUS = 22.0;   // where the bowl of stairs meets its top
const float WELL_RADIUS = 27.0;     // the space frame stays outside this
const float FRAME_OUTER_RADIUS = 58.0;
const float FRAME_TOP = 44.0;
const float CORRIDOR_HEIGHT = 12.0;  // the flight path's height
const float CORRIDOR_CEILING = 0.7;  // ceiling and floor from the path, in half widths
const float CORRIDOR_DEPTH = 16.0;   // thickness of the walls

bool corridor() { return shapeParamD < 0.0; }
float corridorHalfWidth() { return -shapeParamD; }

// Once per pixel (scenePrepare): where the corridor's lights are.
float corridorCameraCell;   // floor(camera z / period)
float corridorCellFraction; // its fractional part

// ---------------------------------------------------------------------------
// Lights.

int sceneLightCount() { return 12; }

vec3 ringColor(int i) {
  return rainbowSwitch < 0.5 ? sphereLightColor : hueColor(float(i) / 10.0);
}

// Corridor light i: pair i / 2 of the five nearest, side i % 2. s is where
// the pair stands in periods ahead of the camera (-1.5 to 3.5); the window
// fades the pairs in far ahead and out behind.
Light corridorLight(int i) {
  float period = frameLayout.x;
  float w = corridorHalfWidth();
  if (i < 10) {
    float pair = float(i / 2);
    float side = (i % 2 == 0) ? -1.0 : 1.0;
    float cell = corridorCameraCell + 1.0 - pair;
    float s = corridorCellFraction - 1.5 + pair;
    float window = smoothstep(-1.5, -0.5, s) * (1.0 - smoothstep(2.5, 3.5, s));
    vec3 pos = vec3(side * (w - 1.0), CORRIDOR_HEIGHT + CORRIDOR_CEILING * w - 1.0, (cell + 0.5) * period + shapeParamA);
    return Light(pos, vec3(0.0, 1.0, 0.0), 0.0, SPHERE_RADIUS, ringColor(int(mod(cell * 2.0 + side * 0.5 + 0.5, 10.0))) * 2500.0,
                 rigGain * window);
  }
  bool warm = i == 10;
  vec3 pos = vec3((warm ? 1.0 : -1.0) * (w - 0.6), CORRIDOR_HEIGHT - 3.0, cameraPosition.z);
  vec3 color = warm ? vec3(1000.0, 300.0, 50.0) : vec3(50.0, 300.0, 1000.0);
  return Light(pos, vec3(0.0, 0.0, 1.0), tubeLength, tubeRadius, color, 20.0 * rigGain);
}

Light sceneLight(int i) {
  if (corridor()) return corridorLight(i);
  if (i < 10) {
    float a = (float(i) / 10.0 + ringTurn) * TAU;
    vec3 pos = vec3(cos(a) * RING_RADIUS, RING_HEIGHT, sin(a) * RING_RADIUS);
    return Light(pos, vec3(0.0, 1.0, 0.0), 0.0, SPHERE_RADIUS, ringColor(i) * 2500.0, rigGain);
  }
  bool warm = i == 10;
  vec3 pos = vec3(warm ? TUBE_X : -TUBE_X, TUBE_HEIGHT, 0.0);
  vec3 color = warm ? vec3(1000.0, 300.0, 50.0) : vec3(50.0, 300.0, 1000.0);
  return Light(pos, vec3(0.0, 0.0, 1.0), tubeLength, tubeRadius, color, 20.0 * rigGain);
}

float sceneLightShape(int i, Light light, vec3 pos) { return 1.0; }

// Once per pixel, before any shape or light: the turns of the space frame
// and of the light ring, which no pixel changes.
vec2 frameTurn, ringShapeTurn;  // (cos, sin)

void scenePrepare() {
  frameTurn = vec2(cos(shapeParamB), sin(shapeParamB));
  ringShapeTurn = vec2(cos(-ringTurn * TAU), sin(-ringTurn * TAU));
  float cameraCells = (cameraPosition.z - shapeParamA) / frameLayout.x;
  corridorCameraCell = floor(cameraCells);
  corridorCellFraction = cameraCells - corridorCameraCell;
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

// Polyhedron of a kind: 0 dodecahedron, 1 icosahedron.
float crystal(vec3 p, float r, float kind) {
  return kind < 0.5 ? sdDodecahedron(p, r) : sdIcosahedron(p, r);
}

// The bowl: steps filling the corner between a ground and the wall of the
// arena. That ground lies one step below the floor plane, so the floor
// itself stays the framework's plane (with its own material and exact hit).
void stairs(vec3 p) {
  if (corridor()) return;
  float rho = length(p.xz);
  float height = frameLayout.w;
  float stepSize = height / 6.0;
  float ground = p.y - floorHeight + stepSize;
  float wall = max(STAIRS_RADIUS - rho, p.y - floorHeight - height);
  float d = unionStairs(ground, wall, height + stepSize, 7.0);
  addShape(d, 1, vec3(0.035), p, 1.0, vec4(0.0));
}

// Diamond-section beam along one axis of a cell, between two nodes.
float beam(vec2 section, float radius) {
  return (abs(section.x) + abs(section.y)) * 0.70710678 - radius;
}

void spaceFrame(vec3 p) {
  float period = frameLayout.x;
  float radius = frameLayout.y;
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
  // The frame fills a thick ring: outside the well, above the top of the
  // stairs, inside an outer radius and under a top. allowed is negative there.
  float rho = length(p.xz);
  float allowed = max(WELL_RADIUS + shapeParamD - rho, floorHeight + frameLayout.w - p.y);
  allowed = max(allowed, max(rho - FRAME_OUTER_RADIUS, p.y - floorHeight - FRAME_TOP));
  if (corridor()) {
    // A thick square tube around the tunnel.
    float w = corridorHalfWidth();
    vec2 c = vec2(abs(p.x), abs(p.y - CORRIDOR_HEIGHT));
    float tunnel = max(c.x - w, c.y - CORRIDOR_CEILING * w);
    allowed = max(-tunnel, max(c.x - w - CORRIDOR_DEPTH, c.y - CORRIDOR_CEILING * w - CORRIDOR_DEPTH));
  }
  struts = intersectionRound(struts, allowed, 0.2);
  node = max(node, allowed);
  addShape(struts, 2, vec3(0.86, 0.88, 0.92), q, 1.0, vec4(0.0));
  addShape(node, 4, vec3(1.0), local / nodeRadius, nodeRadius, vec4(kind, seed, 0.0, 0.0));
}

void floatingCrystals(vec3 p) {
  if (corridor()) return;
  vec3 q = p;
  float sector = repeatPolar(q.xz, 5.0);
  float kind = mod(sector, 2.0);
  float bob = sin(time * 0.25 + sector * 1.7) * 0.6;
  vec3 centre = vec3(15.0, 10.5 + bob + mod(sector * 1.3, 2.0), 0.0);
  float r = 1.7 * (1.0 + 0.08 * pulse);
  vec3 local = crystalFrame(q - centre, sector);
  float d = crystal(local, r, kind);
  // The angle around the well (the edge hue) is the material's to take.
  addShape(d, 3, vec3(1.0), local / r, r, vec4(kind, 0.0, 0.0, 0.0));
}

// The corridor's sphere lights: a pair at the upper corners in every period.
void corridorOrbs(vec3 p) {
  float period = frameLayout.x;
  float w = corridorHalfWidth();
  float cell = floor((p.z - shapeParamA) / period);
  float side = p.x < 0.0 ? -1.0 : 1.0;
  vec3 centre = vec3(side * (w - 1.0), CORRIDOR_HEIGHT + CORRIDOR_CEILING * w - 1.0, (cell + 0.5) * period + shapeParamA);
  float orb = length(p - centre) - SPHERE_RADIUS;
  addShape(orb, 5, ringColor(int(mod(cell * 2.0 + side * 0.5 + 0.5, 10.0))), p - centre, 1.0, vec4(0.0));
}

void lightRing(vec3 p) {
  if (corridor()) {
    corridorOrbs(p);
    return;
  }
  vec3 q = p - vec3(0.0, RING_HEIGHT, 0.0);
  turn(q.xz, ringShapeTurn);
  float halo = length(vec2(length(q.xz) - RING_RADIUS, q.y)) - 0.05;
  addShape(halo, 7, vec3(0.3), q, 1.0, vec4(0.0));
  vec3 s = q;
  float index = repeatPolar(s.xz, 10.0);
  float orb = length(s - vec3(RING_RADIUS, 0.0, 0.0)) - SPHERE_RADIUS;
  // Sector 0 of the repetition is centred on +x, where light 0 sits.
  int i = int(mod(index, 10.0));
  addShape(orb, 5, ringColor(i), s, 1.0, vec4(0.0));
}

void tubes(vec3 p) {
  vec3 q = vec3(abs(p.x) - TUBE_X, p.y - TUBE_HEIGHT, p.z);
  if (corridor()) q = vec3(abs(p.x) - corridorHalfWidth() + 0.6, p.y - CORRIDOR_HEIGHT + 3.0, p.z - cameraPosition.z);
  float halfLength = tubeLength * 0.5;
  float glass = sdCapsule(q, vec3(0.0, 0.0, -halfLength), vec3(0.0, 0.0, halfLength), tubeRadius);
  vec3 color = p.x > 0.0 ? vec3(1000.0, 300.0, 50.0) : vec3(50.0, 300.0, 1000.0);
  addShape(glass, 6, color, q, 1.0, vec4(0.0));
  vec3 c = vec3(q.x, q.y, abs(q.z) - halfLength - 0.2);
  float caps = sdCylinder(c.xzy, tubeRadius * 1.8, 0.35) - 0.04;
  addShape(caps, 7, vec3(0.35), c, 1.0, vec4(0.0));
}

void sceneShapes(vec3 p) {
  stairs(p);
  spaceFrame(p);
  floatingCrystals(p);
  lightRing(p);
  tubes(p);
}

// ---------------------------------------------------------------------------
// Materials, sky and hooks.

// Glow along a crystal's edges, coloured by where it stands in the ring.
vec3 crystalEdgeGlow(MaterialRef r, SurfaceInfo s, float gain) {
  float gap = r.params.x < 0.5 ? polyhedronEdgeGap(r.pos, 14, 19) : polyhedronEdgeGap(r.pos, 4, 13);
  float width = crystalEdges.z;
  float aa = s.pixelsize / r.scale;
  float edge = 1.0 - smoothstep(width, width + aa * 1.5, gap);
  vec3 hue = mix(vec3(1.0), hueColor(r.params.y), crystalEdges.x);
  return hue * edge * crystalEdges.y * gain * (1.0 + 3.0 * pulse);
}

Material sceneMaterial(MaterialRef r, SurfaceInfo s) {
  Material m = makeMaterial(r.color, 0.04, 0.3);
  if (r.i == 0) {
    // Floor: params are (metallic, roughness, clearcoat).
    m = makeMaterial(r.color, max(r.params.x, 0.04), r.params.y);
    m.clearcoat = r.params.z;
    m.height = octaveNoise(r.pos * 0.6) * 0.002;
  } else if (r.i == 1) {
    m = makeMaterial(r.color, 0.04, 0.12);
    m.clearcoat = 1.0;
    m.height = octaveNoise(r.pos * 2.0) * 0.01;
  } else if (r.i == 2) {
    m = makeMaterial(r.color, 0.95, 0.16);
    m.height = valueNoise(r.pos * vec3(40.0, 40.0, 2.0)) * 0.002;
  } else if (r.i == 3 || r.i == 4) {
    // Crystal: nearly black glass under a strong coat, lit from within at
    // the edges.
    m = makeMaterial(vec3(0.015, 0.02, 0.035), 0.08, 0.03);
    m.clearcoat = 2.0;
    m.sssColor = vec3(0.2, 0.4, 1.0);
    // Only a few node crystals glow, and dimly.
    float gain = r.i == 3 ? 1.0 : (corridor() ? 0.8 * step(0.55, r.params.y) : 0.25 * step(0.85, r.params.y));
    vec4 params = r.params;
    float around = atan(s.pos.z, s.pos.x) / TAU;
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
  }
  return m;
}

vec3 sceneVolumetric(vec3 ro, vec3 rd, float dist, vec3 c) { return c; }
