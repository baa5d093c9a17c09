// The 4x4 matrix operations of the meshes. Every column sum is formed left
// to right in single precision (the determinant excepted), so results are
// reproducible bit for bit; A·B applied to a column vector applies B first.
#pragma once
#include "mesh/mesh_types.h"

// d on the diagonal, zero elsewhere.
Mat4 identityMatrix(float d);
Mat4 multiplyMatrices(Mat4 a, Mat4 b);
// M·T(v), M·R(angle, axis) with the angle in degrees, M·S(v). A zero axis
// rotates about (1, 0, 0).
Mat4 translateMatrix(Mat4 m, Vec3 v);
Mat4 rotateMatrix(Mat4 m, float degrees, Vec3 axis);
Mat4 scaleMatrix(Mat4 m, Vec3 v);
// The adjugate divided by the determinant. A determinant whose absolute
// value is below 0.00001 divides by 1 instead: the adjugate comes back
// unscaled (no infinities from a collapsed joint).
Mat4 invertMatrix(Mat4 m);
// T(t)·Rz(r.z)·Ry(r.y)·Rx(r.x)·S(s): a point is scaled, turned about x, y and
// z in that order (degrees), then moved.
Mat4 localTransform(Vec3 translation, Vec3 angles, Vec3 scale);
