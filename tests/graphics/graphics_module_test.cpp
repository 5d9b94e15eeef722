// The graphics module with its device: textures and materials through the
// managers, the method library, the render queue, lights and graphic infos
// in the scene, and start-up settings.

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/BasicGraphicInfo.h"
#include "graphics/Camera.h"
#include "graphics/GraphicsHost.h"
#include "graphics/GraphicsScene.h"
#include "graphics/RenderQueue.h"
#include "support/SceneFixture.h"
#include "zaxel/CoreEngine.h"

namespace test {
namespace {

using namespace d3dx9;

// The process id in the name keeps test processes running side by side apart. Within one process
// the same name gives the same folder, and a folder that exists already is kept with its contents.
std::string TempFolder(const std::string& name) {
  std::string folder = ::testing::TempDir() + name + "_" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  return folder;
}

// An existing file is replaced. The stream is a temporary, so the text is flushed and the file
// closed before the call returns, and the caller can hand the path to a loader at once.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string WritePng(const std::string& path, int width, int height) {
  // Four bytes a pixel, all 200, alpha included. The last argument of the write below is the row
  // stride in bytes, width * 4, as the rows are packed without padding.
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 200);
  stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4);
  return path;
}

// Counts lines, not occurrences: a line holding the text twice adds one. Callers search for text
// with a full path in it where they want exactly one line, so that output about other files does
// not count.
int ConsoleLinesWith(const std::string& text) {
  int count = 0;
  for (const std::string& line : CoreEngine::Instance()->GetConsole().GetLines()) {
    count += line.find(text) != std::string::npos ? 1 : 0;
  }
  return count;
}

// One method of the list, written to the XML as it stands. A passID of -1 asks for no pass slot,
// which leaves the method reachable by name alone.
struct Entry {
  std::string name, file;
  int passID;
  bool advanced;
  std::string specialFX;
};

// Writes the entries in the order given, which is the order GetInfos() is indexed by later. The
// size attribute comes from the vector, so it agrees with the number of elements. Nothing is
// escaped: names and paths must be free of XML markup characters.
std::string MethodsXml(const std::vector<Entry>& entries) {
  std::string xml = "<?xml version=\"1.0\"?><Stream><list name=\"Methods\" size=\"" +
                    std::to_string(entries.size()) + "\" type=\"serializable\">";
  for (const Entry& e : entries) {
    xml += "<serializable><string name=\"Name\">" + e.name + "</string><string name=\"FileName\">" +
           e.file + "</string><int name=\"PassID\">" + std::to_string(e.passID) +
           "</int><int name=\"Stages\">0</int><bool name=\"Advanced\">" +
           (e.advanced ? "true" : "false") + "</bool><string name=\"SpecialFX\">" + e.specialFX +
           "</string></serializable>";
  }
  return xml + "</list></Stream>";
}

// The techniques share the same two shaders and differ in name only, so a test can tell which one
// was chosen by asking the effect for its current technique. Technique0x2 is the variant an
// advanced method takes for index 0.
const char kFlatEffect[] = R"(
uniform mat4 World;
uniform mat4 WorldViewProjection;
uniform vec4 Diffuse;
vertex VS { void main() { gl_Position = mul(vec4(inPosition.xyz, 1.0), WorldViewProjection); } }
fragment PS { void main() { outColor = Diffuse; } }
technique Technique0 { pass { VertexShader = VS; PixelShader = PS; } }
technique Technique0x2 { pass { VertexShader = VS; PixelShader = PS; } }
technique Technique1 { pass { VertexShader = VS; PixelShader = PS; } }
)";

using ModuleTest = GraphicsHostTest;

TEST_F(ModuleTest, TexturesLoadOnceAndKeepTheImageSize) {
  std::string folder = TempFolder("textures");
  std::string file = WritePng(folder + "/wide.png", 256, 128);
  TextureRef first, second;
  first.Load(file);
  second.Load(file);
  ASSERT_TRUE(first.IsSet());
  EXPECT_EQ(first.GetTexture(), second.GetTexture());
  // Two loads but one console line: the second reference is served with the texture the first one
  // loaded.
  EXPECT_EQ(ConsoleLinesWith("Loading Texture " + file), 1);
  EXPECT_EQ(first.GetWidth(), 256u);
  EXPECT_EQ(first.GetHeight(), 128u);
  EXPECT_EQ(first.GetTexture()->MipLevels, 1u);
  // 4 * 128 * 128 is 65536 bytes, half of the 131072 that 256 x 128 pixels would need at four
  // bytes each. The reference goes on reporting the size of the image file, so its width and
  // height must not be used to work out the memory taken.
  EXPECT_EQ(first.GetTexture()->GetByteSize(), 4u * 128 * 128);
  // One count for each of the two references and one more held besides them. The assignment to a
  // third reference below raises it to 4.
  EXPECT_EQ(first.GetTexture()->Refcount, 3);

  // Assignment takes the texture and keeps the target's own name.
  TextureRef third;
  // Sets the name without loading anything, so the assignment has a name of the target's own to
  // preserve.
  third.SetFileName("mine.png");
  third = first;
  EXPECT_EQ(third.GetTexture(), first.GetTexture());
  EXPECT_EQ(third.GetFileName(), "mine.png");
  EXPECT_EQ(first.GetTexture()->Refcount, 4);
  third.Release();
  EXPECT_EQ(third.GetFileName(), "mine.png");
  // The third reference has given up its share by now; the first must still hold a texture that
  // can be bound to stage 0.
  EXPECT_EQ(first.Apply(0, graphics->GetDevice()), D3D_OK);
}

TEST_F(ModuleTest, MissingOrCorruptTexturesAreFatalWithTheirName) {
  std::string folder = TempFolder("badtextures");
  std::string corrupt = folder + "/corrupt.png";
  // The text opens with the genuine eight-byte PNG signature, so the file passes for a PNG by its
  // first bytes and fails only when its contents are decoded.
  WriteText(corrupt, "\x89PNG\r\n\x1a\nnot really");
  std::string directory = folder + "/folder.png";
  // A folder with an image's name: the path exists, so a mere test for existence would not catch
  // it.
  std::filesystem::create_directories(directory);
  // A bitmap whose rows stop half-way is no texture, not a half-black one.
  std::vector<uint8_t> rgb(64 * 64 * 3, 90);
  std::string cut = folder + "/cut.bmp";
  stbi_write_bmp(cut.c_str(), 64, 64, 3, rgb.data());
  // The file is a 54-byte header and 64 rows of 192 bytes, 12342 bytes in all. Half of that, 6171,
  // leaves the header whole and the pixels ending within the 32nd row, so the size it declares
  // still reads as 64 x 64.
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
  const std::pair<std::string, const char*> cases[] = {{"Textures/none.png", "does not exist"},
                                                       {corrupt, "corrupt or unsupported image"},
                                                       {directory, "is a folder"},
                                                       {cut, "truncated BMP"}};
  for (const auto& [file, reason] : cases) {
    TextureRef reference;
    // The load has to stop in a fatal error, which ExpectFatal hands back for inspection. That
    // error names only the file; the reason is a separate console line, checked last.
    FatalError error = ExpectFatal([&] { reference.Load(file); });
    EXPECT_EQ(error.expression, "!FAILED( HR )");
    EXPECT_EQ(error.message, "Failed to Load Texture " + file);
    EXPECT_EQ(ConsoleLinesWith(file + ": " + reason), 1) << "the reason is on the console";
  }
}

TEST_F(ModuleTest, MaterialReadsItsFileAndSharesItsTextures) {
  std::string folder = TempFolder("materials");
  std::string texture = WritePng(folder + "/skin.png", 8, 8);
  std::string file = folder + "/Red.xml";
  // Diffuse and Effect name the same file to show sharing inside one material, and the empty
  // Normal element must leave that texture unset instead of loading a file with no name.
  WriteText(file, "<?xml version=\"1.0\"?><Stream><material>"
                  "<texture name=\"Diffuse\">" + texture + "</texture>"
                  "<texture name=\"Normal\"></texture>"
                  "<texture name=\"Effect\">" + texture + "</texture>"
                  "<color name=\"AmbientColor\"><real name=\"Red\">0.5</real><real name=\"Green\">0</real>"
                  "<real name=\"Blue\">0</real><real name=\"Alpha\">1</real></color>"
                  "<color name=\"DiffuseColor\"><real name=\"Red\">1</real><real name=\"Green\">0</real>"
                  "<real name=\"Blue\">0</real><real name=\"Alpha\">1</real></color>"
                  "<color name=\"SpecularColor\"><real name=\"Red\">1</real><real name=\"Green\">1</real>"
                  "<real name=\"Blue\">1</real><real name=\"Alpha\">1</real></color>"
                  "<real name=\"Power\">12</real>"
                  "<vector name=\"Params\"><real name=\"x\">1</real><real name=\"y\">2</real>"
                  "<real name=\"z\">3</real></vector></material></Stream>");
  Material* a = graphics->mMaterialManager.Acquire(file);
  Material* b = graphics->mMaterialManager.Acquire(file);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a->mDiffuseTexture.IsSet());
  EXPECT_FALSE(a->mNormalTexture.IsSet());
  EXPECT_EQ(a->mDiffuseTexture.GetTexture(), a->mEffectTexture.GetTexture());
  EXPECT_EQ(a->mAmbient, Color(0.5f, 0, 0, 1));
  EXPECT_FLOAT_EQ(a->mPower, 12.0f);
  EXPECT_EQ(a->mParams, Vector3(1, 2, 3));
  // Two texture slots and two calls to Acquire still add up to a single load.
  EXPECT_EQ(ConsoleLinesWith("Loading Texture " + texture), 1);
  // Both calls to Acquire returned the same object, yet each needs its own Release.
  a->Release();
  b->Release();
}

// Gives each test a method library of its own, built from a list written for that test, beside the
// one the graphics module already has.
class MethodLibraryTest : public ModuleTest {
 protected:
  // Writes the list, then builds and compiles a library from it. The fixture owns the result: the
  // pointer returned is good until the next call or TearDown, whichever comes first.
  MethodLibrary* Library(const std::vector<Entry>& entries) {
    std::string folder = TempFolder("methods");
    std::string methods = folder + "/Methods.xml";
    WriteText(methods, MethodsXml(entries));
    library = std::make_unique<MethodLibrary>(methods);
    // Set before Compile, so the library knows of the support by the time the effects are built;
    // the advanced entry's x2 technique depends on it.
    library->SetPixelShader2Support(true);
    library->Compile(graphics->GetDevice());
    return library.get();
  }
  // Calling this again with the same name overwrites the same path. The reload test uses that to
  // break an effect the library has already compiled.
  std::string Effect(const std::string& name, const std::string& text) {
    std::string file = TempFolder("effects") + "/" + name;
    WriteText(file, text);
    return file;
  }
  void TearDown() override {
    // The library's effects were created on the host's device, so they have to go before the base
    // class takes the host down.
    library.reset();
    ModuleTest::TearDown();
  }
  std::unique_ptr<MethodLibrary> library;
};

// Five entries, one for each way a list line can end up: an ordinary slot, a slot taken over by a
// later entry, a name without a slot, a PassID out of range, and an effect file that is not there.
TEST_F(MethodLibraryTest, SlotsNamesAndShadowsFollowTheList) {
  std::string flat = Effect("flat.fx", kFlatEffect);
  MethodLibrary* methods = Library({{"A", flat, 3, false, ""},
                                    {"B", flat, 3, true, "noshadow"},
                                    {"NameOnly", flat, -1, false, "NoShadow"},
                                    {"Wild", flat, 25, false, ""},
                                    {"Absent", "Effects/NoSuch.fx", 4, false, ""}});
  RenderMethod* a = methods->GetMethod("A");
  RenderMethod* b = methods->GetMethod("B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(methods->GetPassMethod(3), b);  // the later of the two
  EXPECT_NE(methods->GetMethod("NameOnly"), nullptr);
  EXPECT_FALSE(methods->GetMethod("NameOnly")->CastsShadow);
  EXPECT_TRUE(b->CastsShadow);  // "noshadow" is not "NoShadow"
  // An entry whose file is missing yields no method under its name or its pass, and the remaining
  // entries are unaffected.
  EXPECT_EQ(methods->GetMethod("Absent"), nullptr);
  EXPECT_EQ(methods->GetPassMethod(4), nullptr);
  EXPECT_EQ(methods->GetMethod("Unknown"), nullptr);

  // A PassID outside the table is refused: no slot, the game goes on.
  EXPECT_EQ(ConsoleLinesWith("PassID 25 of Wild"), 1);
  // Index 3 is Wild, the fourth entry. Its 25 has been replaced by -1, the same value NameOnly was
  // given, so it too is reached by name only.
  EXPECT_EQ(methods->GetInfos()[3].PassID, -1);
  EXPECT_NE(methods->GetMethod("Wild"), nullptr);
  EXPECT_EQ(methods->GetPassMethod(25), nullptr);

  // Advanced with pixel shader 2.0 takes the x2 variant.
  a->SetTechnique(0);
  EXPECT_STREQ(a->GetEffect()->GetCurrentTechnique(), "Technique0");
  b->SetTechnique(0);
  EXPECT_STREQ(b->GetEffect()->GetCurrentTechnique(), "Technique0x2");
}

TEST_F(MethodLibraryTest, ReloadKeepsTheMethodObjects) {
  std::string flat = Effect("reload.fx", kFlatEffect);
  MethodLibrary* methods = Library({{"A", flat, 2, false, ""}});
  RenderMethod* before = methods->GetMethod("A");
  ID3DXEffect* oldEffect = before->GetEffect();
  // The extra reference keeps the old effect alive through the reload. Without it the old one
  // could be freed and the new one created at the same address, and the comparison of pointers
  // below would prove nothing.
  oldEffect->AddRef();
  methods->Reload(graphics->GetDevice());
  // Code that holds a RenderMethod pointer may keep it across a reload; an effect pointer taken
  // from it earlier is out of date and must be fetched again.
  EXPECT_EQ(methods->GetMethod("A"), before);
  EXPECT_EQ(methods->GetPassMethod(2), before);
  EXPECT_NE(before->GetEffect(), oldEffect);
  oldEffect->Release();
}

TEST_F(MethodLibraryTest, CompileErrorShowsTheBoxAndEndsTheRun) {
  std::string broken = Effect("broken.fx", "technique T { pass { Sparkle = 1; } }\n");
  std::string flat = Effect("fine.fx", kFlatEffect);
  // Capturing starts before the library is built, because Library compiles straight away and the
  // box's text goes to stderr during that call.
  testing::internal::CaptureStderr();
  MethodLibrary* methods = Library({{"Broken", broken, 1, false, ""}, {"Fine", flat, 2, false, ""}});
  std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("Fx Compile Error"), std::string::npos) << shown;
  EXPECT_NE(shown.find("unknown render state 'Sparkle'"), std::string::npos) << shown;
  // The error does not throw: Library returns as usual, and the failure shows in the stopped run
  // and the exit code of 1.
  EXPECT_FALSE(host->core->IsRunning());
  EXPECT_EQ(host->core->GetExitCode(), 1);
  EXPECT_EQ(methods->GetMethod("Broken"), nullptr);
  EXPECT_NE(methods->GetMethod("Fine"), nullptr);  // the others still compile
}

TEST_F(MethodLibraryTest, ACompileErrorOnReloadEndsTheRunAsAFailure) {
  std::string effect = Effect("reloaded.fx", kFlatEffect);
  MethodLibrary* methods = Library({{"A", effect, 2, false, ""}});
  // Proves that the first compile went through, so the stop found at the end can only come from
  // the reload.
  ASSERT_TRUE(host->core->IsRunning());
  // Replaces the file at the path the library was given; Reload has to read it from disk again to
  // meet the error.
  Effect("reloaded.fx", "technique T { pass { Sparkle = 1; } }\n");
  testing::internal::CaptureStderr();
  methods->Reload(graphics->GetDevice());
  std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("Fx Compile Error"), std::string::npos) << shown;
  EXPECT_FALSE(host->core->IsRunning());
  EXPECT_EQ(host->core->GetExitCode(), 1);
}

// Records the order of the queue's calls.
class Recorder : public Renderable {
 public:
  // The log is shared by the recorders and not owned, so it must outlive them. One common log is
  // what gives the order of calls across different objects.
  explicit Recorder(std::vector<std::string>* log, std::string name)
      : mLog(log), mName(std::move(name)) {}
  void Draw(IDirect3DDevice9*) override {}
  void DrawShadowDirect(IDirect3DDevice9*) override {}
  void Update(float) override {}
  // A plain draw logs the bare name, while stream and shadow calls carry a prefix, so the log
  // tells the passes apart. Draw and DrawShadowDirect log nothing, as the queue is not expected to
  // use them.
  void DrawQueued(IDirect3DDevice9*, RenderMethod*, QueueItem*) override { mLog->push_back(mName); }
  void SetStreams(IDirect3DDevice9*, uint16_t, uint16_t, uint32_t) override {
    mLog->push_back("streams " + mName);
  }
  void DrawShadow(IDirect3DDevice9*, RenderMethod*, QueueItem*) override {
    mLog->push_back("shadow " + mName);
  }

 private:
  std::vector<std::string>* mLog;
  std::string mName;
};

// Drives a queue by hand through a frame: BeginFrame, TakeItem and Add for each item, Draw, then
// ShadowPass. The shadow pass works from the list that Draw collects, so the two cannot change
// places.
TEST_F(MethodLibraryTest, QueueSortsDrawsAndCollectsShadows) {
  std::string flat = Effect("queue.fx", kFlatEffect);
  MethodLibrary* methods = Library({{"Low", flat, 3, false, ""},
                                    {"High", flat, 5, false, ""},
                                    {"Shadow", GameDir() + "/Effects/Shadow.fx", -1, false, "NoShadow"}});
  RenderQueue queue(*methods);
  // Gives the queue its device before the first frame.
  queue.Reset(graphics->GetDevice());
  queue.BeginFrame();
  std::vector<std::string> log;
  struct Item {
    const char* name;
    uint16_t pass, asset, material, shadow;
  };
  // Enqueued out of order; pass 7 has no method.
  const Item items[] = {{"high", 5, 1, 1, 0},  {"lowB", 3, 2, 2, 1}, {"none", 7, 1, 1, 1},
                        {"lowA1", 3, 1, 1, 1}, {"lowA2", 3, 1, 1, 0}};
  // Items keep raw pointers to the recorders. Holding these through unique_ptr leaves each
  // recorder at its address when the vector grows.
  std::vector<std::unique_ptr<Recorder>> recorders;
  for (const Item& s : items) {
    recorders.push_back(std::make_unique<Recorder>(&log, s.name));
    QueueItem* item = queue.TakeItem();
    item->renderable = recorders.back().get();
    item->PassID = s.pass;
    item->assetID = s.asset;
    item->materialID = s.material;
    item->shadow = s.shadow;
    queue.Add(item);
  }
  queue.Draw();
  // Pass 3 before 5; within it asset 1 before 2; equal keys side by side.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_TRUE((log[0] == "lowA1" && log[1] == "lowA2") || (log[0] == "lowA2" && log[1] == "lowA1"));
  EXPECT_EQ(log[2], "lowB");
  EXPECT_EQ(log[3], "high");
  const RenderQueue::Stats& stats = queue.GetStats();
  EXPECT_EQ(stats.methodBegins, 2u);
  // Each begin, lowB's material, and high's (its method and material change
  // together: set before and after the new Begin).
  EXPECT_EQ(stats.materialSets, 4u);
  // The item on pass 7: with no method to draw it, it is counted here and left out of the log, the
  // method begins and the shadow list, though its shadow flag is set.
  EXPECT_EQ(stats.skipped, 1u);
  ASSERT_EQ(queue.GetShadowList().size(), 2u);  // lowA1 and lowB; "none" was not drawn

  log.clear();
  queue.ShadowPass();
  // The two casters differ in asset, so streams are set before each. lowA2 and high have a shadow
  // value of 0 and do not appear.
  EXPECT_EQ(log, (std::vector<std::string>{"streams lowA1", "shadow lowA1", "streams lowB",
                                           "shadow lowB"}));

  // An empty queue begins nothing.
  queue.BeginFrame();
  queue.Draw();
  queue.ShadowPass();
  // BeginFrame has cleared the counts of the frame before, which stood at 2 method begins.
  EXPECT_EQ(queue.GetStats().methodBegins, 0u);
  EXPECT_EQ(queue.GetStats().shadowBegins, 0u);
}

TEST_F(ModuleTest, QueuePoolGrowsPastItsSize) {
  RenderQueue& queue = *graphics->GetRenderQueue();
  queue.BeginFrame();
  EXPECT_EQ(queue.GetPoolSize(), RenderQueue::kPoolSize);
  QueueItem* first = queue.TakeItem();
  first->assetID = 77;
  // Starts at 1 because the first item is taken already, which makes kPoolSize + 100 items in all,
  // 100 more than the pool began with. The pointer to the first one is read again afterwards, so
  // growing must not move items.
  for (size_t i = 1; i < RenderQueue::kPoolSize + 100; ++i) queue.TakeItem();
  EXPECT_GE(queue.GetPoolSize(), RenderQueue::kPoolSize + 100);
  EXPECT_EQ(first->assetID, 77);  // items stay where they are
  queue.BeginFrame();
}

// The main light's position is a copy, refreshed only by UpdateMainLight, so each change to the
// scene below is followed by a call to it.
TEST_F(ModuleTest, MainLightFollowsTheFirstLight) {
  SceneLighting& lighting = graphics->GetSceneLighting();
  lighting.UpdateMainLight();
  Vector3 unchanged = lighting.GetMainLightPosition();
  lighting.UpdateMainLight();  // no lights: kept
  EXPECT_EQ(lighting.GetMainLightPosition(), unchanged);
  Cog* first = fixture::CreateAt("FixtureLight", Vector3(1, 2, 3));
  Cog* second = fixture::CreateAt("FixtureLight", Vector3(7, 8, 9));
  lighting.UpdateMainLight();
  EXPECT_EQ(lighting.GetMainLightPosition(), Vector3(1, 2, 3));
  // Both lights move, the second one first: the result must follow the order of registration, not
  // the latest change, and be read anew from the light's cog.
  second->GetPositional()->Position = Vector3(0, 0, 0);
  first->GetPositional()->Position = Vector3(4, 4, 4);
  lighting.UpdateMainLight();
  EXPECT_EQ(lighting.GetMainLightPosition(), Vector3(4, 4, 4));
  // Only the registration goes; the cog stays in the scene. The second light moves up, and its
  // position is the (0, 0, 0) set above.
  lighting.RemoveLight(&static_cast<fixture::LightCog*>(first)->mLight);
  lighting.UpdateMainLight();
  EXPECT_EQ(lighting.GetMainLightPosition(), Vector3(0, 0, 0));
}

// Counts what the graphic info asks of its model.
class CountingModel : public Renderable {
 public:
  void Draw(IDirect3DDevice9*) override {}
  void DrawShadowDirect(IDirect3DDevice9*) override {}
  void Update(float) override { ++updates; }
  // Counts the request and puts nothing on the queue, so the test sees what the scene asks for
  // without anything being drawn.
  void Enqueue(float, uint8_t, RenderQueue*) override { ++enqueues; }
  int updates = 0;
  int enqueues = 0;
};

class CountingExtra : public GraphicExtra {
 public:
  // The counter belongs to the test, which can read it without keeping a pointer to the extra it
  // hands over.
  explicit CountingExtra(int* updates) : mUpdates(updates) {}
  void Update(float) override { ++*mUpdates; }

 private:
  int* mUpdates;
};

TEST_F(ModuleTest, GraphicInfoQueuesOnlyWhatTheCullingCameraSees) {
  Cog* cog = fixture::CreateAt("FixtureModel", Vector3(0, 0, 10));
  BasicGraphicInfo& info = static_cast<fixture::ModelCog*>(cog)->mInfo;
  CountingModel model;
  int extraUpdates = 0;
  info.SetModel(&model);
  info.AddRenderable(new CountingExtra(&extraUpdates));
  GraphicsScene& scene = *graphics->GetScene();

  // No culling camera: never in view, the extras still update once.
  scene.Update(0.1f);
  EXPECT_FALSE(info.InView);
  EXPECT_EQ(model.enqueues, 0);
  EXPECT_EQ(extraUpdates, 1);

  Camera camera;
  // The camera looks along +z from the origin, so the cog at z = 10 is straight ahead; moved to z
  // = -100 at the end, it is behind.
  camera.LookAt(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
  camera.Update();
  graphics->mCullingCamera = &camera;
  scene.Update(0.1f);
  EXPECT_TRUE(info.InView);
  EXPECT_EQ(model.updates, 1);
  EXPECT_EQ(model.enqueues, 1);
  EXPECT_EQ(scene.mVisibleRenderables.size(), 1u);
  EXPECT_EQ(extraUpdates, 3);  // twice while in view

  // A hidden info must not enqueue its model even though the cog still stands in front of the
  // camera.
  info.Hide();
  scene.Update(0.1f);
  EXPECT_EQ(model.enqueues, 1);
  info.Show();
  // This flag switches off models for the whole scene: nothing is enqueued, and the list of
  // visible renderables is emptied too, not left over from an earlier update.
  graphics->objs = false;
  scene.Update(0.1f);
  EXPECT_EQ(model.enqueues, 1);
  EXPECT_TRUE(scene.mVisibleRenderables.empty());
  graphics->objs = true;

  cog->GetPositional()->Position = Vector3(0, 0, -100);
  scene.Update(0.1f);
  EXPECT_FALSE(info.InView);
  // The camera is a local of this test, so the module must let go of it before it goes out of
  // scope.
  graphics->mCullingCamera = nullptr;
}

// Values that can be recognised after start-up: 16 bits of colour become the R5G6B5 back buffer,
// the width is reported as 320, and the height of 240 returns as a console offset of -240.
const char kSmallGraphicsXml[] =
    "<?xml version=\"1.0\"?><Stream><serializable>"
    "<bool name=\"Fullscreen\">false</bool><bool name=\"VSync\">false</bool>"
    "<uint name=\"ColorDepth\">16</uint><uint name=\"ResolutionWidth\">320</uint>"
    "<uint name=\"ResolutionHeight\">240</uint><uint name=\"RefreshRate\">60</uint>"
    "<bool name=\"HardwareVertexProcessing\">true</bool>"
    "<bool name=\"UseMangedResources\">true</bool><bool name=\"UseMipMapping\">true</bool>"
    "<string name=\"DefaultPost\"></string><bool name=\"ShowFPS\">true</bool>"
    "<bool name=\"Simple\">true</bool><string name=\"ConsoleBackground\"></string>"
    "</serializable></Stream>";

// A game folder of the test's own: these settings and methods, the
// shipped effects, textures, models and water settings.
std::string GameFolder(const std::string& name, const std::string& methods) {
  std::string folder = TempFolder(name);
  // Config is a real folder with Water.xml linked into it by itself. Were the whole folder a link,
  // writing Graphics.xml and Methods.xml below would overwrite the shipped ones.
  std::filesystem::create_directories(folder + "/Config");
  // Takes the error when a link is there already, so a second call with the same name does not
  // throw.
  std::error_code ignored;
  std::filesystem::create_directory_symlink(GameDir() + "/Effects", folder + "/Effects", ignored);
  std::filesystem::create_directory_symlink(GameDir() + "/Textures", folder + "/Textures", ignored);
  std::filesystem::create_directory_symlink(GameDir() + "/Models", folder + "/Models", ignored);
  std::filesystem::create_symlink(GameDir() + "/Config/Water.xml", folder + "/Config/Water.xml",
                                  ignored);
  WriteText(folder + "/Config/Graphics.xml", kSmallGraphicsXml);
  WriteText(folder + "/Config/Methods.xml", methods);
  return folder;
}

class SmallGameTest : public GraphicsHostTest {
 protected:
  // Does nothing, so the host is not started with the usual game folder. Each test prepares its
  // own and calls StartIn; graphics and host are for use only after that.
  void SetUp() override {}
};

TEST_F(SmallGameTest, SimpleSettingLeavesWaterShadowsAndParticlesOn) {
  std::ifstream shipped(GameDir() + "/Config/Methods.xml");
  // The shipped list is passed on unchanged, which leaves the graphics settings as the difference
  // under test.
  std::string methods((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
  StartIn(GameFolder("simplegame", methods));
  EXPECT_TRUE(graphics->simple);
  EXPECT_TRUE(graphics->fps);
  EXPECT_TRUE(graphics->water && graphics->shadow && graphics->parts);
  EXPECT_TRUE(graphics->hud && graphics->objs && graphics->terra);
  EXPECT_FALSE(graphics->wire || graphics->bound || graphics->vol || graphics->console);
  EXPECT_EQ(graphics->GetScreenWidth(), 320u);
  EXPECT_EQ(graphics->GetScene()->mPresentParameters.BackBufferFormat, D3DFMT_R5G6B5);
  EXPECT_FLOAT_EQ(graphics->GetScene()->mConsoleOffset, -240.0f);
  host->RunFrames(2);
}

TEST_F(SmallGameTest, FramesRunWithoutSpecShadowOrCamera) {
  // The list holds Lit alone, so looking up Spec or Shadow finds nothing. The relative effect path
  // is reached through the Effects link in the test's folder.
  StartIn(GameFolder("nospec", MethodsXml({{"Lit", "Effects/Lit.fx", 1, false, ""}})));
  ASSERT_EQ(graphics->GetMethodLibrary().GetMethod("Spec"), nullptr);
  std::string white = fixture::WriteWhiteTexture(::testing::TempDir());
  Material* material = fixture::MakeMaterial("Fixture/Plain", {1, 1, 1, 1}, {0, 0, 0, 1}, white);
  {
    // The inner scope destroys the model and its geometry before the material they use is released
    // at the end.
    auto geometry =
        std::make_shared<fixture::Geometry>(graphics->GetDevice(), fixture::MakeBox(1.0f));
    fixture::Model model(geometry, 1, graphics->GetMethodLibrary().GetMethod("Lit"), material, true);
    Cog* cog = fixture::CreateAt("FixtureModel", Vector3(0, 0, 5));
    model.SetOwner(cog->GetPositional());
    static_cast<fixture::ModelCog*>(cog)->mInfo.SetModel(&model);
    Camera culling;
    culling.LookAt(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
    culling.Update();
    graphics->mCullingCamera = &culling;  // in view, but no active camera
    host->RunFrames(2);
    // One queued draw for each of the two frames: being in view of the culling camera is enough,
    // without an active camera.
    EXPECT_EQ(model.drawQueuedCalls, 2);
    // The caster is still collected; the pass that would draw its shadow is what does not begin.
    EXPECT_EQ(graphics->GetRenderQueue()->GetShadowList().size(), 1u);
    EXPECT_EQ(graphics->GetRenderQueue()->GetStats().shadowBegins, 0u);  // no "Shadow"
    PickRay ray;
    graphics->GetPickRay(ray, -1, -1);  // the device's transforms: identity
    EXPECT_EQ(ray.origin, Vector3(0, 0, 0));
    graphics->mCullingCamera = nullptr;
    // The cogs go while the model is still alive, since the info inside the cog points to it.
    host->core->GetCogControl().DestroyAll();
  }
  material->Release();
}

}  // namespace
}  // namespace test
