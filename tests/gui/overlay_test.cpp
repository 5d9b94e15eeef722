// The text overlay: the console panel's slide, the statistics' percentages,
// where the lines, the typed line and its bar, the statistics and the screen
// texts are drawn, and the loading screen.

#include <cmath>

#include "graphics/GraphicsOverlay.h"
#include "graphics/GraphicsScene.h"
#include "gui/GuiTestSupport.h"
#include "zaxel/CoreEngine.h"

namespace guitest {
namespace {

using namespace d3d9;

TEST(ConsoleSlide, OpensAndClosesAt350PixelsASecond) {
  constexpr float kFrame = 1.0f / 60.0f;
  EXPECT_FLOAT_EQ(SlideConsole(-240.0f, false, false, kFrame), 0.0f);  // the first frame
  float offset = 0.0f;
  int frames = 0;
  while (offset < 240.0f) {
    offset = SlideConsole(offset, true, false, kFrame);
    ++frames;
  }
  EXPECT_EQ(frames, int(std::ceil(240.0f / (350.0f * kFrame))));  // 42, passing the end once
  EXPECT_GT(offset, 240.0f);
  EXPECT_FLOAT_EQ(SlideConsole(offset, true, false, kFrame), 240.0f);
  // While loading the panel stays down past its end.
  EXPECT_FLOAT_EQ(SlideConsole(768.0f, true, true, kFrame), 768.0f);
  // Closed again it slides up to 0, from wherever it was.
  offset = 768.0f;
  for (frames = 0; offset > 0.0f; ++frames) offset = SlideConsole(offset, false, false, kFrame);
  EXPECT_EQ(frames, int(std::ceil(768.0f / (350.0f * kFrame))));
  EXPECT_FLOAT_EQ(SlideConsole(offset, false, false, kFrame), 0.0f);
}

TEST(FrameStatistics, ModuleTimesAreWholePercentsOfTheFrame) {
  EXPECT_EQ(PercentOfFrame(0.005f, 0.02f), 25.0);
  EXPECT_EQ(PercentOfFrame(0.0199f, 0.02f), 99.0);
  EXPECT_EQ(PercentOfFrame(0.0f, 0.02f), 0.0);
}

class OverlayTest : public GuiHostTest {
 protected:
  void SetUp() override {
    GuiHostTest::SetUp();
    FinishFade();
    console = &host->core->GetConsole();
  }
  std::vector<uint32_t> DrawOverlay() {
    graphics->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    graphics->DrawOverlay();
    return ReadBackBuffer();
  }
  // Lit text pixels in the box.
  int Bright(const std::vector<uint32_t>& pixels, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        uint32_t p = pixels[size_t(y) * size_t(screenWidth) + size_t(x)];
        count += ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) > 180 && (p & 0xFF) > 180;
      }
    }
    return count;
  }
  Console* console = nullptr;
};

TEST_F(OverlayTest, OpenConsoleShowsTheLastLinesAndTheTypedLineOnItsBar) {
  for (int i = 1; i <= 20; ++i) console->AddLine("Line " + std::to_string(i));
  console->mInputActive = true;
  console->mInputLine = "typed";
  graphics->console = true;
  graphics->GetScene()->mConsoleOffset = 240.0f;
  std::vector<uint32_t> pixels = DrawOverlay();
  EXPECT_GT(Bright(pixels, 10, 0, 100, 12), 10);     // the first line at the top
  EXPECT_GT(Bright(pixels, 10, 228, 100, 240), 10);  // the 20th at offset - 12
  EXPECT_GT(Bright(pixels, 10, 240, 100, 256), 10);  // the typed line at the offset
  EXPECT_EQ(Bright(pixels, 10, 258, 100, 300), 0);
  // The bar: the controls texture's input-bar texels across the screen.
  uint32_t bar = pixels[248 * 800 + 700] & 0xFFFFFF;
  EXPECT_EQ(bar, 0x284078u);
  uint32_t panel = pixels[120 * 800 + 700] & 0xFFFFFF;  // the console background
  EXPECT_LT(panel & 0xFF, 80u);
  EXPECT_GT(panel & 0xFF, 20u);
  EXPECT_EQ(pixels[400 * 800 + 700] & 0xFFFFFF, 0u);  // below the panel
}

TEST_F(OverlayTest, StatisticsAndScreenTextsShowForTheFrame) {
  graphics->fps = false;
  console->ClearScreenTexts();
  std::vector<uint32_t> plain = DrawOverlay();
  EXPECT_EQ(Bright(plain, 400, 0, 600, 120), 0);
  graphics->fps = true;
  console->AddScreenText("Status");
  std::vector<uint32_t> pixels = DrawOverlay();
  EXPECT_GT(Bright(pixels, 400, 0, 600, 12), 20);
  EXPECT_GT(Bright(pixels, 400, 100, 600, 112), 20);  // the sixth line
  EXPECT_GT(Bright(pixels, 600, 0, 700, 20), 20);
  EXPECT_TRUE(console->GetScreenTexts().empty());
  graphics->fps = false;
  EXPECT_EQ(Bright(DrawOverlay(), 600, 0, 700, 20), 0);
}

TEST_F(OverlayTest, LoadingScreenCoversTheScreenUntilItIsHidden) {
  graphics->ShowLoadingScreen();
  EXPECT_TRUE(graphics->loading);
  EXPECT_TRUE(graphics->console);
  EXPECT_FLOAT_EQ(graphics->GetScene()->mConsoleOffset, 600.0f);
  std::vector<uint32_t> pixels = ReadBackBuffer();
  uint32_t middle = pixels[500 * 800 + 700] & 0xFFFFFF;
  EXPECT_LT(middle & 0xFF, 80u);  // the console background, not the white clear
  graphics->HideLoadingScreen();
  EXPECT_FALSE(graphics->loading || graphics->console);
  std::vector<std::string> lines = console->GetLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("Loading Time: ", 0), 0u) << lines.back();
  EXPECT_EQ(lines.back().substr(lines.back().size() - 5), " secs");
}

}  // namespace
}  // namespace guitest
