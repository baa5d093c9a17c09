// The two readable sources the craft is fitted to: the parameter list of the
// project (names, ids, first slots and initial values, data/project/params.txt)
// and the hull atlas of the images (region rectangles,
// data/images/hull_atlas.txt). Reading them keeps the craft's slots, joint
// rest poses and texture coordinates in step with both files.
#pragma once
#include <map>
#include <string>
#include <vector>

struct ParamInfo {
  int id = -1;
  int firstSlot = -1;
  std::vector<float> initial;
};

// A rectangle of the 1280x720 atlas, in texture coordinates as the mesh
// file stores them: u = x / 1280, v = 1 - y / 720 (v grows upwards).
struct AtlasRegion {
  float u0, u1;  // left and right edges
  float vBottom, vTop;
  float u(float a) const { return u0 + a * (u1 - u0); }
  float v(float b) const { return vBottom + b * (vTop - vBottom); }
};

class CraftSources {
 public:
  // False with a message naming the file and line when a file cannot be
  // read or a line is not understood.
  bool readParams(const std::string& path, std::string& error);
  bool readAtlas(const std::string& path, std::string& error);

  // The named parameter; records the name as missing when it is not there.
  const ParamInfo& param(const std::string& name);
  const AtlasRegion& region(const std::string& name);
  // Every parameter, by name.
  const std::map<std::string, ParamInfo>& params() const { return params_; }
  // Names asked for that the sources do not hold.
  const std::vector<std::string>& missing() const { return missing_; }

 private:
  std::map<std::string, ParamInfo> params_;
  std::map<std::string, AtlasRegion> regions_;
  std::vector<std::string> missing_;
  ParamInfo noParam_{-1, -1, {0, 0, 0}};
  AtlasRegion noRegion_{0, 1, 0, 1};
};
