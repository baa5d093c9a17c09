// Vector operations; every result is rounded to f32 where it is stored.
#include "core/vec3.h"

#include "core/scalar_math.h"

// Plain value arithmetic on three floats; normalize and addInPlace change their argument and
// return it, and the rest build on them without touching the caller's vectors.
Vec3 vec3(float x, float y, float z) { return Vec3{x, y, z}; }
Vec3 add(Vec3 a, Vec3 b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 sub(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 scale(Vec3 a, float s) { return Vec3{a.x * s, a.y * s, a.z * s}; }

Vec3& addInPlace(Vec3& target, Vec3 a) {
  target.x += a.x;
  target.y += a.y;
  target.z += a.z;
  return target;
}

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 cross(Vec3 a, Vec3 b) {
  return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float lengthSquared(Vec3 a) { return a.x * a.x + a.y * a.y + a.z * a.z; }
float length(Vec3 a) { return squareRoot(lengthSquared(a)); }

Vec3& normalize(Vec3& target) {
  float len = length(target);
  // Tested before the division, which would otherwise give infinity and then not-a-number
  // components.
  if (len == 0.0f) {
    target = Vec3{1.0f, 0.0f, 0.0f};
    return target;
  }
  float inverse = 1.0f / len;
  target.x *= inverse;
  target.y *= inverse;
  target.z *= inverse;
  return target;
}

Vec3 normalized(Vec3 a) { return normalize(a); }

void rotatePair(float& p, float& q, float angle) {
  float c = cosine(angle), s = sine(angle);
  // Both old values are kept because p is overwritten before q is computed. A quarter turn takes
  // (1, 0) to (0, -1).
  float oldP = p, oldQ = q;
  p = oldP * c + oldQ * s;
  q = oldQ * c - oldP * s;
}

// A quarter turn about z takes (1, 0, 0) to (0, 1, 0), the opposite sense to rotatePair on (x, y).
Vec3 rotateAroundAxis(Vec3 v, Vec3 k, float angle) {
  float c = cosine(angle), s = sine(angle);
  Vec3 result = scale(v, c);
  addInPlace(result, scale(cross(k, v), s));
  addInPlace(result, scale(k, dot(k, v) * (1.0f - c)));
  return result;
}
