#pragma once
// Terrain tests: the real graphics module (started in the staged game
// folder for its methods and effects) with a scratch folder of the test's
// own for the images it writes, and helpers to make and read them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GraphicsHost.h"
#include "graphics/Terrain.h"
#include "physics/HeightMap.h"

namespace test {

struct Bgr {
  uint8_t b = 0, g = 0, r = 0;
  bool operator==(const Bgr&) const = default;
};

// The texel of column x and row `row` (row 0 at the top of the image).
using PixelFunction = std::function<Bgr(int x, int row)>;

// A 24-bit BMP.
void WriteBmp(const std::string& path, int width, int height, const PixelFunction& pixel);
// A BMP read back, top row first.
std::vector<Bgr> ReadBmp(const std::string& path, int* width, int* height);

// Flat colours of the three ground layers: dirt reddish, grass green, rock
// bluish, so that a layer shown for the wrong weight is seen.
constexpr Bgr kDirtColour{30, 30, 230};
constexpr Bgr kGrassColour{30, 200, 30};
constexpr Bgr kRockColour{230, 30, 30};
// Info texels selecting one layer each.
constexpr Bgr kSelectDirt{255, 0, 0};
constexpr Bgr kSelectGrass{0, 255, 0};
constexpr Bgr kSelectRock{0, 0, 255};

class TerrainTest : public GraphicsHostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const;
  // A 257 x 257 height image whose blue channel is blue(x, z), z = 0 being
  // the bottom row; red and green hold other values.
  std::string WriteHeights(const std::string& name,
                           const std::function<uint8_t(int x, int z)>& blue);
  // An info image of that size, every texel from the function.
  std::string WriteInfo(const std::string& name, int size, const PixelFunction& texel);
  // A terrain over the height image with the flat layers and the info
  // image (all grass unless given), built.
  Terrain& Build(const std::string& heightImage, const std::string& infoImage = "");


 public:
  // Heights and cells of the current height map.
  static float Height(int x, int z);
  static const HeightCell& Cell(int x, int z);

 protected:
  // The info texture's texel at a level (column i, row j).
  Bgr InfoTexel(uint32_t level, uint32_t i, uint32_t j);
  std::vector<uint8_t> InfoLevelBytes(uint32_t level);

  std::unique_ptr<ScratchDir> scratch;
  std::unique_ptr<Terrain> terrain;
};

// The patch's vertices as the device holds them.
std::vector<HeightCell> PatchVertices(const TerrainPatch& patch);

}  // namespace test
