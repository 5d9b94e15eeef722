// The sky cube of the model viewer and the levels, "Textures/uffizi_cross.dds":
// six faces of a procedural sky (a blue gradient with clouds and a sun over
// a hazy horizon with distant hills and a darker ground), written as an
// uncompressed A8R8G8B8 DDS cube map.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/ModelLibrary.h"

namespace {

using zmf::V3;

constexpr int kFaceSize = 256;

struct Color3 {
  float r, g, b;
};

Color3 Mix(Color3 a, Color3 b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The direction through texel (column, row) of a face, in the face order
// and orientation of cube maps (+x, -x, +y, -y, +z, -z; rows top down).
V3 FaceDirection(int face, int column, int row) {
  float s = 2.0f * (float(column) + 0.5f) / kFaceSize - 1.0f;
  float t = 2.0f * (float(row) + 0.5f) / kFaceSize - 1.0f;
  switch (face) {
    case 0:
      return zmf::Normalize({1, -t, -s});
    case 1:
      return zmf::Normalize({-1, -t, s});
    case 2:
      return zmf::Normalize({s, 1, t});
    case 3:
      return zmf::Normalize({s, -1, -t});
    case 4:
      return zmf::Normalize({s, -t, 1});
    default:
      return zmf::Normalize({-s, -t, -1});
  }
}

Color3 SkyColor(V3 d) {
  const Color3 zenith{0.16f, 0.34f, 0.72f}, horizon{0.78f, 0.84f, 0.92f};
  const Color3 hills{0.36f, 0.42f, 0.50f}, ground{0.22f, 0.21f, 0.18f},
      groundFar{0.50f, 0.50f, 0.48f};
  const V3 sun = zmf::Normalize({0.45f, 0.55f, -0.7f});
  float azimuth = std::atan2(d.z, d.x);
  float ridge = 0.045f + 0.025f * std::sin(3.0f * azimuth + 1.0f) +
                0.015f * std::sin(7.0f * azimuth + 2.0f) + 0.008f * std::sin(17.0f * azimuth);
  if (d.y < 0.0f) return Mix(groundFar, ground, std::pow(-d.y, 0.4f));
  if (d.y < ridge) return Mix(hills, horizon, 0.35f * (d.y / ridge));
  if (d.y < ridge + 0.004f) return Mix(hills, horizon, 0.35f + 0.65f * (d.y - ridge) / 0.004f);
  Color3 sky = Mix(horizon, zenith, std::pow(d.y, 0.45f));
  // Clouds on a plane above, thinning toward the horizon.
  float lift = d.y + 0.12f;
  float cloud = zmf::Fractal({d.x / lift * 1.6f, d.z / lift * 1.6f, 3.1f}, 17, 5);
  float cover =
      std::clamp((cloud - 0.52f) * 4.0f, 0.0f, 1.0f) * std::clamp((d.y - 0.1f) * 5.0f, 0.0f, 1.0f);
  sky = Mix(sky, {0.96f, 0.96f, 0.98f}, cover * 0.85f);
  float toward = std::max(0.0f, zmf::Dot(d, sun));
  float glow = std::pow(toward, 64.0f) * 0.5f + (toward > 0.9985f ? 1.0f : 0.0f);
  return Mix(sky, {1.0f, 0.97f, 0.85f}, glow);
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void Put32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string CubeHeader() {
  std::string out = "DDS ";
  const uint32_t kFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000;  // caps, height, width, pitch, format
  Put32(out, 124);
  Put32(out, kFlags);
  Put32(out, kFaceSize);
  Put32(out, kFaceSize);
  Put32(out, kFaceSize * 4);
  Put32(out, 0);  // depth
  Put32(out, 1);  // mip levels
  for (int i = 0; i < 11; ++i) Put32(out, 0);
  Put32(out, 32);    // pixel format size
  Put32(out, 0x41);  // RGB with alpha
  Put32(out, 0);
  Put32(out, 32);
  Put32(out, 0x00FF0000u);
  Put32(out, 0x0000FF00u);
  Put32(out, 0x000000FFu);
  Put32(out, 0xFF000000u);
  Put32(out, 0x1000 | 0x8);    // texture, complex
  Put32(out, 0x200 | 0xFC00);  // cube map with all six faces
  for (int i = 0; i < 3; ++i) Put32(out, 0);
  return out;
}

bool WriteSky(const std::string& output) {
  std::string file = CubeHeader();
  for (int face = 0; face < 6; ++face) {
    for (int row = 0; row < kFaceSize; ++row) {
      for (int column = 0; column < kFaceSize; ++column) {
        Color3 c = SkyColor(FaceDirection(face, column, row));
        file.push_back(static_cast<char>(Byte(c.b)));
        file.push_back(static_cast<char>(Byte(c.g)));
        file.push_back(static_cast<char>(Byte(c.r)));
        file.push_back(static_cast<char>(0xFF));
      }
    }
  }
  return WriteFile(output + "/Textures/uffizi_cross.dds", file);
}

GeneratorRegistrar sSky("sky", &WriteSky);

}  // namespace
