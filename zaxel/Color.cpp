#include "zaxel/Color.h"

#include <cmath>

namespace {

// value x 255 truncated toward zero, low 8 bits kept: values outside 0..1
// wrap rather than clamp. Values with no integer form give 0.
uint32_t Channel(float value) {
  double scaled = static_cast<double>(value) * 255.0;
  if (!std::isfinite(scaled) || std::fabs(scaled) > 2147483647.0) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu;
}

}  // namespace

uint32_t Color::ToARGB() const {
  return (Channel(a) << 24) | (Channel(r) << 16) | (Channel(g) << 8) | Channel(b);
}

Color Color::FromBytes(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
  constexpr float kByte = 1.0f / 255.0f;
  return {float(red) * kByte, float(green) * kByte, float(blue) * kByte, float(alpha) * kByte};
}
