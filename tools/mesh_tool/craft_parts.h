// The parts of the craft, each built as the geometry of one node (or added
// to a shared one): the textured hull (fuselage, nacelles, fins), the
// canopy, the intakes, a thruster nozzle, the emissive strips and readouts,
// and the folding arms.
#pragma once
#include "tools/mesh_tool/craft_sources.h"
#include "tools/mesh_tool/part_builder.h"

namespace craft {

// Fuselage, both nacelles and both tail fins, mapped onto the fuselage,
// nacelle and fin regions of the hull atlas.
void addHull(PartBuilder& hull, CraftSources& sources);
void addCanopy(PartBuilder& canopy);
// The canopy's frame: two bows and the sill rails.
void addCanopyFrame(PartBuilder& trim);
// Emissive lines along the canopy's sills (layer 3).
void addCanopyLights(PartBuilder& strips);
// Greebles that shape the silhouette: a nose probe, canards, a dorsal
// antenna mast and a ventral keel fin (dark metal).
void addGreebles(PartBuilder& trim);
// The polished intake lips and spinners in front of the nacelles (to
// `polished`); the dark fan faces and the plates that close the nacelles'
// rear ends (to `trim`).
void addIntakes(PartBuilder& polished, PartBuilder& trim);
// One nozzle in its own node space: axis along +z from the nacelle end,
// radius about 1.05 to 1.3 over a length of about 3 (the ring glow of
// material mode 3 is laid out for that size). addNozzle builds what glows:
// the rim, the inner cone down to the throat, and the spike;
// addNozzleBell the dark outer bell with its cooling bands.
void addNozzle(PartBuilder& nozzle);
void addNozzleBell(PartBuilder& bell);
// Light strips along both flanks (emissive layer 3, tube light band).
void addFlankStrips(PartBuilder& strips);
// A ring of the same tube light round each nacelle near its rear end.
void addNacelleRings(PartBuilder& strips);
// Readout panels on the nacelles' outer sides (emissive layer 4).
void addReadouts(PartBuilder& readouts);

// One arm: four rigid blade links hinged along the chord (z) at joints
// root, root + segment, root + 2 segment and root + 3 segment (palette
// indices firstJoint .. firstJoint + 3), with hinge barrels, mapped onto the
// wing and wing_under regions; its leading-edge light strip goes to `strips`
// and the sensor pod on its claw (dark metal, skinned) to `trim`.
struct ArmLayout {
  V3 root;
  V3 segment;
  int firstJoint;
  bool left;
};
void addArm(PartBuilder& arm, PartBuilder& strips, PartBuilder& trim, const ArmLayout& layout, CraftSources& sources);

}  // namespace craft
