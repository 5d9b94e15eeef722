// The model components in the running graphics module: method and material
// binding, queue items and shadows, a model swapped after attachment, the
// skinned priest animating on screen, a model carried along a path, the
// bone animator's modes, the sky and the water and post set-ups.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "graphics/Animate.h"
#include "graphics/GraphicsCogs.h"
#include "graphics/PostProcessor.h"
#include "graphics/RenderMethod.h"
#include "graphics/RenderQueue.h"
#include "graphics/ZMModel.h"
#include "models/ModelTestSupport.h"
#include "models/RenderSupport.h"
#include "zaxel/XMLLoader.h"

namespace test {
namespace {

using d3dx9::D3DXMATRIX;

Vector3 Translation(const D3DXMATRIX& m) { return Vector3(m(3, 0), m(3, 1), m(3, 2)); }

class ModelRenderTest : public RenderTest {
 protected:
  void TearDown() override {
    if (host) host->core->GetCogControl().DestroyAll();
    RenderTest::TearDown();
  }

  std::string WriteModel(const std::string& name, const zmf::Mesh& mesh) {
    std::string path = ::testing::TempDir() + name + "_" + std::to_string(getpid()) + ".zmf";
    std::vector<uint8_t> bytes = MeshBytes(mesh);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

  ModelCog* MakeModel(const std::string& file, std::vector<RenderMethods::FilePair> pairs,
                      bool castShadow = true, Vector3 position = {}) {
    auto* cog = static_cast<ModelCog*>(host->core->GetCogControl().CreateCog("ModelCog"));
    cog->Position = position;
    cog->mModel.ModelFileName = file;
    cog->mModel.GetMethods().FileData = std::move(pairs);
    cog->mModel.CastShadow = castShadow;
    cog->Setup(0);
    return cog;
  }

  // The items one model puts in the queue.
  std::vector<QueueItem> Enqueue(Model& model) {
    RenderQueue& queue = *graphics->GetRenderQueue();
    queue.BeginFrame();
    model.Enqueue(0.0f, 0, &queue);
    std::vector<QueueItem> items;
    for (QueueItem* item : queue.GetQueued()) items.push_back(*item);
    return items;
  }

  void LookAt(const Vector3& eye, const Vector3& at) {
    camera.LookAt(eye, at, Vector3(0, 1, 0));
    camera.Activate();
    graphics->mCullingCamera = &camera;
  }

  Camera camera;
};

TEST_F(ModelRenderTest, OnePairServesEverySubMeshAndSurplusPairsAreNotLoaded) {
  std::string three = WriteModel("three", BoxMesh(zmf::MeshType(3), 3));
  ModelCog* cog = MakeModel(three, {{"Spec", "Materials/Target.xml"}});
  RenderMethods& methods = cog->mModel.GetMethods();
  ASSERT_EQ(methods.Size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(methods.GetEntry(i).first, graphics->GetMethodLibrary().GetMethod("Spec"));
    EXPECT_EQ(methods.GetEntry(i).second, methods.GetEntry(0).second);
  }
  EXPECT_EQ(methods.GetEntry(0).second->Refcount, 4);  // the manager's and three entries'
  EXPECT_TRUE(methods.FileData.empty());

  ModelCog* single = MakeModel("Models/Target.ZMF",
                               {{"Spec", "Materials/Snake.xml"}, {"Lit", "Materials/Floor.xml"}});
  EXPECT_EQ(single->mModel.GetMethods().Size(), 1u);
  EXPECT_EQ(graphics->mMaterialManager.Find("Materials/Floor.xml"), nullptr);
  EXPECT_EQ(single->mInfo.VisibleRadius, single->mModel.GetAsset()->radius);

  FatalError error = ExpectFatal([&] { MakeModel("Models/Target.ZMF", {}); });
  EXPECT_EQ(error.message, "No Materials");
  error = ExpectFatal([&] { methods.SetMaterial(3, "Materials/Snake.xml"); });
  EXPECT_EQ(error.message, "Bad Index on Material");
  error = ExpectFatal([&] { methods.SetMethod(3, "Lit"); });
  EXPECT_EQ(error.message, "Bad Index on Shader");
}

TEST_F(ModelRenderTest, QueueItemsCarryShadowOnlyWhenModelAndMethodCastOne) {
  struct Case {
    const char* effect;
    bool castShadow;
    uint16_t shadow;
  };
  for (const Case& c : {Case{"Spec", true, 1}, Case{"Spec", false, 0}, Case{"Cube", true, 0}}) {
    ModelCog* cog =
        MakeModel("Models/Target.ZMF", {{c.effect, "Materials/Target.xml"}}, c.castShadow);
    std::vector<QueueItem> items = Enqueue(cog->mModel);
    ASSERT_EQ(items.size(), 1u) << c.effect;
    EXPECT_EQ(items[0].shadow, c.shadow) << c.effect << " " << c.castShadow;
    EXPECT_EQ(items[0].assetID, cog->mModel.GetAsset()->GetID());
    EXPECT_EQ(items[0].material, cog->mModel.GetMethods().GetEntry(0).second);
  }
  // An effect the library does not know: nothing queued, nothing drawn.
  ModelCog* unknown = MakeModel("Models/Target.ZMF", {{"NoSuchEffect", "Materials/Target.xml"}});
  EXPECT_TRUE(Enqueue(unknown->mModel).empty());
  LookAt(Vector3(0, 5, -20), Vector3(0, 0, 0));
  graphics->parts = false;
  RunFrames(2);
  graphics->parts = true;
  RunFrames(1);
}

TEST_F(ModelRenderTest, AnAttachedModelWritesAnEmptyMethodList) {
  ModelCog* cog = MakeModel("Models/Target.ZMF", {{"Spec", "Materials/Target.xml"}});
  XMLWriter writer;
  writer.Open(::testing::TempDir() + "attached_" + std::to_string(getpid()) + ".xml");
  writer.Write("model", cog->mModel);
  writer.Close();
  EXPECT_NE(writer.Text().find("name=\"FileData\" size=\"0\""), std::string::npos) << writer.Text();
}

// Every sub-mesh of a rigid model stands where its owner stands.
TEST_F(ModelRenderTest, EveryPaletteEntryOfARigidModelIsTheOwnersMatrix) {
  std::string two = WriteModel("two", BoxMesh(zmf::MeshType(3), 2));
  ModelCog* cog = MakeModel(two, {{"Spec", "Materials/Target.xml"}}, true, Vector3(3, 4, 5));
  Enqueue(cog->mModel);
  const auto& palette = cog->mModel.GetAnimation().GetPalette();
  ASSERT_EQ(palette.size(), 2u);
  for (const D3DXMATRIX& m : palette) EXPECT_EQ(Translation(m), Vector3(3, 4, 5));
}

// A model loaded after attachment gets a palette and methods of its own
// size, and the old model's node pose clip is not used once it is gone.
TEST_F(ModelRenderTest, LoadAfterAttachFitsThePlayerAndMethodsToTheNewModel) {
  ModelCog* cog = MakeModel("Models/Snake.ZMF", {{"Spec", "Materials/Snake.xml"}});
  EXPECT_EQ(cog->mModel.GetMethods().Size(), 9u);
  std::string three = WriteModel("three", BoxMesh(zmf::MeshType(3), 3));
  cog->mModel.Load(three);
  graphics->mModelManager.FreeUnused();  // the snake goes, with its clip
  EXPECT_EQ(cog->mModel.GetAnimation().GetPalette().size(), 3u);
  EXPECT_EQ(cog->mModel.GetMethods().Size(), 3u);
  EXPECT_EQ(cog->mModel.GetAnimation().GetCurrentClip(), nullptr);
  Enqueue(cog->mModel);
  cog->mModel.Load("Models/QueenDef.ZMF");
  EXPECT_EQ(cog->mModel.GetAnimation().GetPalette().size(), 4u);
  EXPECT_EQ(cog->mModel.GetAnimation().GetCurrentClip(), cog->mModel.GetAsset()->GetNodeClip());
  EXPECT_EQ(Enqueue(cog->mModel).size(), 4u);
  EXPECT_EQ(cog->mInfo.VisibleRadius, cog->mModel.GetAsset()->radius);
}

// ---- the skinned priest ----

int DifferentPixels(const Picture& a, const Picture& b) {
  int count = 0;
  for (size_t i = 0; i + 2 < a.pixels.size(); i += 3) {
    int d = std::abs(a.pixels[i] - b.pixels[i]) + std::abs(a.pixels[i + 1] - b.pixels[i + 1]) +
            std::abs(a.pixels[i + 2] - b.pixels[i + 2]);
    if (d > 30) ++count;
  }
  return count;
}

TEST_F(ModelRenderTest, TheSkinnedPriestMovesOnScreenAndStaysOutOfTheQueue) {
  Cog* priest = host->core->GetCogControl().LoadCog("SkinCog", "Priest.xml");
  Vector3 at = priest->GetPositional()->Position;
  Cog* light = host->core->GetCogControl().CreateCog("LightCog");
  light->GetPositional()->Position = at + Vector3(10, 20, -20);
  light->Setup(0);
  LookAt(at + Vector3(0, 5, -16), at + Vector3(0, 4, 0));
  auto* skin = static_cast<SkinCog*>(priest);
  EXPECT_EQ(skin->mModel.GetBoneCount(), 6u);
  RunFrames(2);
  EXPECT_TRUE(graphics->GetRenderQueue()->GetQueued().empty());
  graphics->parts = false;  // the direct path draws skinned models
  RunFrames(1);
  Picture first = BackBuffer();
  float time = skin->mModel.GetAnimation().time;
  RunFrames(10);  // half a second on the fixed clock
  Picture later = BackBuffer();
  EXPECT_GT(std::fabs(skin->mModel.GetAnimation().time - time), 0.1f);
  int cx = 0, cy = 0;
  ToScreen(camera, at + Vector3(0, 3, 0), first.width, first.height, &cx, &cy);
  Rgb robe = first.At(cx, cy);
  EXPECT_LT(robe.Sum(), 3 * 250) << "the robe is drawn";
  EXPECT_GT(robe.r, robe.b);
  EXPECT_GT(DifferentPixels(first, later), 200);
}

// ---- a model on a path ----

TEST_F(ModelRenderTest, AModelOnAPathIsWhereTheCurveSaysAfterFixedSteps) {
  std::string line = ::testing::TempDir() + "line_" + std::to_string(getpid()) + ".xml";
  std::ofstream(line) << "<?xml version=\"1.0\"?><Stream><list name=\"Points\" size=\"2\" "
                         "type=\"vector\"><vector><real>0</real><real>0</real><real>0</real>"
                         "</vector><vector><real>100</real><real>0</real><real>0</real>"
                         "</vector></list></Stream>";
  auto* cog = static_cast<ModelCog*>(host->core->GetCogControl().CreateCog("ModelCog"));
  cog->mModel.ModelFileName = "Models/Target.ZMF";
  cog->mModel.GetMethods().FileData = {{"Spec", "Materials/Target.xml"}};
  cog->mPath.PathFile = line;
  cog->mPath.MaxVelocity = 10.0f;
  cog->mPath.FacingDir = Vector3(0, 0, 1);
  cog->Setup(0);
  RunFrames(3);
  EXPECT_EQ(cog->Position, Vector3());  // stopped after set-up
  cog->mPath.SetMoving(true);
  double elapsed = 0.0;
  for (int i = 0; i < 60; ++i) {
    RunFrames(1);
    elapsed += host->core->GetFrameTimer().GetFrameTime();
  }
  // The run takes 100 / 10 seconds; the eased distance at that fraction.
  const float pi = 3.14159265f, a = 0.2f, b = 0.8f;
  const float d = 2 * a / pi + (b - a) + 2 * (1 - b) / pi;
  float t = float(elapsed) / 10.0f;
  ASSERT_GT(t, a);
  ASSERT_LT(t, b);
  float s = (2 * a / pi + t - a) / d;
  // A straight line meets the length tolerance at once, so its arc table
  // holds only its ends: the curve parameter is the distance fraction, on
  // the Bezier segment whose inner points both sit at the middle.
  float u = s;
  float x = 150 * u - 150 * u * u + 100 * u * u * u;
  EXPECT_NEAR(cog->Position.x, x, 0.05f);
  EXPECT_NEAR(cog->Position.y, 0.0f, 1e-4f);
  Quaternion facing = Quaternion::RotationBetween(Vector3(1, 0, 0), Vector3(0, 0, 1));
  EXPECT_NEAR(cog->Orientation.w, facing.w, 1e-4f);
  EXPECT_NEAR(cog->Orientation.y, facing.y, 1e-4f);
  EXPECT_EQ(cog->mPath.GetVelocityFactor(), 1.0f);
}

// ---- the bone animator through the frame ----

TEST_F(ModelRenderTest, TheAnimatorsModesMoveTheBonesTheyName) {
  LookAt(Vector3(0, 10, -30), Vector3(0, 0, 0));
  ModelCog* orbiting = MakeModel("Models/QueenDef.ZMF", {{"Spec", "Materials/QueenDef.xml"}});
  ModelCog* spinning = MakeModel("Models/QueenInt.ZMF", {{"Spec", "Materials/QueenInt.xml"}});
  for (auto [cog, mode] :
       {std::pair{orbiting, Animate::kOrbit}, std::pair{spinning, Animate::kSpin}}) {
    Animate* animate = Animate::Create("Animate");
    animate->Init(cog);
    animate->SetMode(mode);
    cog->mInfo.AddRenderable(animate);
  }
  RunFrames(2);
  const auto& orbit = orbiting->mModel.GetAnimation().GetPalette();
  Vector3 before = Translation(orbit[1]);
  for (int part = 1; part <= 3; ++part) {
    EXPECT_NEAR((Translation(orbit[size_t(part)]) - Translation(orbit[0])).Length(), 4.0f, 1e-3f);
  }
  const auto& spin = spinning->mModel.GetAnimation().GetPalette();
  D3DXMATRIX ring = spin[1], still = spin[3];
  RunFrames(3);
  EXPECT_NE(Translation(orbit[1]), before);
  EXPECT_NE(std::memcmp(&ring, &spin[1], sizeof(ring)), 0);
  EXPECT_EQ(std::memcmp(&still, &spin[3], sizeof(still)), 0);  // the part it does not name
}

// ---- the sky, the water and the post processor ----

TEST_F(ModelRenderTest, TheSkyIsDrawnOnlyOnceACubeIsLoaded) {
  EnvironmentCube& sky = graphics->GetEnvironmentCube();
  ASSERT_NE(sky.GetTexture(), nullptr);  // the empty cube the methods receive
  d3d9::D3DSURFACE_DESC desc;
  sky.GetTexture()->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, EnvironmentCube::kEmptyCubeSize);
  LookAt(Vector3(0, 2, 0), Vector3(0, 3, 10));
  RunFrames(1);
  EXPECT_EQ(BackBuffer().At(512, 100).Sum(), 3 * 255);  // the clear colour
  d3d9::IDirect3DCubeTexture9* empty = sky.GetTexture();
  sky.Load("Textures/NoSuchSky.dds");
  EXPECT_TRUE(sky.IsLoaded());
  EXPECT_EQ(sky.GetTexture(), empty);
  sky.Load("Textures/uffizi_cross.dds");
  EXPECT_NE(sky.GetTexture(), empty);
  RunFrames(1);
  Rgb up = BackBuffer().At(512, 100);
  EXPECT_GT(up.b, up.r + 20) << "blue sky above the horizon";

  // A cube map cut short, and a folder in its place, keep the sky too.
  d3d9::IDirect3DCubeTexture9* loaded = sky.GetTexture();
  const std::string cut = ::testing::TempDir() + "cut_" + std::to_string(getpid()) + ".dds";
  std::filesystem::copy_file("Textures/uffizi_cross.dds", cut,
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
  const std::string folder = ::testing::TempDir() + "folder_" + std::to_string(getpid()) + ".dds";
  std::filesystem::create_directories(folder);
  sky.Load(cut);
  sky.Load(folder);
  EXPECT_EQ(sky.GetTexture(), loaded);
  // One line for each file that could not be read, naming it and the fault.
  std::vector<std::string> lines;
  for (const std::string& line : host->core->GetConsole().GetLines())
    if (line.ends_with("; the sky keeps its cube")) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Textures/NoSuchSky.dds: cannot be opened; the sky keeps its cube");
  EXPECT_TRUE(lines[1].starts_with(cut + ": truncated DDS data")) << lines[1];
  EXPECT_EQ(lines[2], folder + ": cannot be opened; the sky keeps its cube");
}

TEST_F(ModelRenderTest, WaterAndPostAreSetUpAndThePostPassShowsTheScene) {
  BumpWater& water = graphics->GetWater();
  EXPECT_NE(water.GetCosineTable(), nullptr);
  EXPECT_NE(water.GetNoiseTexture(), nullptr);
  EXPECT_NE(water.GetQuad(), nullptr);
  ASSERT_NE(water.GetEffect(), nullptr);
  for (int i = 0; i < 7; ++i) EXPECT_NE(water.GetHandle(i), nullptr) << i;
  EXPECT_EQ(water.GetSettings().RippleScale, 25.0f);

  PostProcessor& post = *graphics->GetPostProcessor();
  EXPECT_FALSE(post.IsEnabled());
  EXPECT_EQ(post.GetTechnique(), "BumpLens");
  ASSERT_NE(post.GetTarget(), nullptr);
  graphics->GetEnvironmentCube().Load("Textures/uffizi_cross.dds");
  LookAt(Vector3(0, 2, 0), Vector3(0, 3, 10));
  RunFrames(1);
  Rgb direct = BackBuffer().At(512, 100);
  // The post frame draws its scene into the pass's own target and does not
  // clear the back buffer: red there, which the sky cannot give, shows
  // whether the pass drew over it.
  graphics->GetDevice()->Clear(0, nullptr, d3d9::D3DCLEAR_TARGET,
                               d3d9::D3DCOLOR_ARGB(255, 255, 0, 0), 1.0f, 0);
  ASSERT_EQ(BackBuffer().At(512, 100).r, 255);
  post.SetEnabled(true);
  RunFrames(1);
  Rgb through = BackBuffer().At(512, 100);
  post.SetEnabled(false);
  EXPECT_GT(post.GetAccumulatedTime(), 0.0f);
  EXPECT_NEAR(through.b, direct.b, 40) << "the scene reappears through the post pass";
  EXPECT_GT(through.b, through.r + 20);
}

}  // namespace
}  // namespace test
