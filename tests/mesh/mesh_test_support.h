// Shared helpers of the mesh tests: matrix comparisons and a small
// parameter table built from (component count, initial values) rows.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/param_table.h"
#include "mesh/mesh_types.h"

inline void expectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance, const char* what = "") {
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << what << " element " << i << " (column " << i / 4
                                                        << ", row " << i % 4 << ")";
  }
}

inline Mat4 matrixOf(std::initializer_list<float> columnMajor) {
  Mat4 m{};
  int i = 0;
  for (float v : columnMajor) m.m[i++] = v;
  return m;
}

// Appends one parameter per row and sets its initial values and slots.
inline void fillParams(ParamTable& table, const std::vector<std::vector<float>>& rows) {
  for (const std::vector<float>& initial : rows) {
    const int32_t p = table.addParam(static_cast<int32_t>(initial.size()));
    ParamDescriptor& d = table.descriptor(p);
    for (size_t i = 0; i < initial.size(); ++i) {
      d.initialValues.push(initial[i]);
      table.value(d.firstSlot + static_cast<int32_t>(i)) = initial[i];
    }
  }
}
