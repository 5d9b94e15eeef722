// The engine's own frame over a small scene: a lit box casting a stencil
// shadow on a plane, seen through the render queue and the shadow pass,
// checked on captured pixels; the queue's order and counts; picking; the
// display flags and the lost-device protocol.

#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "graphics/Camera.h"
#include "graphics/GraphicsHost.h"
#include "graphics/GuiSystem.h"
#include "graphics/RenderQueue.h"
#include "platform/win32/Win32.h"
#include "support/BackBuffer.h"
#include "support/SceneFixture.h"
#include "zaxel/CoreEngine.h"

namespace test {
namespace {

using namespace d3dx9;

const Vector3 kBoxA(0, 1, 0);
const Vector3 kBoxB(7, 1, 0);
const Vector3 kLight(5, 12, -14);
const Vector3 kEye(0, 25, -12);
const Vector3 kLookAt(0, 1, 0);
// On the plane: behind the box as the light sees it, in front of the box
// as nothing sees it.
const Vector3 kShadowed(-0.5f, 0, 3.0f);
const Vector3 kLit(-6, 0, -4);

struct Rgb {
  int r, g, b;
};

class FrameTest : public GraphicsHostTest {
 protected:
  void SetUp() override {
    mCaptureDir = ::testing::TempDir() + "capture_" + std::to_string(getpid());
    mCaptureFrame = win32::GetFrameNumber() + 3;
    setenv("ZAXEL_CAPTURE", mCaptureDir.c_str(), 1);
    setenv("ZAXEL_CAPTURE_FRAMES", std::to_string(mCaptureFrame).c_str(), 1);
    GraphicsHostTest::SetUp();
    unsetenv("ZAXEL_CAPTURE");
    unsetenv("ZAXEL_CAPTURE_FRAMES");
    BuildScene();
  }

  void TearDown() override {
    // The models give their materials back before the leak check.
    boxA.reset();
    boxB.reset();
    plane.reset();
    if (red) red->Release();
    if (green) green->Release();
    GraphicsHostTest::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(mCaptureDir, ignored);
  }

  void BuildScene() {
    std::string white = fixture::WriteWhiteTexture(::testing::TempDir());
    red = fixture::MakeMaterial("Fixture/Red", {0.8f, 0.1f, 0.1f, 1}, {0.2f, 0.02f, 0.02f, 1}, white);
    green = fixture::MakeMaterial("Fixture/Green", {0.1f, 0.9f, 0.1f, 1}, {0.05f, 0.25f, 0.05f, 1},
                                  white);
    MethodLibrary& methods = graphics->GetMethodLibrary();
    IDirect3DDevice9* device = graphics->GetDevice();
    auto box = std::make_shared<fixture::Geometry>(device, fixture::MakeBox(1.0f));
    auto ground = std::make_shared<fixture::Geometry>(device, fixture::MakePlane(15.0f));
    boxA = std::make_unique<fixture::Model>(box, 1, methods.GetMethod("Spec"), red, true);
    boxB = std::make_unique<fixture::Model>(box, 1, methods.GetMethod("Spec"), red, true);
    plane = std::make_unique<fixture::Model>(ground, 2, methods.GetMethod("Lit"), green, false);
    // Registered A, plane, B: the queue must still draw both boxes first.
    boxACog = Attach(kBoxA, boxA.get());
    Attach(Vector3(0, 0, 0), plane.get());
    Attach(kBoxB, boxB.get());
    fixture::CreateAt("FixtureLight", kLight);

    camera.LookAt(kEye, kLookAt, Vector3(0, 1, 0));
    camera.Activate();
    graphics->mCullingCamera = &camera;
  }

  Cog* Attach(const Vector3& position, fixture::Model* model) {
    Cog* cog = fixture::CreateAt("FixtureModel", position);
    model->SetOwner(cog->GetPositional());
    static_cast<fixture::ModelCog*>(cog)->mInfo.SetModel(model);
    return cog;
  }

  // Frames through the message pump, so the capture sees their numbers.
  void RunFrames(int count) {
    for (int i = 0; i < count; ++i) {
      win32::PumpMessage();
      host->RunFrames(1);
    }
  }

  // The captured frame, RGB, top row first.
  std::vector<uint8_t> LoadCapture(int* width, int* height) {
    std::string file = mCaptureDir + "/frame_" + std::to_string(mCaptureFrame) + ".png";
    int channels = 0;
    stbi_uc* data = stbi_load(file.c_str(), width, height, &channels, 3);
    EXPECT_NE(data, nullptr) << file;
    if (!data) return {};
    std::vector<uint8_t> pixels(data, data + size_t(*width) * size_t(*height) * 3);
    stbi_image_free(data);
    return pixels;
  }

  // The pixel a world point lands on.
  void ToScreen(const Vector3& point, int* x, int* y) {
    camera.Update();
    D3DXMATRIX all = camera.mView * camera.mProjection;
    D3DXVECTOR3 p(point.x, point.y, point.z), projected;
    D3DXVec3TransformCoord(&projected, &p, &all);
    *x = int((projected.x + 1.0f) / 2.0f * float(graphics->GetScreenWidth()));
    *y = int((1.0f - projected.y) / 2.0f * float(graphics->GetScreenHeight()));
  }

  Rgb PixelOf(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
  }

  // The back buffer after a frame (the frame leaves it in place).
  Rgb BackBufferAt(const Vector3& point) {
    int x = 0, y = 0;
    ToScreen(point, &x, &y);
    uint32_t width = 0;
    const std::vector<uint32_t> pixels = test::ReadBackBuffer(graphics->GetDevice(), &width);
    const uint32_t word = pixels[size_t(y) * width + size_t(x)];
    return {uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
  }

  std::string mCaptureDir;
  uint64_t mCaptureFrame = 0;
  Camera camera;
  Material* red = nullptr;
  Material* green = nullptr;
  std::unique_ptr<fixture::Model> boxA, boxB, plane;
  Cog* boxACog = nullptr;
};

TEST_F(FrameTest, CapturedFrameShowsTheBoxItsShadowAndTheClearColour) {
  RunFrames(3);
  int width = 0, height = 0;
  std::vector<uint8_t> pixels = LoadCapture(&width, &height);
  ASSERT_EQ(width, 1024);
  ASSERT_EQ(height, 768);

  Rgb centre = PixelOf(pixels, width, width / 2, height / 2);
  EXPECT_GT(centre.r, 120);
  EXPECT_LT(centre.g, 60);
  EXPECT_LT(centre.b, 60);

  int sx = 0, sy = 0, lx = 0, ly = 0;
  ToScreen(kShadowed, &sx, &sy);
  ToScreen(kLit, &lx, &ly);
  Rgb shadowed = PixelOf(pixels, width, sx, sy);
  Rgb lit = PixelOf(pixels, width, lx, ly);
  EXPECT_GT(lit.g, 150);
  EXPECT_LT(lit.r, 80);
  EXPECT_GT(shadowed.g, 30);  // still the plane, darkened
  EXPECT_LT(shadowed.g, lit.g * 65 / 100);
  EXPECT_LT(shadowed.r, 40);

  for (auto [x, y] : {std::pair{4, 4}, std::pair{width / 2, 4}, std::pair{width - 5, 4}}) {
    Rgb sky = PixelOf(pixels, width, x, y);
    EXPECT_EQ(sky.r, 255);
    EXPECT_EQ(sky.g, 255);
    EXPECT_EQ(sky.b, 255);
  }
}

TEST_F(FrameTest, QueueDrawsByMethodWithOneBeginAndMaterialPerRun) {
  RunFrames(1);
  const RenderQueue& queue = *graphics->GetRenderQueue();
  const RenderQueue::Stats& stats = queue.GetStats();
  EXPECT_EQ(stats.methodBegins, 2u);  // Spec for the boxes, Lit for the plane
  // Once per begin; the plane changes method and material at once, so its
  // material is set before and after the new Begin.
  EXPECT_EQ(stats.materialSets, 3u);
  EXPECT_EQ(stats.drawn, 3u);
  EXPECT_EQ(stats.shadowBegins, 1u);
  EXPECT_EQ(stats.shadowsDrawn, 2u);  // the plane casts none
  ASSERT_EQ(queue.GetQueued().size(), 3u);
  EXPECT_EQ(queue.GetQueued()[2]->renderable, plane.get());
  EXPECT_EQ(boxA->drawQueuedCalls, 1);
  EXPECT_EQ(boxB->drawQueuedCalls, 1);
  EXPECT_EQ(boxA->shadowCalls, 1);
  EXPECT_EQ(plane->shadowCalls, 0);

  D3DXVECTOR4 light;
  ASSERT_EQ(graphics->GetMethodLibrary().GetMethod("Spec")->GetEffect()->GetVector("LightPos", &light),
            D3D_OK);
  EXPECT_FLOAT_EQ(light.x, kLight.x);
  EXPECT_FLOAT_EQ(light.z, kLight.z);
  EXPECT_FLOAT_EQ(light.w, 1.0f);
}

TEST_F(FrameTest, PickRayRunsFromTheEyeThroughTheCursor) {
  RunFrames(1);
  GuiSystem& gui = *graphics->GetGuiSystem();
  gui.SetMousePosition({true, 512.0f, 384.0f});
  PickRay ray;
  graphics->GetPickRay(ray, -1, -1);
  EXPECT_NEAR(ray.origin.x, kEye.x, 1e-3f);
  EXPECT_NEAR(ray.origin.y, kEye.y, 1e-3f);
  EXPECT_NEAR(ray.origin.z, kEye.z, 1e-3f);
  Vector3 expected = (kLookAt - kEye).GetNormalized();
  Vector3 direction = ray.direction.GetNormalized();
  EXPECT_NEAR(direction.x, expected.x, 1e-3f);
  EXPECT_NEAR(direction.y, expected.y, 1e-3f);
  EXPECT_NEAR(direction.z, expected.z, 1e-3f);

  // The centre meets box A and the plane's sphere: the first registered wins.
  EXPECT_EQ(graphics->PickObject("Select", 0), boxACog);
  gui.SetMousePosition({true, 2.0f, 2.0f});
  EXPECT_EQ(graphics->PickObject("Select", 0), nullptr);
}

TEST_F(FrameTest, DisplayFlagsChooseThePasses) {
  graphics->wire = true;
  RunFrames(1);
  // Wireframe after the solid darkening: the box's face is not filled.
  Rgb wired = BackBufferAt(Vector3(0.5f, 2, 0));
  EXPECT_FALSE(wired.r > 120 && wired.g < 60);
  uint32_t fill = 0;
  graphics->GetDevice()->GetRenderState(D3DRS_FILLMODE, &fill);
  EXPECT_EQ(fill, uint32_t(D3DFILL_SOLID));  // the overlay draws solid
  graphics->wire = false;

  graphics->shadow = false;
  RunFrames(1);
  EXPECT_EQ(graphics->GetRenderQueue()->GetStats().shadowBegins, 0u);
  Rgb unshadowed = BackBufferAt(kShadowed);
  EXPECT_GT(unshadowed.g, 150);

  // Without parts the models draw themselves, in visibility order.
  graphics->shadow = true;
  graphics->parts = false;
  int queued = boxA->drawQueuedCalls;
  RunFrames(1);
  EXPECT_EQ(boxA->drawQueuedCalls, queued);
  EXPECT_GT(BackBufferAt(Vector3(0, 2, 0)).r, 120);
  EXPECT_LT(BackBufferAt(kShadowed).g, 100);  // DrawShadowDirect and the darkening

  graphics->objs = false;
  RunFrames(1);
  EXPECT_TRUE(graphics->GetRenderQueue()->GetQueued().empty());
  Rgb cleared = BackBufferAt(Vector3(0, 2, 0));  // nothing drawn: the clear colour
  EXPECT_EQ(cleared.r, 255);
  EXPECT_EQ(cleared.g, 255);
  EXPECT_EQ(cleared.b, 255);
}

TEST_F(FrameTest, LostDeviceDrawsNothingUntilResetAndLeavesTheClockPaused) {
  RunFrames(1);
  graphics->GetDevice()->SimulateDeviceLoss();
  RunFrames(1);
  EXPECT_TRUE(graphics->IsDeviceLost());
  EXPECT_TRUE(host->core->GetFrameTimer().IsPaused());
  int drawn = boxA->drawQueuedCalls;
  RunFrames(1);  // waits, then resets
  EXPECT_FALSE(graphics->IsDeviceLost());
  EXPECT_EQ(boxA->drawQueuedCalls, drawn);
  EXPECT_TRUE(host->core->GetFrameTimer().IsPaused());
  RunFrames(1);
  EXPECT_EQ(boxA->drawQueuedCalls, drawn + 1);
  EXPECT_GT(BackBufferAt(Vector3(0, 2, 0)).r, 120);
}

}  // namespace
}  // namespace test
