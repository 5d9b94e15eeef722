// The terrain drawn by the graphics frame, seen from above: each layer shows
// where the Info texture selects it, and a crater dug by Paint lowers the
// cells and changes the pixels over it.

#include "graphics/Camera.h"
#include "support/BackBuffer.h"
#include "terrain/TerrainTestSupport.h"

namespace test {
namespace {

using namespace d3dx9;

constexpr float kGround = 10.0f;  // blue 40

class TerrainRenderTest : public TerrainTest {
 protected:
  void SetUp() override {
    TerrainTest::SetUp();
    camera.FarPlane = 2000.0f;
    // Straight down over the middle, x to the right and z up the screen.
    camera.LookAt(Vector3(320, 820, 320), Vector3(320, 0, 320), Vector3(0, 0, 1));
    camera.Activate();
    graphics->mCullingCamera = &camera;
  }
  void TearDown() override {
    graphics->mCullingCamera = nullptr;
    graphics->SetActiveCamera(nullptr);
    TerrainTest::TearDown();
  }

  void ToScreen(const Vector3& point, int* x, int* y) {
    camera.Update();
    D3DXMATRIX all = camera.mView * camera.mProjection;
    D3DXVECTOR3 p(point.x, point.y, point.z), projected;
    D3DXVec3TransformCoord(&projected, &p, &all);
    *x = int((projected.x + 1.0f) / 2.0f * float(graphics->GetScreenWidth()));
    *y = int((1.0f - projected.y) / 2.0f * float(graphics->GetScreenHeight()));
  }

  // The back buffer of the frame just drawn, 0xAARRGGBB words.
  std::vector<uint32_t> DrawFrame() {
    host->RunFrames(1);
    return test::ReadBackBuffer(graphics->GetDevice());
  }

  Bgr PixelAt(const std::vector<uint32_t>& frame, const Vector3& world) {
    int x = 0, y = 0;
    ToScreen(world, &x, &y);
    uint32_t word = frame[size_t(y) * graphics->GetScreenWidth() + size_t(x)];
    return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)};
  }

  Camera camera;
};

// The layer a pixel shows: its colour is one layer's flat colour, lit.
const char* LayerOf(const Bgr& p) {
  if (p.r > 150 && p.g < 80 && p.b < 80) return "dirt";
  if (p.g > 130 && p.r < 80 && p.b < 80) return "grass";
  if (p.b > 150 && p.r < 80 && p.g < 80) return "rock";
  return "other";
}

TEST_F(TerrainRenderTest, EachLayerShowsWhereTheInfoTextureSelectsIt) {
  // Quadrants of the info image: its top rows lie at the far (high z) edge
  // of the ground, its left columns at x = 0.
  std::string info = WriteInfo("quadrants.bmp", 64, [](int x, int row) {
    if (row < 32) return x < 32 ? kSelectDirt : kSelectGrass;
    return x < 32 ? kSelectRock : kSelectGrass;
  });
  Build(WriteHeights("flat.bmp", [](int, int) { return uint8_t(40); }), info);
  std::vector<uint32_t> frame = DrawFrame();
  EXPECT_GT(terrain->GetDrawnPatches(), 200u);
  EXPECT_STREQ(LayerOf(PixelAt(frame, {160, kGround, 480})), "dirt");
  EXPECT_STREQ(LayerOf(PixelAt(frame, {480, kGround, 480})), "grass");
  EXPECT_STREQ(LayerOf(PixelAt(frame, {160, kGround, 160})), "rock");
  EXPECT_STREQ(LayerOf(PixelAt(frame, {480, kGround, 160})), "grass");
}

TEST_F(TerrainRenderTest, ACraterLowersTheCellsAndChangesThePixelsOverIt) {
  Build(WriteHeights("flat.bmp", [](int, int) { return uint8_t(40); }));
  const Vector3 centre(480, kGround + 10, 160);
  const float R = 6.5f * 2.0f;
  std::vector<uint32_t> before = DrawFrame();
  EXPECT_STREQ(LayerOf(PixelAt(before, centre)), "grass");

  terrain->Paint(1, centre, 2.0f);
  EXPECT_LT(HeightMap::GetHeight(480, 160), kGround - 2.0f);
  EXPECT_FLOAT_EQ(HeightMap::GetHeight(480 + 1.5f * R, 160), kGround);
  std::vector<uint32_t> after = DrawFrame();
  EXPECT_STREQ(LayerOf(PixelAt(after, centre)), "rock");

  // The crater's square on the screen: most of its pixels changed, and
  // nothing changed well away from it.
  int x0, y0, x1, y1;
  ToScreen({centre.x - R, kGround, centre.z + R}, &x0, &y0);
  ToScreen({centre.x + R, kGround, centre.z - R}, &x1, &y1);
  ASSERT_LT(x0, x1);
  ASSERT_LT(y0, y1);
  const int width = int(graphics->GetScreenWidth());
  int changed = 0, total = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x, ++total) {
      changed += before[size_t(y * width + x)] != after[size_t(y * width + x)] ? 1 : 0;
    }
  }
  EXPECT_GT(changed, total * 6 / 10);
  EXPECT_EQ(PixelAt(after, {160, kGround, 480}), PixelAt(before, {160, kGround, 480}));
}

}  // namespace
}  // namespace test
