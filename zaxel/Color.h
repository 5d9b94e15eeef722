#pragma once
// A colour of four floats, red, green, blue and alpha, 0 to 1.

#include <cstdint>

struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha)
      : r(red), g(green), b(blue), a(alpha) {}

  // Packs to the 32-bit ARGB word used for drawing: each component x 255,
  // truncated, low 8 bits (no clamping); alpha in the top byte.
  uint32_t ToARGB() const;
  bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
};
