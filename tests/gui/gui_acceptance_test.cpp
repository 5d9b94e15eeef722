// The whole GUI path in one run: the engine with the real platform layer
// and the real graphics and IO modules, started from a test genesis stream
// that loads a test layout (a window with a button, two labels, an icon
// cell, a progress bar, an image and a check box) and a particle emitter;
// a box mesh of the scene fixture in view. An input script hovers over the
// button, presses it and leaves it, then rests the mouse on the mesh; one
// frame is captured after the fade from black. The checks below read the
// capture, the named functions the probe cog received, the pick under the
// mouse and the files the GUI wrote.

#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "graphics/Camera.h"
#include "gui/GuiTestSupport.h"
#include "io/IOZaxel.h"
#include "platform/win32/Win32.h"
#include "support/SceneFixture.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/Platform.h"

namespace guitest {
namespace {

using namespace d3dx9;

const Vector3 kEye(0, 30, -60);
const Vector3 kMesh(12, 0, 0);
const Vector3 kSprites(0, 0, -25);
// Frames after the start: the fade ends after 101.
constexpr int kCaptureFrame = 112;
constexpr int kFrames = 130;
constexpr uint32_t kFrameSleepMs = 2;

struct RunResult {
  std::string folder;
  std::string capture;
  std::vector<std::string> calls;
  Rect window, press, labelA, labelB, cell, progress;
  int meshX = 0, meshY = 0, spritesX = 0, spritesY = 0;
  uint32_t meshID = 0, pickedUnderMouse = 0;
  bool pickedElsewhere = true;
  std::string savedLayout;
};

RunResult* gRun = nullptr;

void ToScreen(Camera& camera, const Vector3& point, int* x, int* y) {
  camera.Update();
  D3DXMATRIX all = camera.mView * camera.mProjection;
  D3DXVECTOR3 p(point.x, point.y, point.z), projected;
  D3DXVec3TransformCoord(&projected, &p, &all);
  *x = int((projected.x + 1.0f) / 2.0f * 1024.0f);
  *y = int((1.0f - projected.y) / 2.0f * 768.0f);
}

std::string Fixture(const std::string& name) {
  const char* dir = std::getenv("QV_FIXTURES");
  return std::string(dir ? dir : "tests/fixtures") + "/gui/" + name;
}

const char kGenesis[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Stream>"
    "<cog CogID=\"GuiProbe\"><string name=\"ScreenFile\">GUI/ProbeScreen.xml</string></cog>"
    "<cog CogID=\"ParticleProbe\"><positional>"
    "<vector name=\"Position\"><real>0</real><real>0</real><real>-25</real></vector>"
    "<vector name=\"Velocity\"><real>0</real><real>0</real><real>0</real></vector>"
    "<quat name=\"Orientation\"><real>0</real><real>0</real><real>0</real><real>1</real></quat>"
    "</positional><comp name=\"particles\" CompID=\"3\" Version=\"0\">"
    "<list name=\"ParticlesSystemFiles\" size=\"1\" "
    "type=\"string\"><string>Sprites.xml</string></list>"
    "</comp></cog></Stream>";

std::string Script(uint64_t base, int meshX, int meshY) {
  std::ostringstream s;
  auto at = [&](int frame) -> std::ostream& { return s << base + uint64_t(frame) << " "; };
  // The GUI sees a move with the position of the frame before, so each
  // jump is followed by small moves.
  auto jump = [&](int frame, int x, int y) {
    at(frame) << "moveto " << x << " " << y << "\n";
    for (int i = 1; i <= 3; ++i) at(frame + i) << "move 0 0\n";
  };
  jump(1, 1000, 20);
  jump(kCaptureFrame + 1, 160, 85);  // the button's middle
  at(kCaptureFrame + 6) << "button down left\n";
  at(kCaptureFrame + 9) << "button up left\n";
  jump(kCaptureFrame + 11, 700, 60);  // off every widget
  at(kCaptureFrame + 16) << "moveto " << meshX << " " << meshY << "\n";
  return s.str();
}

class GuiAcceptance : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    gRun = new RunResult();
    RunResult& run = *gRun;
    run.folder = MakeGameFolder("acceptance", 1024, 768);
    std::filesystem::copy_file(Fixture("ProbeScreen.xml"), run.folder + "/GUI/ProbeScreen.xml");
    std::filesystem::copy_file(Fixture("Sprites.xml"), run.folder + "/Sprites.xml");
    WriteText(run.folder + "/Config/genesis.xml", kGenesis);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(run.folder.c_str()), 0);

    Camera camera;
    camera.LookAt(kEye, Vector3(0, 0, 0), Vector3(0, 1, 0));
    ToScreen(camera, kMesh, &run.meshX, &run.meshY);
    ToScreen(camera, kSprites, &run.spritesX, &run.spritesY);
    uint64_t base = win32::GetFrameNumber();
    WriteText("input.script", Script(base, run.meshX, run.meshY));
    run.capture = run.folder + "/capture/frame_" + std::to_string(base + kCaptureFrame) + ".png";
    setenv("ZAXEL_INPUT_SCRIPT", "input.script", 1);
    setenv("ZAXEL_CAPTURE", (run.folder + "/capture").c_str(), 1);
    setenv("ZAXEL_CAPTURE_FRAMES", std::to_string(base + kCaptureFrame).c_str(), 1);

    test::ThrowingAsserts asserts;
    Platform* platform = CreatePlatform();
    ModuleFactories factories = test::StubModules();
    factories.graphics = &CreateGraphicsZaxel;
    factories.io = &CreateIOZaxel;
    auto core = std::make_unique<CoreEngine>(platform, &factories);
    core->StartCore();
    GuiProbe::Calls().clear();
    core->GetStreamLoader().Load("Config/genesis.xml");
    GraphicsZaxel* graphics = GraphicsZaxel::Instance();

    std::string white = fixture::WriteWhiteTexture(run.folder);
    Material* green =
        fixture::MakeMaterial("Fixture/Green", {0.1f, 0.8f, 0.1f, 1}, {0.1f, 0.4f, 0.1f, 1}, white);
    {
      auto box = std::make_shared<fixture::Geometry>(graphics->GetDevice(), fixture::MakeBox(2.0f));
      fixture::Model mesh(box, 1, graphics->GetMethodLibrary().GetMethod("Lit"), green, false);
      Cog* meshCog = fixture::CreateAt("FixtureModel", kMesh);
      mesh.SetOwner(meshCog->GetPositional());
      static_cast<fixture::ModelCog*>(meshCog)->mInfo.SetModel(&mesh);
      run.meshID = meshCog->GetID();
      fixture::CreateAt("FixtureLight", Vector3(10, 40, -30));
      camera.Activate();
      graphics->mCullingCamera = &camera;

      platform->ShowMainWindow();
      for (int frame = 0; frame < kFrames && core->IsRunning(); ++frame) {
        if (!platform->PumpMessages()) break;
        core->RunFrame();
        win32::Sleep(kFrameSleepMs);
      }

      GuiSystem& gui = *graphics->GetGuiSystem();
      Cog* picked = graphics->PickObject("", 0);
      run.pickedUnderMouse = picked ? picked->GetID() : 0;
      gui.SetMousePosition(Pixel{true, 1000.0f, 700.0f});
      run.pickedElsewhere = graphics->PickObject("", 0) != nullptr;
      run.calls = GuiProbe::Calls();
      for (WidgetComp* comp : gui.GetWidgetComps()) {
        auto* screen = dynamic_cast<ProbeScreen*>(comp->GetWidgets().front());
        if (!screen) continue;
        run.window = screen->GetRect();
        run.press = screen->Press.GetRect();
        run.labelA = screen->LabelA.GetRect();
        run.labelB = screen->LabelB.GetRect();
        run.cell = screen->Cell.GetRect();
        run.progress = screen->Progress.GetRect();
        comp->SaveLayouts();
      }
      run.savedLayout = ReadText("GUI/ProbeScreen.xml");
      graphics->mCullingCamera = nullptr;
      graphics->SetActiveCamera(nullptr);
      core->GetCogControl().DestroyAll();
    }
    green->Release();
    core.reset();
    DestroyPlatform();
    unsetenv("ZAXEL_CAPTURE");
    unsetenv("ZAXEL_CAPTURE_FRAMES");
    ASSERT_EQ(chdir(previous), 0);
  }

  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(gRun->folder, ignored);
    delete gRun;
    gRun = nullptr;
  }

 protected:
  void SetUp() override {
    ASSERT_NE(gRun, nullptr);
    if (mPixels.empty()) Load();
  }

  void Load() {
    int channels = 0;
    stbi_uc* data = stbi_load(gRun->capture.c_str(), &mWidth, &mHeight, &channels, 3);
    ASSERT_NE(data, nullptr) << gRun->capture;
    mPixels.assign(data, data + size_t(mWidth) * size_t(mHeight) * 3);
    stbi_image_free(data);
  }
  const uint8_t* At(int x, int y) const {
    return &mPixels[(size_t(y) * size_t(mWidth) + size_t(x)) * 3];
  }
  // Pixel values laid out in relative units come back within a pixel.
  static void ExpectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.left, expected.left, 1);
    EXPECT_NEAR(actual.top, expected.top, 1);
    EXPECT_NEAR(actual.right, expected.right, 1);
    EXPECT_NEAR(actual.bottom, expected.bottom, 1);
  }
  static bool Inside(const Rect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  }
  // The labels' text colour (1, 0, 1) and its blends with the panel.
  bool TextColoured(int x, int y) const {
    const uint8_t* p = At(x, y);
    return p[0] > 150 && p[2] > 150 && p[1] < 100;
  }
  bool Blue(int x, int y) const {
    const uint8_t* p = At(x, y);
    return p[2] > 150 && p[0] < 100 && p[1] < 100;
  }

  int mWidth = 0, mHeight = 0;
  std::vector<uint8_t> mPixels;
};

TEST_F(GuiAcceptance, LabelTextLiesInsideEachLabelAndNowhereElse) {
  ASSERT_EQ(mWidth, 1024);
  ExpectNear(gRun->labelA, Rect{60, 130, 360, 170});
  ExpectNear(gRun->labelB, Rect{60, 180, 360, 220});
  int inA = 0, inB = 0, outside = 0;
  std::vector<bool> maskA, maskB;
  for (int y = 0; y < mHeight; ++y) {
    for (int x = 0; x < mWidth; ++x) {
      if (!TextColoured(x, y)) continue;
      if (Inside(gRun->labelA, x, y)) {
        ++inA;
      } else if (Inside(gRun->labelB, x, y)) {
        ++inB;
      } else {
        ++outside;
      }
    }
  }
  EXPECT_GT(inA, 40);
  EXPECT_GT(inB, 40);
  EXPECT_EQ(outside, 0);
  // Two strings in labels of one size: the coverage differs pixel by pixel.
  int differ = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 300; ++x) {
      differ += TextColoured(gRun->labelA.left + x, gRun->labelA.top + y) !=
                TextColoured(gRun->labelB.left + x, gRun->labelB.top + y);
    }
  }
  EXPECT_GT(differ, 40);
}

TEST_F(GuiAcceptance, WindowButtonIconCellAndProgressBarAreDrawn) {
  ExpectNear(gRun->window, Rect{40, 40, 480, 400});
  ExpectNear(gRun->press, Rect{60, 60, 260, 110});
  // The panel darkens the white clear colour inside the window only.
  EXPECT_LT(At(440, 380)[0], 120);
  EXPECT_EQ(At(600, 60)[0], 255);
  // The button's background is the controls texture's blue panel.
  const uint8_t* button = At(100, 70);
  EXPECT_GT(button[2], button[0] + 40);
  // The icon cell shows its icon over the panel.
  const Rect& cell = gRun->cell;
  int green = 0;
  for (int y = cell.top; y < cell.bottom; ++y) {
    for (int x = cell.left; x < cell.right; ++x) green += At(x, y)[1] > At(x, y)[0] + 40;
  }
  EXPECT_GT(green, 100);  // its gather diamond
  // Half the bar is filled in its green, the rest is the grey track.
  const Rect& bar = gRun->progress;
  int middle = (bar.top + bar.bottom) / 2;
  const uint8_t* fill = At(bar.left + (bar.right - bar.left) / 4, middle);
  const uint8_t* track = At(bar.left + 3 * (bar.right - bar.left) / 4, middle);
  EXPECT_GT(fill[1], 150);
  EXPECT_LT(fill[0], 80);
  EXPECT_NEAR(track[0], track[1], 12);
}

TEST_F(GuiAcceptance, ButtonPressThroughTheInputScriptSendsItsCommandOnce) {
  EXPECT_EQ(std::count(gRun->calls.begin(), gRun->calls.end(), "Menu ProbePressed"), 1);
}

TEST_F(GuiAcceptance, HoverSendsEnterTrueThenFalseWithTheButtonsName) {
  std::vector<std::string> hover;
  for (const std::string& call : gRun->calls) {
    if (call.rfind("Enter ", 0) == 0 && call.find("PressMe") != std::string::npos)
      hover.push_back(call);
  }
  EXPECT_EQ(hover, (std::vector<std::string>{"Enter true PressMe", "Enter false PressMe"}));
}

TEST_F(GuiAcceptance, ParticleEmitterDrawsVisibleSprites) {
  int blue = 0, far = 0;
  for (int y = 0; y < mHeight; ++y) {
    for (int x = 0; x < mWidth; ++x) {
      // The GUI's own blues do not count.
      if (!Blue(x, y) || Inside(gRun->window, x, y)) continue;
      bool near = std::abs(x - gRun->spritesX) < 150 && std::abs(y - gRun->spritesY) < 150;
      (near ? blue : far) += 1;
    }
  }
  EXPECT_GT(blue, 100);
  EXPECT_EQ(far, 0);
}

TEST_F(GuiAcceptance, PickingUnderTheMouseReturnsTheMeshsCog) {
  EXPECT_FALSE(Inside(gRun->window, gRun->meshX, gRun->meshY));
  const uint8_t* mesh = At(gRun->meshX, gRun->meshY);
  EXPECT_GT(mesh[1], mesh[0] + 30);  // the green box is there
  EXPECT_EQ(gRun->pickedUnderMouse, gRun->meshID);
  EXPECT_FALSE(gRun->pickedElsewhere);
}

TEST_F(GuiAcceptance, FilesTheGuiWritesAreWellFormedAndSaveRelativeUnits) {
  std::string folder = gRun->folder;
  EXPECT_EQ(std::system(("xmllint --noout " + folder + "/GUI/Config.xml").c_str()), 0);
  EXPECT_EQ(std::system(("xmllint --noout " + folder + "/GUI/ProbeScreen.xml").c_str()), 0);
  EXPECT_EQ(gRun->savedLayout.find("<bool name=\"Pixel\">true</bool>"), std::string::npos);
  EXPECT_NE(gRun->savedLayout.find("<string name=\"Name\">PressMe</string>"), std::string::npos);
}

}  // namespace
}  // namespace guitest
