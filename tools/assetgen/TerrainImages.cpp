// The terrain's images: the levels' height images (257 x 257 grey levels,
// the bottom row at z = 0) with a minimap picture of each, the noise image
// the texture generator reads, and the three tiled ground layers (dirt,
// grass, rock).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/assetgen/Generators.h"
#include "tools/assetgen/Image.h"
#include "tools/assetgen/Painter.h"

namespace {

constexpr int kHeightPoints = 257;
constexpr int kNoiseSize = 256;
constexpr int kLayerSize = 256;
constexpr double kTwoPi = 6.283185307179586;

uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

double Lattice(int x, int y, int period, uint32_t seed) {
  int px = ((x % period) + period) % period, py = ((y % period) + period) % period;
  return double(Hash(px, py, seed) & 0xFFFF) / 65535.0;
}

double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise in 0..1 that repeats every `period` lattice cells, so images
// made from it tile.
double PeriodicNoise(double x, double y, int period, uint32_t seed) {
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  double tx = Smooth(x - ix), ty = Smooth(y - iy);
  double a = Lattice(ix, iy, period, seed), b = Lattice(ix + 1, iy, period, seed);
  double c = Lattice(ix, iy + 1, period, seed), d = Lattice(ix + 1, iy + 1, period, seed);
  return (a + (b - a) * tx) * (1.0 - ty) + (c + (d - c) * tx) * ty;
}

// Octaves of periodic noise over an image of `size` pixels that tiles.
double Fractal(int px, int py, int size, int baseCells, int octaves, uint32_t seed) {
  double sum = 0.0, weight = 1.0, total = 0.0;
  int cells = baseCells;
  for (int o = 0; o < octaves; ++o) {
    double scale = double(cells) / size;
    sum += weight * PeriodicNoise(px * scale, py * scale, cells, seed + uint32_t(o));
    total += weight;
    weight *= 0.5;
    cells *= 2;
  }
  return sum / total;
}

uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

double Bump(double u, double v, double cu, double cv, double radius) {
  double d2 = ((u - cu) * (u - cu) + (v - cv) * (v - cv)) / (radius * radius);
  return std::exp(-d2);
}

// 1 inside the radius, 0 beyond radius + edge, a smooth step between:
// flat-topped hills with steep sides.
double Mesa(double u, double v, double cu, double cv, double radius, double edge) {
  double d = std::sqrt((u - cu) * (u - cu) + (v - cv) * (v - cv));
  double t = std::clamp((radius + edge - d) / edge, 0.0, 1.0);
  return Smooth(t);
}

// Rolling ground with a central massif, a ridge, mesas with steep sides,
// two basins below the generator's water plane and some roughness. u runs
// along x, v along z.
double GroundLevel(double u, double v, double roughness) {
  double level = 100.0;
  level += 22.0 * std::sin(kTwoPi * 1.5 * u) * std::cos(kTwoPi * 1.2 * v);
  level += 70.0 * Bump(u, v, 0.52, 0.5, 0.1) + 50.0 * Mesa(u, v, 0.52, 0.5, 0.035, 0.03);
  level += 60.0 * Mesa(u, v, 0.78, 0.7, 0.05, 0.025);
  level += 45.0 * Mesa(u, v, 0.3, 0.22, 0.04, 0.02);
  double ridge = std::fabs((u - 0.15) - 0.6 * (v - 0.1));
  level += 65.0 * std::exp(-(ridge * ridge) / 0.003) * Bump(u, v, 0.35, 0.38, 0.25);
  level -= 85.0 * Bump(u, v, 0.2, 0.8, 0.11);
  level -= 75.0 * Bump(u, v, 0.82, 0.2, 0.09);
  return level + 18.0 * (roughness - 0.5);
}

// A broad crater: a flat floor ringed by a high rim, an island in the
// middle, low ground outside the rim and some roughness.
double CraterLevel(double u, double v, double roughness) {
  const double d = std::sqrt((u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5));
  double level = 95.0;
  level += 100.0 * std::exp(-((d - 0.33) * (d - 0.33)) / 0.004);
  level += 40.0 * Mesa(u, v, 0.5, 0.5, 0.06, 0.03);
  level -= 35.0 * Bump(u, v, 0.5, 0.5, 0.25) * (1.0 - Mesa(u, v, 0.5, 0.5, 0.09, 0.03));
  level += 14.0 * std::sin(kTwoPi * 3.0 * u) * std::sin(kTwoPi * 2.0 * v) * (d > 0.4 ? 1.0 : 0.3);
  return level + 16.0 * (roughness - 0.5);
}

using GroundFunction = double (*)(double u, double v, double roughness);

struct Level {
  const char* name;  // Textures/Terrain/<name>.bmp and <name>Map.png
  GroundFunction ground;
  uint32_t seed;
};

constexpr Level kLevels[] = {{"LevelTwo", &GroundLevel, 7}, {"Crater", &CraterLevel, 13}};

// Grey levels by grid point, row 0 at z = 0.
std::vector<uint8_t> Heights(const Level& level) {
  std::vector<uint8_t> heights(size_t(kHeightPoints) * kHeightPoints);
  for (int z = 0; z < kHeightPoints; ++z) {
    for (int x = 0; x < kHeightPoints; ++x) {
      double u = double(x) / (kHeightPoints - 1), v = double(z) / (kHeightPoints - 1);
      heights[size_t(z) * kHeightPoints + x] =
          Clamp(level.ground(u, v, Fractal(x, z, 256, 16, 3, level.seed)));
    }
  }
  return heights;
}

bool WriteHeightImage(const std::string& output, const Level& level, const std::vector<uint8_t>& heights) {
  Image image(kHeightPoints, kHeightPoints);
  for (int row = 0; row < kHeightPoints; ++row) {
    const int z = kHeightPoints - 1 - row;  // the bottom row is z = 0
    for (int x = 0; x < kHeightPoints; ++x) {
      uint8_t grey = heights[size_t(z) * kHeightPoints + x];
      image.At(x, row) = {grey, grey, grey};
    }
  }
  return WriteFile(output + "/Textures/Terrain/" + level.name + ".bmp", image.EncodeBMP());
}

// The level seen from above, 256 x 256 with the top row at the far edge
// (largest z), as the minimap draws it: water blue, low ground green, high
// ground brown to grey, lit from the upper left.
bool WriteMinimapPicture(const std::string& output, const Level& level, const std::vector<uint8_t>& heights) {
  constexpr int kSize = 256;
  Image image(kSize, kSize);
  auto at = [&](int x, int z) {
    x = std::clamp(x, 0, kHeightPoints - 1);
    z = std::clamp(z, 0, kHeightPoints - 1);
    return double(heights[size_t(z) * kHeightPoints + x]);
  };
  for (int row = 0; row < kSize; ++row) {
    for (int column = 0; column < kSize; ++column) {
      const int x = column * (kHeightPoints - 1) / (kSize - 1);
      const int z = (kSize - 1 - row) * (kHeightPoints - 1) / (kSize - 1);
      const double h = at(x, z);
      const double light =
          std::clamp(1.0 + 0.02 * ((at(x - 1, z) - at(x + 1, z)) + (at(x, z + 1) - at(x, z - 1))), 0.6, 1.3);
      double r, g, b;
      if (h < 60.0) {
        r = 40, g = 70, b = 120 + h;
      } else if (h < 140.0) {
        double t = (h - 60.0) / 80.0;
        r = 60 + 60 * t, g = 120 - 10 * t, b = 45 + 10 * t;
      } else {
        double t = std::min(1.0, (h - 140.0) / 100.0);
        r = 120 + 60 * t, g = 110 + 70 * t, b = 55 + 120 * t;
      }
      image.At(column, row) = {Clamp(r * light), Clamp(g * light), Clamp(b * light)};
    }
  }
  return WriteFile(output + "/Textures/Terrain/" + level.name + "Map.png", EncodePNG(image));
}

bool WriteLevelImages(const std::string& output) {
  for (const Level& level : kLevels) {
    const std::vector<uint8_t> heights = Heights(level);
    if (!WriteHeightImage(output, level, heights) || !WriteMinimapPicture(output, level, heights))
      return false;
  }
  return true;
}

bool WriteNoiseImage(const std::string& output) {
  Image image(kNoiseSize, kNoiseSize);
  for (int y = 0; y < kNoiseSize; ++y) {
    for (int x = 0; x < kNoiseSize; ++x) {
      uint8_t grey = Clamp(255.0 * Fractal(x, y, kNoiseSize, 8, 4, 21));
      image.At(x, y) = {grey, grey, grey};
    }
  }
  return WriteFile(output + "/Textures/Terrain/Noise.bmp", image.EncodeBMP());
}

struct LayerStyle {
  const char* file;
  double r, g, b;    // base colour
  double variation;  // colour swing of the coarse noise
  double grain;      // swing of the fine noise
  uint32_t seed;
};

bool WriteLayer(const std::string& output, const LayerStyle& style) {
  Image image(kLayerSize, kLayerSize);
  for (int y = 0; y < kLayerSize; ++y) {
    for (int x = 0; x < kLayerSize; ++x) {
      double coarse = Fractal(x, y, kLayerSize, 8, 3, style.seed) - 0.5;
      double fine = Fractal(x, y, kLayerSize, 64, 2, style.seed + 100) - 0.5;
      double shade = 1.0 + style.variation * coarse + style.grain * fine;
      image.At(x, y) = {Clamp(style.r * shade), Clamp(style.g * shade), Clamp(style.b * shade)};
    }
  }
  return WriteFile(output + "/Textures/Terrain/" + style.file, image.EncodeBMP());
}

bool WriteTerrainImages(const std::string& output) {
  const LayerStyle layers[] = {
      {"Dirt.bmp", 122, 92, 62, 0.5, 0.35, 31},
      {"Grass.bmp", 72, 128, 48, 0.45, 0.5, 41},
      {"Rock.bmp", 128, 126, 122, 0.6, 0.45, 51},
  };
  bool ok = WriteLevelImages(output) && WriteNoiseImage(output);
  for (const LayerStyle& layer : layers) ok = ok && WriteLayer(output, layer);
  return ok;
}

GeneratorRegistrar sTerrain("terrain", &WriteTerrainImages);

}  // namespace
