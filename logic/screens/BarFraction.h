#pragma once
// What a bar shows of a value and its maximum: their ratio held to 0..1; a
// maximum of 0 counts as 1 and a ratio that is not a number shows empty.

#include <algorithm>
#include <cmath>

inline float BarFraction(float value, float maximum) {
  const float ratio = value / (maximum == 0.0f ? 1.0f : maximum);
  return std::isfinite(ratio) ? std::clamp(ratio, 0.0f, 1.0f) : 0.0f;
}
