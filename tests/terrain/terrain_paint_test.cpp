// Terrain::Paint: the heights of each mode, the normals and patches that
// follow them, the disc painted into the Info texture and its smaller
// levels, and the positions and radii that are refused.

#include <cmath>
#include <limits>

#include "terrain/TerrainTestSupport.h"

namespace test {
namespace {

constexpr float kFlat = 20.0f;  // blue 80
constexpr int kLast = int(Terrain::kGridPoints) - 1;
// Radius 2 is R = 13 world units; the rim reaches 18.2.
constexpr float kRadius = 2.0f;
constexpr float kR = 13.0f;

struct Probe {
  int x, z;
  float height;
};

struct ModeCase {
  const char* name;
  bool sloped;  // blue = x (height 0.25 x) instead of flat
  int mode;
  Vector3 position;
  float radius;
  std::vector<Probe> probes;
};

float Dome(float d) { return kFlat + std::sqrt(kR * kR - d * d); }
float Crater(float top, float d) { return top - std::sqrt(kR * kR - d * d); }
// Mode 2 on the slope around (320, 320): the level is the average of the
// cells 127 to 129 along x, 32; the rim blends back to the old height.
float Rim(float oldHeight, float d) {
  const float t = (d - kR) / (0.4f * kR);
  return t * oldHeight + (1.0f - t) * 32.0f;
}

class TerrainPaintTest : public TerrainTest {
 protected:
  void BuildFlat() { Build(WriteHeights("flat.bmp", [](int, int) { return uint8_t(80); })); }
  void BuildSloped() {
    Build(WriteHeights("slope.bmp", [](int x, int) { return uint8_t(std::min(x, 255)); }));
  }
  std::vector<float> AllHeights() {
    std::vector<float> heights;
    for (const HeightCell& cell : *HeightMap::GetCells()) heights.push_back(cell.position.y);
    return heights;
  }
};

TEST_F(TerrainPaintTest, EachModeChangesTheCellsOfItsSquare) {
  const float diagonal = 12.5f * std::sqrt(2.0f);
  const ModeCase cases[] = {
      {"dome", false, 0, {320, 0, 320}, kRadius,
       {{128, 128, kFlat + kR}, {132, 128, Dome(10)}, {133, 128, Dome(12.5f)}, {128, 122, kFlat},
        {140, 128, kFlat}}},
      {"crater", false, 1, {320, kFlat + 10, 320}, kRadius,
       {{128, 128, kFlat + 10 - kR}, {130, 128, Crater(kFlat + 10, 5)}, {132, 128, kFlat},
        {128, 140, kFlat}}},
      {"crater whose sphere stays above the ground", false, 1, {320, kFlat + kR + 1, 320}, kRadius,
       {{128, 128, kFlat}, {129, 129, kFlat}}},
      {"flatten on a slope", true, 2, {320, 0, 320}, kRadius,
       {{128, 128, 32}, {130, 128, 32}, {124, 128, 32}, {133, 128, 32},
        {133, 133, Rim(33.25f, diagonal)}, {123, 123, Rim(30.75f, diagonal)}, {140, 128, 35}}},
      {"raise the square", false, 3, {320, 0, 320}, kRadius,
       {{123, 123, kFlat + 10}, {133, 133, kFlat + 10}, {128, 128, kFlat + 10}, {122, 128, kFlat},
        {134, 128, kFlat}, {128, 134, kFlat}}},
      {"unknown mode", false, 7, {320, 0, 320}, kRadius, {{128, 128, kFlat}}},
      {"dome of radius 0", false, 0, {320, 0, 320}, 0, {{128, 128, kFlat}}},
      {"crater of radius 0", false, 1, {320, kFlat, 320}, 0, {{128, 128, kFlat}}},
      {"flatten of radius 0", true, 2, {320, 0, 320}, 0, {{128, 128, 32}, {129, 128, 32.25f}}},
      {"raise of radius 0 takes one cell", false, 3, {320.5f, 0, 320.5f}, 0,
       {{128, 128, kFlat + 10}, {129, 128, kFlat}, {127, 128, kFlat}, {128, 129, kFlat}}},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sloped) {
      BuildSloped();
    } else {
      BuildFlat();
    }
    terrain->Paint(c.mode, c.position, c.radius);
    for (const Probe& probe : c.probes) {
      EXPECT_NEAR(Height(probe.x, probe.z), probe.height, 1e-4f) << probe.x << ", " << probe.z;
    }
    terrain.reset();
  }
}

// The normal of an interior cell from its lower neighbours, in closed form.
Vector3 ExpectedNormal(int x, int z) {
  auto h = [](int i, int j) { return TerrainTest::Cell(i, j).position.y; };
  const float height = h(x, z);
  return Vector3(2.5f * (h(x - 1, z) - height), 6.25f, 2.5f * (h(x, z - 1) - height))
      .GetNormalized();
}

struct PaintCall {
  int mode;
  Vector3 position;
  float radius;
};

// Corners and edges of patches (every 40 units), the ground's edges, a
// disc larger than a patch, a point off the ground.
const PaintCall kPaints[] = {
    {3, {40, 0, 40}, 2},     {0, {80, 0, 200}, 1.5f}, {1, {160, 25, 160}, 3},
    {3, {0, 0, 0}, 2},       {0, {640, 0, 640}, 2},   {3, {639, 0, 300}, 1},
    {2, {300, 0, 400}, 1},   {3, {401, 0, 119}, 0.5f}, {0, {480, 0, 480}, 12},
    {3, {-8, 0, 320}, 2},
};

TEST_F(TerrainPaintTest, NormalsFollowEveryChangedHeight) {
  Build(WriteHeights("hills.bmp", [](int x, int z) { return uint8_t((x * 3 + z * 5) % 200); }));
  for (const PaintCall& paint : kPaints) terrain->Paint(paint.mode, paint.position, paint.radius);
  int wrong = 0;
  for (int z = 1; z <= kLast; ++z) {
    for (int x = 1; x <= kLast; ++x) {
      if ((Cell(x, z).normal - ExpectedNormal(x, z)).Length() > 1e-5f) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(TerrainPaintTest, PatchesShowTheHeightMapAfterEveryPaint) {
  BuildFlat();
  for (const PaintCall& paint : kPaints) {
    terrain->Paint(paint.mode, paint.position, paint.radius);
    int stale = 0;
    for (int a = 0; a < 16; ++a) {
      for (int b = 0; b < 16; ++b) {
        std::vector<HeightCell> vertices = PatchVertices(terrain->GetPatch(16 * a + b));
        for (int r = 0; r < 17; ++r) {
          for (int c = 0; c < 17; ++c) {
            if (std::memcmp(&vertices[size_t(r * 17 + c)], &Cell(16 * a + r, 16 * b + c),
                            sizeof(HeightCell)) != 0) {
              ++stale;
            }
          }
        }
      }
    }
    EXPECT_EQ(stale, 0) << "after mode " << paint.mode << " at " << paint.position.x << ", "
                        << paint.position.z << " radius " << paint.radius;
  }
}

TEST_F(TerrainPaintTest, ThePaintedDiscIsRedInsideSoftAtTheRimAndUntouchedBeyond) {
  BuildFlat();
  // The centre texel is (255.5, 255.5) of 512; R is 10.4 texels, the rim
  // reaches 14.56.
  terrain->Paint(3, {320, 0, 320}, kRadius);
  EXPECT_EQ(InfoTexel(0, 255, 255), kSelectRock);
  EXPECT_EQ(InfoTexel(0, 256, 262), kSelectRock);
  const Bgr rim = InfoTexel(0, 255 + 12, 255);
  EXPECT_EQ(rim.b, 0);
  EXPECT_GT(rim.g, 20);
  EXPECT_LT(rim.g, 235);
  EXPECT_NEAR(int(rim.g) + int(rim.r), 255, 1);
  EXPECT_EQ(InfoTexel(0, 255 + 16, 255), kSelectGrass);
  EXPECT_EQ(InfoTexel(0, 255, 255 - 16), kSelectGrass);
  // Alpha is left alone.
  std::vector<uint8_t> level = InfoLevelBytes(0);
  EXPECT_EQ(level[(255u * 512u + 255u) * 4u + 3u], 255);

  // Painting the same spot again changes nothing; a larger disc around it
  // only lowers green, so the red centre stays.
  terrain->Paint(0, {320, 0, 320}, kRadius);
  EXPECT_EQ(InfoLevelBytes(0), level);
  terrain->Paint(0, {330, 0, 320}, 3 * kRadius);
  EXPECT_EQ(InfoTexel(0, 255, 255), kSelectRock);
}

TEST_F(TerrainPaintTest, SmallerLevelsOfTheInfoTextureShowThePaint) {
  BuildFlat();
  const uint32_t levels = terrain->Info.GetD3DTexture()->GetLevelCount();
  ASSERT_EQ(levels, 10u);
  terrain->Paint(1, {320, 30, 320}, 3 * kRadius);
  // Level 1 over the red centre is an average of red texels.
  EXPECT_EQ(InfoTexel(1, 127, 127), kSelectRock);
  // Far away the levels stay grass; the 1 x 1 level took some red.
  EXPECT_EQ(InfoTexel(3, 2, 2), kSelectGrass);
  const Bgr smallest = InfoTexel(levels - 1, 0, 0);
  EXPECT_GT(smallest.r, 0);
  EXPECT_LT(smallest.g, 255);
}

TEST_F(TerrainPaintTest, APointOffTheGroundPaintsOnlyWhatFallsOnIt) {
  BuildFlat();
  const std::vector<float> before = AllHeights();
  // 16 units beyond x = 0: the cell square ends short of the grid, the
  // rim still reaches the first texel columns.
  terrain->Paint(3, {-16, 0, 320}, kRadius);
  EXPECT_EQ(AllHeights(), before);
  EXPECT_EQ(InfoTexel(0, 0, 255).b, 0);
  EXPECT_LT(InfoTexel(0, 0, 255).g, 255);
  EXPECT_EQ(InfoTexel(0, 3, 255), kSelectGrass);
  // Closer, the square reaches the first columns of cells.
  terrain->Paint(3, {-8, 0, 320}, kRadius);
  EXPECT_FLOAT_EQ(Height(0, 128), kFlat + 10);
  EXPECT_FLOAT_EQ(Height(2, 128), kFlat + 10);
  EXPECT_FLOAT_EQ(Height(3, 128), kFlat);
}

TEST_F(TerrainPaintTest, PositionsAndRadiiThatAreNotNumbersAreRefused) {
  BuildFlat();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const PaintCall refused[] = {
      {3, {nan, 0, 320}, 2},  {3, {320, nan, 320}, 2}, {3, {320, 0, inf}, 2},
      {3, {-inf, 0, 320}, 2}, {3, {320, 0, 320}, nan}, {3, {320, 0, 320}, inf},
      {0, {320, 0, 320}, 1e30f},  // its square would overflow
      {3, {1e30f, 0, -1e30f}, 2}, {3, {320, 0, 320}, -5},
  };
  const std::vector<float> heights = AllHeights();
  const std::vector<uint8_t> texels = InfoLevelBytes(0);
  for (const PaintCall& paint : refused) {
    terrain->Paint(paint.mode, paint.position, paint.radius);
    terrain->RefreshPatchesAround(paint.position, paint.radius);
  }
  EXPECT_EQ(AllHeights(), heights);
  EXPECT_EQ(InfoLevelBytes(0), texels);
}

TEST_F(TerrainPaintTest, ATerrainNotBuiltPaintsNothingOnTheGroundOfAnother) {
  BuildFlat();
  const std::vector<float> heights = AllHeights();
  Terrain unbuilt;
  unbuilt.MapXSize = 100;
  unbuilt.Paint(3, {320, 0, 320}, 2);
  unbuilt.RefreshPatchesAround({320, 0, 320}, 13);
  EXPECT_EQ(AllHeights(), heights);
}

}  // namespace
}  // namespace test
