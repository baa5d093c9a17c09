// A scene description for the framework's tests: no light, no shape but an
// optional sphere whose material the test chooses. It declares the lattice's
// own uniforms so that program scene_lattice's parameter bindings find every location.
layout(location = 200) uniform float ringTurn = 0.0;
layout(location = 201) uniform vec3 crystalEdges = vec3(0.0);
layout(location = 202) uniform vec3 sphereLightColor = vec3(0.0);
layout(location = 203) uniform float rainbowSwitch = 0.0;
layout(location = 204) uniform vec4 frameLayout = vec4(0.0);
layout(location = 209) uniform float tubeLength = 0.0;
layout(location = 210) uniform float tubeRadius = 0.0;
layout(location = 500) uniform float pulse = 0.0;

layout(location = 590) uniform vec4 testSphere = vec4(0.0, 0.0, -5.0, 0.0);  // centre, radius (0: none)
layout(location = 591) uniform vec4 testMaterial = vec4(0.0, 0.0, 0.5, 0.0);  // grey, metallic, roughness, clearcoat

int sceneLightCount() { return 0; }
Light sceneLight(int i) { return Light(vec3(0.0), vec3(0.0, 1.0, 0.0), 0.0, 0.0, vec3(0.0), 0.0); }
float sceneLightShape(int i, Light light, vec3 pos) { return 1.0; }
void scenePrepareLights() {}
int sceneTubelessLights() { return 0; }
void scenePrepare() {}

void sceneShapes(vec3 p) {
  if (testSphere.w > 0.0) addShape(length(p - testSphere.xyz) - testSphere.w, 1, vec3(testMaterial.x), p, 1.0, vec4(0.0));
}

Material sceneMaterial(MaterialRef r, SurfaceInfo s) {
  if (r.i == 0) {
    Material m = makeMaterial(r.color, r.params.x, r.params.y);
    m.clearcoat = r.params.z;
    return m;
  }
  Material m = makeMaterial(r.color, testMaterial.y, testMaterial.z);
  m.clearcoat = testMaterial.w;
  return m;
}

vec3 sceneSky(vec3 d) { return vec3(0.0); }

float sceneAnalytic(vec3 ro, vec3 rd, out vec3 n) {
  n = vec3(0.0, 1.0, 0.0);
  return NO_HIT;
}

vec3 sceneVolumetric(vec3 ro, vec3 rd, float dist, vec3 c) { return c; }
