#pragma once
// A plane with a unit normal: the open side is where n·p + d is positive.

#include "zaxel/ZaxelMath.h"

struct Plane {
  float nx = 0.0f, ny = 1.0f, nz = 0.0f, d = 0.0f;

  Vector3 Normal() const { return {nx, ny, nz}; }
  // Signed distance of the point from the plane.
  float Distance(const Vector3& p) const { return nx * p.x + ny * p.y + nz * p.z + d; }
};
static_assert(sizeof(Plane) == 16);
