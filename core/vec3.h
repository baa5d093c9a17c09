// Three-component vectors and the operations the camera, the meshes and the
// scene code share. Angles are in radians.
#pragma once

struct Vec3 {
  float x, y, z;
};

Vec3 vec3(float x, float y, float z);
Vec3 add(Vec3 a, Vec3 b);
Vec3 sub(Vec3 a, Vec3 b);
Vec3 scale(Vec3 a, float s);
Vec3& addInPlace(Vec3& target, Vec3 a);
float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
float lengthSquared(Vec3 a);
float length(Vec3 a);
// In place; a vector of length exactly 0 becomes (1, 0, 0).
Vec3& normalize(Vec3& target);
Vec3 normalized(Vec3 a);
// (p, q) becomes (p cos a + q sin a, q cos a - p sin a), both from the old pair.
void rotatePair(float& p, float& q, float angle);
// Rodrigues' rotation of v about the unit axis k.
Vec3 rotateAroundAxis(Vec3 v, Vec3 k, float angle);
