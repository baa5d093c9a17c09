// Raymarched scene programs: the scene hooks that the hall and the lattice
// answer alike, composed after the scene description and ahead of the
// framework (a scene description that wants its own sky or an exact object
// leaves this part out of its program's stage rule and defines them itself).
//   sceneSky       the sky model or the void sky, by skyVariant (570)
//   sceneAnalytic  no exact object

vec3 sceneSky(vec3 d) {
  int variant = int(skyVariant);
  if (variant == 0) return skyModel(d);
  return voidSky(d, variant == 2);
}

float sceneAnalytic(vec3 ro, vec3 rd, out vec3 n) {
  n = vec3(0.0, 1.0, 0.0);
  return NO_HIT;
}
