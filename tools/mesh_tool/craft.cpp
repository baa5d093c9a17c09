// The craft's node tree and skeleton.
//
//   craft      craft.position / rotation / scale; no geometry; skeleton 0
//   └ body     craft.bob / bank; the textured hull (fuselage, nacelles, fins)
//     ├ canopy       plain glass, lit faintly from inside by the engine glow
//     ├ trim         plain dark metal: fan faces, nacelle end plates, canopy
//     │              frame, nose probe, canards, mast, keel, arm-tip pods
//     ├ strips       emissive layer 3: flank tube lights, nacelle rings, canopy
//     │              sill lines, arm running lights (skinned)
//     ├ readouts     emissive layer 4 on the nacelles
//     ├ left nozzle  mode 3 ring glow (rim, inner cone, spike), at
//     │ │            craft.nozzleLeftOffset, scaled by craft.thrusterScale
//     │ └ bell       plain dark metal, in the nozzle's space
//     ├ right nozzle the same at craft.nozzleRightOffset
//     │ └ bell
//     ├ arms         textured, skinned: four segments per side
//     └ polished     bright metal intake lips and spinners
//
// The body's first seven children keep their places; new parts come after.
// Skeleton 0, palette 8: left arm joints 0 (root) → 1 (fold) → 2 (tip) →
// 3 (claw), right arm 4 → 5 → 6 → 7. The claw shares the tip's angles, so
// a tip angle curls the last two segments together.
#include "tools/mesh_tool/craft.h"

#include "tools/mesh_tool/craft_parts.h"

namespace {

struct Material {
  const char* metallic;
  const char* roughness;
  const char* baseColor;
  const char* emission;
  const char* layer;
  const char* mode;
};

struct Transform {
  const char* translation;
  const char* rotation;
  const char* scale;
};

class Namer {
 public:
  explicit Namer(CraftSources& sources) : sources_(sources) {}
  int slot(const char* name) { return sources_.param(name).firstSlot; }
  int id(const char* name) { return sources_.param(name).id; }
  V3 initial(const char* name) {
    const std::vector<float>& v = sources_.param(name).initial;
    return v.size() >= 3 ? V3{v[0], v[1], v[2]} : V3{};
  }
  NodeSlots slots(const Transform& t, const Material& m) {
    return NodeSlots{slot(t.translation), slot(t.rotation), slot(t.scale), slot(m.metallic), slot(m.roughness),
                     slot(m.baseColor),   slot(m.emission),  slot(m.layer), slot(m.mode)};
  }

 private:
  CraftSources& sources_;
};

const Transform kStill{"craft.zero", "craft.zero", "craft.one"};
const Material kHull{"craft.metallic", "craft.metalRoughness", "craft.hullColor",
                     "craft.zero",     "craft.stripLayer",     "craft.modeTextured"};
// The canopy glows faintly from inside with the engines' colour.
const Material kGlass{"craft.dielectric", "craft.glassRoughness", "craft.glassColor",
                      "craft.engineGlow", "craft.stripLayer",     "craft.modePlain"};
const Material kDarkMetal{"craft.metallic", "craft.matteRoughness", "craft.nozzleColor",
                          "craft.zero",     "craft.stripLayer",     "craft.modePlain"};
const Material kStrips{"craft.dielectric", "craft.matteRoughness", "craft.glassColor",
                       "craft.zero",       "craft.stripLayer",     "craft.modeEmissive"};
const Material kReadouts{"craft.dielectric", "craft.matteRoughness", "craft.glassColor",
                         "craft.zero",       "craft.readoutLayer",   "craft.modeEmissive"};
const Material kBrightMetal{"craft.metallic", "craft.metalRoughness", "craft.hullColor",
                            "craft.zero",     "craft.stripLayer",     "craft.modePlain"};
const Material kBell{"craft.metallic", "craft.metalRoughness", "craft.nozzleColor",
                     "craft.zero",     "craft.stripLayer",     "craft.modePlain"};
const Material kThruster{"craft.metallic", "craft.metalRoughness", "craft.nozzleColor",
                         "craft.engineGlow", "craft.stripLayer",   "craft.modeThruster"};

struct ArmJoints {
  const char* rootOffset;
  const char* segmentOffset;
  const char* rootAngles;
  const char* foldAngles;
  const char* tipAngles;
};
const ArmJoints kLeft{"arm.leftRootOffset", "arm.leftSegmentOffset", "arm.leftRootAngles", "arm.leftFoldAngles",
                      "arm.leftTipAngles"};
const ArmJoints kRight{"arm.rightRootOffset", "arm.rightSegmentOffset", "arm.rightRootAngles",
                       "arm.rightFoldAngles", "arm.rightTipAngles"};

// root → fold → tip → claw, palette first .. first + 3.
JointRecord armChain(Namer& n, const ArmJoints& a, int first) {
  JointRecord claw{first + 3, n.id(a.segmentOffset), n.id(a.tipAngles), n.id("craft.one"), {}};
  JointRecord tip{first + 2, n.id(a.segmentOffset), n.id(a.tipAngles), n.id("craft.one"), {claw}};
  JointRecord fold{first + 1, n.id(a.segmentOffset), n.id(a.foldAngles), n.id("craft.one"), {tip}};
  return JointRecord{first, n.id(a.rootOffset), n.id(a.rootAngles), n.id("arm.jointScale"), {fold}};
}

NodeRecord partNode(PartBuilder& part, Namer& n, const Transform& t, const Material& m) {
  return part.record(n.slots(t, m));
}

}  // namespace

bool buildCraft(CraftSources& sources, MeshRecord& out, std::string& error) {
  Namer n(sources);

  PartBuilder hull(true), canopy(false), trim(false), strips(true), readouts(true), nozzle(false), bell(false),
      arms(true), polished(false);
  craft::addHull(hull, sources);
  craft::addCanopy(canopy);
  craft::addIntakes(polished, trim);
  craft::addCanopyFrame(trim);
  craft::addCanopyLights(strips);
  craft::addGreebles(trim);
  craft::addFlankStrips(strips);
  craft::addNacelleRings(strips);
  craft::addReadouts(readouts);
  craft::addNozzle(nozzle);
  craft::addNozzleBell(bell);
  // The joints' rest positions come from the parameters' initial values, so
  // the hinges of the geometry sit where the skeleton turns.
  craft::addArm(arms, strips, trim,
                craft::ArmLayout{n.initial(kLeft.rootOffset), n.initial(kLeft.segmentOffset), 0, true}, sources);
  craft::addArm(arms, strips, trim,
                craft::ArmLayout{n.initial(kRight.rootOffset), n.initial(kRight.segmentOffset), 4, false}, sources);

  NodeRecord body = partNode(hull, n, Transform{"craft.bob", "craft.bank", "craft.one"}, kHull);
  body.children.push_back(partNode(canopy, n, kStill, kGlass));
  body.children.push_back(partNode(trim, n, kStill, kDarkMetal));
  body.children.push_back(partNode(strips, n, kStill, kStrips));
  body.children.push_back(partNode(readouts, n, kStill, kReadouts));
  // Each nozzle carries its outer bell as a child, in the nozzle's space.
  for (const char* offset : {"craft.nozzleLeftOffset", "craft.nozzleRightOffset"}) {
    NodeRecord glow = partNode(nozzle, n, Transform{offset, "craft.zero", "craft.thrusterScale"}, kThruster);
    glow.children.push_back(partNode(bell, n, kStill, kBell));
    body.children.push_back(glow);
  }
  body.children.push_back(partNode(arms, n, kStill, kHull));
  // Added after the arms, so the nodes before keep their places.
  body.children.push_back(partNode(polished, n, kStill, kBrightMetal));

  PartBuilder empty(false);
  NodeRecord top = partNode(empty, n, Transform{"craft.position", "craft.rotation", "craft.scale"}, kHull);
  top.skeleton = 0;
  top.children.push_back(body);

  out.nodes = {top};
  out.skeletons = {SkeletonRecord{8, {armChain(n, kLeft, 0), armChain(n, kRight, 4)}}};

  if (!sources.missing().empty()) {
    error = "the sources lack:";
    for (const std::string& name : sources.missing()) error += " " + name + ";";
    return false;
  }
  return true;
}
