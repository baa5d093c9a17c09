// The craft from params.txt and hull_atlas.txt.
#include "tools/mesh_tool/craft_from_files.h"

// Runs two reads and a build as one chain, reporting the first failure through `error`.
bool buildCraftFromFiles(const std::string& paramsPath, const std::string& atlasPath, CraftSources& sources,
                         MeshRecord& craft, std::string& error) {
  // Both reads must precede buildCraft, which looks names up in `sources`; && skips the later
  // steps after a failure.
  return sources.readParams(paramsPath, error) && sources.readAtlas(atlasPath, error) &&
         buildCraft(sources, craft, error);
}
