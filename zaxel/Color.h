#pragma once
// A colour of four floats, red, green, blue and alpha, 0 to 1.

#include <cstdint>

struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha)
      : r(red), g(green), b(blue), a(alpha) {}

  // Each of the four values x 1/255 (no clamping).
  static Color FromBytes(int32_t red, int32_t green, int32_t blue, int32_t alpha);

  // Packs to the 32-bit ARGB word used for drawing: each component x 255,
  // truncated, low 8 bits (no clamping); alpha in the top byte.
  uint32_t ToARGB() const;
  bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }

  // Per component; nothing clamps.
  Color operator+(const Color& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
  Color operator-(const Color& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
  Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  // One reciprocal, rounded to float, times each component.
  Color operator/(float s) const { return *this * (1.0f / s); }
  Color& operator+=(const Color& c) {
    r += c.r;
    g += c.g;
    b += c.b;
    a += c.a;
    return *this;
  }
  float& A() { return a; }
};
