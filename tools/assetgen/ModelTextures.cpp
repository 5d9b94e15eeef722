// The textures the models' materials name, under "Textures/Models/": rock,
// metal panels, floor tiles, scales, cloth and a plain white.

#include <algorithm>
#include <cmath>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/Image.h"
#include "tools/assetgen/ModelLibrary.h"

namespace {

using zmf::V3;

constexpr int kSize = 128;

// Clamped first, because converting an out-of-range float to a byte is undefined; the fraction is
// cut off, so 0.5 gives 127.
uint8_t Level(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

Rgba Gray(float v) { return {Level(v), Level(v), Level(v), 255}; }

// A flat slice through the 3D noise. Scale 2 spreads 8 cells of the first octave across the
// picture.
float TileNoise(int x, int y, float scale, uint32_t seed, int octaves) {
  return zmf::Fractal({float(x) / kSize * scale * 4.0f, float(y) / kSize * scale * 4.0f, 0.5f},
                      seed, octaves);
}

template <class Shade>
bool WriteTexture(const std::string& output, const char* name, Shade shade) {
  Image image(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) image.At(x, y) = shade(x, y);
  }
  return WriteFile(output + "/Textures/Models/" + name, image.EncodeBMP());
}

bool WriteModelTextures(const std::string& output) {
  // A failed write doesn't stop the others, but makes the result false.
  bool ok = true;
  ok &= WriteTexture(output, "Rock.bmp", [](int x, int y) {
    float n = TileNoise(x, y, 2.0f, 5, 5);
    // Noise passes through 0.5 along winding lines; the narrow band around them is darkened into
    // cracks.
    float crack = std::fabs(TileNoise(x, y, 3.0f, 9, 3) - 0.5f) < 0.02f ? 0.55f : 1.0f;
    return Gray((0.45f + 0.5f * n) * crack);
  });
  ok &= WriteTexture(output, "Metal.bmp", [](int x, int y) {
    int px = x % 32, py = y % 32;
    float v = 0.78f + 0.1f * TileNoise(x, y, 6.0f, 3, 2);
    if (px == 0 || py == 0) v = 0.42f;
    // Four bright dots inside the corners of each 32-pixel panel, clear of the dark lines at 0.
    if ((px == 4 || px == 28) && (py == 4 || py == 28)) v = 0.95f;
    return Gray(v);
  });
  ok &= WriteTexture(output, "Tiles.bmp", [](int x, int y) {
    int tx = x / 16, ty = y / 16;
    float v = ((tx + ty) % 2 == 0) ? 0.86f : 0.62f;
    if (x % 16 == 0 || y % 16 == 0) v = 0.35f;
    return Gray(v + 0.05f * TileNoise(x, y, 8.0f, 13, 2));
  });
  ok &= WriteTexture(output, "Scales.bmp", [](int x, int y) {
    const int cell = 16;
    int row = y / (cell / 2);
    // Odd rows shift by half a cell, so their centres fall between those above.
    int shift = (row % 2) * (cell / 2);
    float cx = float((x + shift) % cell) - cell / 2.0f, cy = float(y % (cell / 2));
    float d = std::sqrt(cx * cx + cy * cy) / (cell / 2.0f);
    // Brightness falls from 0.95 at a scale's centre to 0.55 at 8 pixels and beyond.
    return Gray(0.55f + 0.4f * (1.0f - std::min(d, 1.0f)));
  });
  ok &= WriteTexture(output, "Cloth.bmp", [](int x, int y) {
    float weave = ((x / 2 + y / 2) % 2 == 0) ? 0.9f : 0.8f;
    // Three darker rows in every 32 cross the weave, where 0.9 becomes 0.585.
    float band = (y % 32) < 3 ? 0.65f : 1.0f;
    return Gray(weave * band);
  });
  ok &= WriteTexture(output, "Plain.bmp", [](int x, int y) { return Gray(1.0f); });
  return ok;
}

GeneratorRegistrar sModelTextures("modeltextures", &WriteModelTextures);

}  // namespace
