// The model viewer as the game starts it: a genesis stream in a folder of
// the test's own names the viewer's cogs; the captured frames show the sky,
// the floor, the snake reaching for the target and the snake's shadow.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "graphics/GraphicsCog.h"
#include "graphics/GraphicsCogs.h"
#include "graphics/ZMModel.h"
#include "models/RenderSupport.h"
#include "zaxel/Console.h"

namespace test {
namespace {

namespace fs = std::filesystem;

const Vector3 kLight(30, 60, -25);           // the viewer's light (Viewer.xml)
const Vector3 kStraightEnd(0, 1.2f, 20.8f);  // the snake's head before the reach

// The staged game, but a genesis stream that starts the viewer.
std::string ViewerFolder() {
  fs::path folder = fs::path(::testing::TempDir()) / ("viewer_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "Config");
  for (const fs::directory_entry& entry : fs::directory_iterator(GameDir())) {
    if (entry.path().filename() == "Config") continue;
    fs::create_symlink(fs::absolute(entry.path()), folder / entry.path().filename());
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(GameDir()) / "Config")) {
    if (entry.path().filename() == "genesis.xml") continue;
    fs::create_symlink(fs::absolute(entry.path()), folder / "Config" / entry.path().filename());
  }
  std::ofstream(folder / "Config" / "genesis.xml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream>\n  <arcfile>Viewer.xml</arcfile>\n"
         "</Stream>\n";
  return folder.string();
}

Vector3 Translation(const d3dx9::D3DXMATRIX& m) { return Vector3(m(3, 0), m(3, 1), m(3, 2)); }

class ViewerSceneTest : public RenderTest {
 protected:
  void SetUp() override {
    mCaptureDir = ::testing::TempDir() + "viewer_capture_" + std::to_string(getpid());
    mFirst = win32::GetFrameNumber() + 3;
    mSecond = mFirst + 1;
    setenv("ZAXEL_CAPTURE", mCaptureDir.c_str(), 1);
    setenv("ZAXEL_CAPTURE_FRAMES", (std::to_string(mFirst) + "," + std::to_string(mSecond)).c_str(),
           1);
    StartIn(ViewerFolder());
    unsetenv("ZAXEL_CAPTURE");
    unsetenv("ZAXEL_CAPTURE_FRAMES");
    host->core->GetStreamLoader().Load("Config/genesis.xml");
    for (const auto& [id, cog] : host->core->GetCogControl().GetCogs()) {
      if (auto* viewer = dynamic_cast<GraphicsCog*>(cog)) mViewer = viewer;
      auto* model = dynamic_cast<ModelCog*>(cog);
      if (!model || !model->mModel.GetAsset()) continue;
      const std::string& file = model->mModel.GetAsset()->fileName;
      if (file == "Models/Snake.ZMF") mSnake = model;
      if (file == "Models/Target.ZMF") mTarget = model;
    }
  }
  void TearDown() override {
    RenderTest::TearDown();
    std::error_code ignored;
    fs::remove_all(mCaptureDir, ignored);
  }

  Picture Capture(uint64_t frame) {
    return Picture::Load(mCaptureDir + "/frame_" + std::to_string(frame) + ".png");
  }
  Rgb PixelOf(const Picture& picture, const Vector3& point) {
    int x = 0, y = 0;
    RenderTest::ToScreen(mViewer->mCamera, point, picture.width, picture.height, &x, &y);
    return picture.At(x, y);
  }
  Vector3 SnakeNode(int node) {
    return Translation(mSnake->mModel.GetAnimation().GetPalette()[size_t(node)]);
  }

  std::string mCaptureDir;
  uint64_t mFirst = 0, mSecond = 0;
  GraphicsCog* mViewer = nullptr;
  ModelCog* mSnake = nullptr;
  ModelCog* mTarget = nullptr;
};

TEST_F(ViewerSceneTest, ShowsSkyFloorSnakeTargetAndTheSnakesShadow) {
  ASSERT_NE(mViewer, nullptr);
  ASSERT_NE(mSnake, nullptr);
  ASSERT_NE(mTarget, nullptr);
  EXPECT_EQ(graphics->GetActiveCamera(), &mViewer->mCamera);
  EXPECT_EQ(graphics->mCullingCamera, &mViewer->mCamera);
  EXPECT_TRUE(graphics->GetEnvironmentCube().IsLoaded());
  EXPECT_FALSE(mSnake->mModel.GetAnimation().playing);
  RunFrames(3);
  mViewer->CallFunction("Path");  // the key H: shadows off for the second capture
  EXPECT_FALSE(graphics->shadow);
  RunFrames(1);
  Picture shadowed = Capture(mFirst), plain = Capture(mSecond);
  ASSERT_EQ(shadowed.width, 1024);
  ASSERT_EQ(plain.width, 1024);

  Rgb sky = shadowed.At(512, 40);
  EXPECT_GT(sky.b, sky.r + 30) << "sky";
  Rgb floor = PixelOf(shadowed, Vector3(15, 0, 5));
  EXPECT_GT(floor.Sum(), 3 * 80) << "floor";
  EXPECT_LT(std::abs(floor.r - floor.b), 30) << "a grey floor";
  Rgb body = PixelOf(shadowed, SnakeNode(1));
  EXPECT_GT(body.g, body.r + 30) << "green snake";
  EXPECT_GT(body.g, body.b + 30);
  Rgb target = PixelOf(shadowed, mTarget->Position + Vector3(1.6f, 0, 0));  // the ring
  EXPECT_GT(target.r, target.g + 60) << "red target";

  // Where the light's ray through the raised head meets the floor.
  Vector3 head = SnakeNode(7);
  Vector3 onFloor = kLight + (head - kLight) * (kLight.y / (kLight.y - head.y));
  Rgb dark = PixelOf(shadowed, onFloor), lit = PixelOf(plain, onFloor);
  EXPECT_LT(std::abs(lit.r - lit.b), 30) << "floor without the shadow";
  EXPECT_LT(dark.Sum(), lit.Sum() * 3 / 4) << "the snake's shadow";
}

TEST_F(ViewerSceneTest, TheReachBringsTheHeadTowardTheTargetAndTheHelpIsShown) {
  ASSERT_NE(mSnake, nullptr);
  // The help waits in the screen texts for the next frame's overlay.
  const auto& texts = GetConsole().GetScreenTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back().rfind("Controls\nW - Toggles WireFrame\n", 0), 0u);
  RunFrames(1);
  EXPECT_TRUE(texts.empty());  // shown for that frame
  Vector3 target = mTarget->Position;
  float before = (kStraightEnd - target).Length();
  float after = (SnakeNode(8) - target).Length();
  EXPECT_LT(after, before / 4) << "from " << before << " to " << after;
}

}  // namespace
}  // namespace test
