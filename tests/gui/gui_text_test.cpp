// Text through the GUI's fonts: the faces resolved by fontconfig, the
// centred mode clipped to its rectangle, the wrapped mode from the top-left
// corner without clipping, and the modes and fonts that draw nothing.

#include "gui/GuiTestSupport.h"

namespace guitest {
namespace {

using namespace d3d9;

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int count = 0;
};

class TextTest : public GuiHostTest {
 protected:
  // The lit pixels of one text drawn alone on black.
  Box Draw(int32_t font, int32_t mode, const Rect& rect, const std::string& text) {
    FinishFade();
    graphics->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    gui->DrawText(font, mode, rect, Color(1, 1, 1, 1), text);
    std::vector<uint32_t> pixels = ReadBackBuffer();
    Box box;
    for (int y = 0; y < screenHeight; ++y) {
      for (int x = 0; x < screenWidth; ++x) {
        if ((pixels[size_t(y) * size_t(screenWidth) + size_t(x)] & 0xFF) < 128) continue;
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
        ++box.count;
      }
    }
    return box;
  }
};

TEST_F(TextTest, CentredTextSitsInTheMiddleAndIsCutAtTheEdges) {
  const Rect rect{200, 200, 600, 300};
  Box box = Draw(0, GuiSystem::kCentred, rect, "Centred");
  ASSERT_GT(box.count, 50);
  EXPECT_NEAR((box.left + box.right) / 2.0, 400.0, 3.0);
  EXPECT_NEAR((box.top + box.bottom) / 2.0, 250.0, 4.0);

  // A text far wider than its rectangle lights nothing outside it.
  const Rect narrow{350, 240, 450, 260};
  Box cut = Draw(0, GuiSystem::kCentred, narrow, "A line of text much wider than its small box");
  ASSERT_GT(cut.count, 20);
  EXPECT_GE(cut.left, narrow.left);
  EXPECT_LT(cut.right, narrow.right);
  EXPECT_GE(cut.top, narrow.top);
  EXPECT_LT(cut.bottom, narrow.bottom);
}

TEST_F(TextTest, WrappedTextStartsTopLeftBreaksAtTheRightEdgeAndRunsOn) {
  const Rect rect{100, 100, 180, 115};
  Box one = Draw(2, GuiSystem::kWrapped, Rect{100, 100, 700, 400}, "word");
  Box many = Draw(2, GuiSystem::kWrapped, rect, "some words that need several lines here");
  ASSERT_GT(one.count, 10);
  EXPECT_NEAR(one.left, 100, 2);
  EXPECT_NEAR(one.top, 100, 4);
  EXPECT_LE(many.right, rect.right);
  // Not clipped: the lines run on below the rectangle.
  EXPECT_GT(many.bottom, rect.bottom + 12);
  EXPECT_GT(many.bottom - many.top, 3 * 12);  // four lines or more

  // DrawTextAt is the wrapped mode in a box to (1000, 1000).
  FinishFade();
  graphics->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  gui->DrawTextAt(2, 100, 100, Color(1, 1, 1, 1), "word");
  std::vector<uint32_t> pixels = ReadBackBuffer();
  int lit = 0;
  for (int y = 95; y < 125; ++y) {
    for (int x = 95; x < 140; ++x)
      lit += (pixels[size_t(y) * size_t(screenWidth) + size_t(x)] & 0xFF) >= 128;
  }
  EXPECT_EQ(lit, one.count);
}

TEST_F(TextTest, OtherModesAndFontsDrawNothing) {
  const Rect rect{100, 100, 700, 400};
  EXPECT_EQ(Draw(0, 2, rect, "mode").count, 0);
  EXPECT_EQ(Draw(0, -1, rect, "mode").count, 0);
  EXPECT_EQ(Draw(3, 0, rect, "font").count, 0);
  EXPECT_EQ(Draw(-1, 0, rect, "font").count, 0);
  // The three fonts differ in size: Impact 60 is the largest, Verdana 12 the smallest.
  Box arial = Draw(0, 1, rect, "H");
  Box impact = Draw(1, 1, rect, "H");
  Box verdana = Draw(2, 1, rect, "H");
  EXPECT_GT(impact.bottom - impact.top, 2 * (arial.bottom - arial.top));
  EXPECT_GT(arial.bottom - arial.top, verdana.bottom - verdana.top);
}

TEST_F(TextTest, FaceNamesResolveToInstalledFaces) {
  // "Arial" has a metric twin in fonts-liberation; the others fall back to
  // the nearest face fontconfig knows.
  for (const char* face : {"Arial", "Impact", "Verdana"}) {
    d3dx9::ID3DXFont* font = nullptr;
    ASSERT_EQ(
        d3dx9::D3DXCreateFontA(graphics->GetDevice(), 18, 0, 700, 0, 0, 1, 0, 0, 0, face, &font),
        D3D_OK)
        << face;
    EXPECT_FALSE(font->GetFontFile().empty()) << face;
    if (std::string(face) == "Arial") {
      EXPECT_NE(font->GetFontFile().find("Liberation"), std::string::npos);
    }
    font->Release();
  }
}

}  // namespace
}  // namespace guitest
