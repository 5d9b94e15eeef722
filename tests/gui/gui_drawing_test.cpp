// The GUI system's geometry and drawing: screen rectangles, Pixel
// conversions, the quads the transforms place, atlas cells, the full-screen
// quad, the fade, the one-frame overlay and the mini-map target.

#include <stb_image_write.h>

#include <cmath>

#include "gui/GuiTestSupport.h"

namespace guitest {
namespace {

using namespace d3d9;

// The leading flag sets the unit: true means pixels, false means fractions of the screen. Px(400,
// 300) and Rel(0.5f, 0.5f) therefore name the same point on the 800 by 600 screen of these tests.
Pixel Px(float x, float y) { return Pixel{true, x, y}; }
Pixel Rel(float x, float y) { return Pixel{false, x, y}; }

class DrawingTest : public GuiHostTest {
 protected:
  // A cleared target in the GUI's states, the fade over.
  void Clear() {
    FinishFade();
    // The clear comes after FinishFade, so whatever that call leaves in the target is wiped to
    // black before a test draws.
    graphics->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f,
                                 0);
  }
  // Masking off the alpha byte leaves 0xRRGGBB. The point must lie on the screen, since the index
  // is used as it is.
  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[size_t(y) * size_t(screenWidth) + size_t(x)] & 0xFFFFFFu;
  }
  // The channels are compared as one number, so red decides: 0x800000 counts as lit, 0x0000FF does
  // not. That suits white on black, not coloured quads.
  bool Lit(const std::vector<uint32_t>& pixels, int x, int y) {
    return At(pixels, x, y) > 0x7F7F7Fu;
  }
  void White() {
    TextureRef white;
    white.Load("Textures/white.bmp");
    gui->SetTexture(white);
  }
};

struct RectCase {
  const char* what;
  int32_t anchor, corner;
  Pixel position, size;
  Rect expected;
};

TEST_F(DrawingTest, ScreenRectanglesFollowAnchorAndCorner) {
  // Corner 2 measures the position back from the bottom-right of the screen, and anchor 2 makes
  // that point the rectangle's bottom-right corner: the right edge is 800 - 10 = 790 and the left
  // one 790 - 30 = 760. Anchor 0 centres with a truncated half, so a width of 7 runs from 100 - 3
  // to 100 + 3. A position of 1e30 is held at 1 << 24 and a NaN becomes 0.
  const RectCase cases[] = {
      {"relative, centred", 0, 0, Rel(0.5f, 0.5f), Rel(0.25f, 0.1f), {300, 270, 500, 330}},
      {"relative from the far corner",
       0,
       2,
       Rel(0.5f, 0.5f),
       Rel(0.25f, 0.1f),
       {300, 270, 500, 330}},
      {"corner 1 is corner 0", 0, 1, Rel(0.5f, 0.5f), Rel(0.25f, 0.1f), {300, 270, 500, 330}},
      {"pixels from the far corner", 2, 2, Px(10, 20), Px(30, 40), {760, 540, 790, 580}},
      {"odd width halves truncate", 0, 0, Px(100, 50), Px(7, 10), {97, 45, 103, 55}},
      {"top-left anchor", 1, 0, Px(100, 100), Px(200, 50), {100, 100, 300, 150}},
      {"pixel values truncate", 1, 0, Px(10.9f, 20.9f), Px(5.9f, 5.9f), {10, 20, 15, 25}},
      {"unknown anchor leaves it", 3, 0, Px(100, 100), Px(200, 50), {-1, -1, -1, -1}},
      {"far off or not a number is held",
       1,
       0,
       Px(1e30f, std::nanf("")),
       Px(10, 10),
       {1 << 24, 0, (1 << 24) + 10, 10}},
  };
  for (const RectCase& c : cases) {
    // The -1 values make a write visible: an unknown anchor has to hand the rectangle back as it
    // came in.
    Rect rect{-1, -1, -1, -1};
    gui->ComputeScreenRect(c.anchor, c.corner, rect, c.position, c.size);
    EXPECT_EQ(rect, c.expected) << c.what;
  }
}

TEST_F(DrawingTest, PixelValuesConvertWithTheScreenSizeOfTheStart) {
  Pixel p = Px(400, 300);
  p.ToRelative();
  EXPECT_FALSE(p.Pixel);
  EXPECT_FLOAT_EQ(p.X, 0.5f);
  EXPECT_FLOAT_EQ(p.Y, 0.5f);
  p.ToRelative();  // already relative
  EXPECT_FLOAT_EQ(p.X, 0.5f);
  // Move takes pixels even for a relative value: 8 / 800 adds 0.01 and -6 / 600 takes 0.01 away.
  p.Move(8, -6);
  EXPECT_FLOAT_EQ(p.X, 0.51f);
  EXPECT_FLOAT_EQ(p.Y, 0.49f);

  Pixel q = Px(10, 20);
  q.Move(5, 5);
  EXPECT_TRUE(q.Pixel);
  EXPECT_FLOAT_EQ(q.X, 15.0f);
  // Two results are checked: q itself turns relative without being shifted, and the returned copy
  // carries the offset, so X is 15 / 800 = 0.01875 in q and 0.11875 in moved.
  Pixel moved = q.OffsetRelative(0.1f, 0.2f);
  EXPECT_FALSE(q.Pixel);  // the stored value became relative
  EXPECT_FLOAT_EQ(q.X, 15.0f / 800.0f);
  EXPECT_FALSE(moved.Pixel);
  EXPECT_FLOAT_EQ(moved.X, 15.0f / 800.0f + 0.1f);
  EXPECT_FLOAT_EQ(moved.Y, 25.0f / 600.0f + 0.2f);

  // The mini-map target changes the rectangles, not the Pixel size.
  gui->BeginMiniMap();
  Rect rect;
  // On the 256 by 256 target the centre is 128 and the half size 64, hence 64 to 192.
  gui->ComputeScreenRect(0, 0, rect, Rel(0.5f, 0.5f), Rel(0.5f, 0.5f));
  EXPECT_EQ(rect, (Rect{64, 64, 192, 192}));
  gui->EndMiniMap();
  gui->ComputeScreenRect(0, 0, rect, Rel(0.5f, 0.5f), Rel(0.5f, 0.5f));
  EXPECT_EQ(rect, (Rect{64, 64, 192, 192}));  // until the next Render
  // The rectangles still use the mini-map size here, yet 400 pixels convert to 0.5, so the
  // conversion divides by 800 and not by 256.
  Pixel r = Px(400, 300);
  r.ToRelative();
  EXPECT_FLOAT_EQ(r.X, 0.5f);
  gui->Render();
  gui->ComputeScreenRect(0, 0, rect, Rel(0.5f, 0.5f), Rel(0.5f, 0.5f));
  EXPECT_EQ(rect, (Rect{200, 150, 600, 450}));
}

TEST_F(DrawingTest, QuadsCoverTheRectangleOfTheSamePlacement) {
  struct Placement {
    int32_t anchor, corner;
    Pixel position, size;
  };
  const Placement placements[] = {
      {0, 0, Px(400, 300), Px(120, 60)}, {1, 0, Rel(0.25f, 0.5f), Rel(0.2f, 0.1f)},
      {2, 0, Px(700, 500), Px(90, 30)},  {0, 2, Rel(0.3f, 0.25f), Px(80, 40)},
      {2, 2, Px(100, 50), Px(60, 60)},   {1, 2, Px(300, 200), Px(50, 70)}};
  for (const Placement& p : placements) {
    Clear();
    White();
    Rect rect;
    gui->ComputeScreenRect(p.anchor, p.corner, rect, p.position, p.size);
    // The same placement goes through both paths, the computed rectangle and the transform with
    // the anchor given at the draw. Drawing and hit areas would drift apart if one changed alone.
    gui->SetWidgetTransform(p.corner, p.position, p.size);
    gui->DrawQuadRect(p.anchor, Rect{0, 0, 8, 8}, Color(1, 1, 1, 1));
    std::vector<uint32_t> pixels = ReadBackBuffer();
    SCOPED_TRACE(testing::Message() << "anchor " << p.anchor << " corner " << p.corner);
    // The probes keep a pixel of slack at the edges, and right and bottom are exclusive. The first
    // placement gives 340, 270, 460, 330: (341, 271) and (458, 328) must be lit, (338, 271), (461,
    // 328) and (341, 331) dark.
    EXPECT_TRUE(Lit(pixels, rect.left + 1, rect.top + 1));
    EXPECT_TRUE(Lit(pixels, rect.right - 2, rect.bottom - 2));
    EXPECT_FALSE(Lit(pixels, rect.left - 2, rect.top + 1));
    EXPECT_FALSE(Lit(pixels, rect.right + 1, rect.bottom - 2));
    EXPECT_FALSE(Lit(pixels, rect.left + 1, rect.bottom + 1));
  }
  // An anchor that places nothing draws nothing.
  Clear();
  White();
  // The transform covers the whole screen, so either of the two draws would light the centre if
  // its anchor, 3 or -1, were accepted.
  gui->SetTopLeftTransform(Px(0, 0), Px(800, 600));
  gui->DrawQuadRect(3, Rect{0, 0, 8, 8}, Color(1, 1, 1, 1));
  gui->DrawQuad(0, 8, -1, Color(1, 1, 1, 1));
  EXPECT_FALSE(Lit(ReadBackBuffer(), 400, 300));
}

TEST_F(DrawingTest, CellsRunRowByRowAcrossTheTexture) {
  // 256 x 256, 64-texel cells: cell k in the colour (k * 15, 255 - k * 15, 100).
  std::vector<uint8_t> rgb(256 * 256 * 3);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      int cell = (y / 64) * 4 + x / 64;
      uint8_t* p = &rgb[(size_t(y) * 256 + size_t(x)) * 3];
      p[0] = uint8_t(cell * 15), p[1] = uint8_t(255 - cell * 15), p[2] = 100;
    }
  }
  ASSERT_TRUE(stbi_write_png("Cells.png", 256, 256, 3, rgb.data(), 256 * 3));
  TextureRef cells;
  cells.Load("Cells.png");
  // Cell 11 is the one that tells the orders apart: row 2, column 3 here, but cell 14 if the
  // numbering ran down the columns. The other three lie on the diagonal and look the same both
  // ways.
  for (int cell : {0, 5, 11, 15}) {
    Clear();
    gui->SetTexture(cells);
    gui->SetTopLeftTransform(Px(0, 0), Px(800, 600));
    gui->DrawQuad(cell, 64, GuiSystem::kTopLeft, Color(1, 1, 1, 1));
    // The centre of the screen falls on the middle of the stretched cell, 32 texels from its
    // borders, where filtering cannot mix in a neighbour.
    uint32_t centre = At(ReadBackBuffer(), 400, 300);
    EXPECT_EQ(centre, (uint32_t(cell * 15) << 16) | (uint32_t(255 - cell * 15) << 8) | 100u)
        << cell;
  }
  // A texel rectangle over two cells shows both halves.
  Clear();
  gui->SetTexture(cells);
  gui->SetTopLeftTransform(Px(0, 0), Px(800, 600));
  gui->DrawQuadRect(GuiSystem::kTopLeft, Rect{64, 64, 192, 128}, Color(1, 1, 1, 1));
  std::vector<uint32_t> pixels = ReadBackBuffer();
  // A quarter across the screen is texel 64 + 32 = 96, in cell 5; three quarters is texel 160, in
  // cell 6. The shift leaves red alone, 75 and 90.
  EXPECT_EQ(At(pixels, 200, 300) >> 16, uint32_t(5 * 15));
  EXPECT_EQ(At(pixels, 600, 300) >> 16, uint32_t(6 * 15));
}

TEST_F(DrawingTest, ScreenQuadHangsFromItsTopLeftPoint) {
  Clear();
  White();
  // The quad keeps the screen's size and only moves, so it spans y -300 to 300 and its lower edge
  // is between the probes at 295 and 305.
  gui->DrawScreenQuad(0, -300, Color(1, 1, 1, 1));  // the console panel half down
  std::vector<uint32_t> pixels = ReadBackBuffer();
  EXPECT_TRUE(Lit(pixels, 400, 295));
  EXPECT_FALSE(Lit(pixels, 400, 305));
  EXPECT_TRUE(Lit(pixels, 1, 1));
  EXPECT_TRUE(Lit(pixels, 798, 10));
}

TEST_F(DrawingTest, FadeFromBlackLastsOneHundredAndOneFramesOverTheCursor) {
  ASSERT_TRUE(gui->IsFading());
  gui->SetMousePosition(Px(100, 100));
  // The target is cleared to white, so dark pixels can only come from the fade's quad.
  graphics->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
  gui->Render();
  // The arrow's tip is at the mouse; the black quad lies over it.
  std::vector<uint32_t> first = ReadBackBuffer();
  EXPECT_LT(At(first, 104, 110) & 0xFF, 10u);
  EXPECT_LT(At(first, 600, 400) & 0xFF, 10u);
  // Counting starts at one because the Render above was already the first frame of the fade.
  int frames = 1;
  while (gui->IsFading()) {
    gui->Render();
    ++frames;
  }
  EXPECT_EQ(frames, 101);
  // Now the background is black, so the bright pixel must be the arrow and the black one at (600,
  // 400) shows that nothing else was drawn there.
  graphics->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  gui->Render();
  std::vector<uint32_t> after = ReadBackBuffer();
  EXPECT_GT(At(after, 104, 110) & 0xFF, 200u);  // the white arrow
  EXPECT_EQ(At(after, 600, 400), 0u);

  gui->FadeIn();
  EXPECT_TRUE(gui->IsFading());
  EXPECT_FLOAT_EQ(gui->GetFadeAlpha(), 1.0f);
}

TEST_F(DrawingTest, OverlayShowsForTheFrameItWasAskedFor) {
  // The fade has to be over first, or its black quad would darken the overlay. The mouse is then
  // put off the screen to keep the arrow out of the picture.
  FinishFade();
  TextureRef white;
  white.Load("Textures/white.bmp");
  gui->SetMousePosition(Px(-100, -100));
  graphics->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  gui->ShowOverlay(white);
  gui->Render();
  EXPECT_TRUE(Lit(ReadBackBuffer(), 400, 300));
  graphics->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  gui->Render();
  EXPECT_FALSE(Lit(ReadBackBuffer(), 400, 300));
}

TEST_F(DrawingTest, MiniMapTargetIsTheTextureNamedMiniMap) {
  FinishFade();
  TextureRef miniMap;
  miniMap.Load("MiniMap");  // the GUI's target, not a file
  ASSERT_TRUE(miniMap.IsSet());
  EXPECT_EQ(miniMap.GetWidth(), 256u);
  gui->BeginMiniMap();
  White();
  // The icon is placed by its centre: 0.25 with a size of 0.5 covers 0 to 0.5 on both axes, texels
  // 0 to 128.
  gui->DrawIcon(0.25f, 0.25f, 0.5f, 0.5f);
  gui->DrawQuad(0, 8, GuiSystem::kCentre, Color(1, 1, 1, 1));
  gui->EndMiniMap();
  // This Render comes before Clear, so nothing it draws reaches the pixels read below.
  gui->Render();  // the screen size again

  // Drawn back onto the screen: its top-left quarter is white, the rest
  // the black it was cleared to.
  Clear();
  gui->SetTexture(miniMap);
  gui->SetTopLeftTransform(Px(0, 0), Px(800, 600));
  gui->DrawQuadRect(GuiSystem::kTopLeft, Rect{0, 0, 256, 256}, Color(1, 1, 1, 1));
  std::vector<uint32_t> pixels = ReadBackBuffer();
  EXPECT_TRUE(Lit(pixels, 100, 75));
  EXPECT_FALSE(Lit(pixels, 600, 450));
  // This point maps to texel (192, 32). It is level with the white quarter, so it catches a quad
  // that is too wide.
  EXPECT_FALSE(Lit(pixels, 600, 75));
}

}  // namespace
}  // namespace guitest
