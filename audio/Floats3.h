#pragma once
// A vector as the three floats the sound library takes.

#include "zaxel/ZaxelMath.h"

struct Floats3 {
  explicit Floats3(const Vector3& v) : value{v.x, v.y, v.z} {}
  float value[3];
};
