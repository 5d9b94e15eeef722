// The graphics module's tables that need no device: present parameters,
// colours, asset counts and the leak check, texture byte estimates, camera
// culling, lights and graphic infos.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/AssetManager.h"
#include "graphics/BasicGraphicInfo.h"
#include "graphics/Camera.h"
#include "graphics/GraphicsSettings.h"
#include "graphics/Light.h"
#include "graphics/SceneLighting.h"
#include "graphics/Texture.h"
#include "support/EngineHost.h"
#include "zaxel/Color.h"
#include "zaxel/XMLLoader.h"

namespace test {
namespace {

using namespace d3d9;

TEST(PresentParameters, FollowTheSettings) {
  struct Case {
    uint32_t colorDepth;
    bool vsync;
    bool fullscreen;
    D3DFORMAT format;
    uint32_t interval;
    int32_t windowed;
    uint32_t refresh;
  };
  // Depth 32 selects eight bits per channel, while 16 and also 24 come out as R5G6B5, so a depth
  // is not rounded up to the next format. Vsync picks the default interval, its absence the
  // immediate one.
  const Case cases[] = {
      {32, true, false, D3DFMT_A8R8G8B8, D3DPRESENT_INTERVAL_DEFAULT, 1, 0},
      {16, false, false, D3DFMT_R5G6B5, D3DPRESENT_INTERVAL_IMMEDIATE, 1, 0},
      {24, true, true, D3DFMT_R5G6B5, D3DPRESENT_INTERVAL_DEFAULT, 0, 75},
  };
  for (const Case& c : cases) {
    GraphicsSettings settings;
    settings.ColorDepth = c.colorDepth;
    settings.VSync = c.vsync;
    settings.Fullscreen = c.fullscreen;
    // Each row asks for 75 Hz, so the 0 expected from the windowed rows shows the rate being
    // dropped rather than left unset.
    settings.RefreshRate = 75;
    settings.ResolutionWidth = 800;
    settings.ResolutionHeight = 600;
    D3DPRESENT_PARAMETERS p = BuildPresentParameters(settings, nullptr);
    EXPECT_EQ(p.BackBufferFormat, c.format) << c.colorDepth;
    EXPECT_EQ(p.PresentationInterval, c.interval);
    EXPECT_EQ(p.Windowed, c.windowed);
    EXPECT_EQ(p.FullScreen_RefreshRateInHz, c.refresh);  // windowed devices get none
    EXPECT_EQ(p.BackBufferWidth, 800u);
    EXPECT_EQ(p.BackBufferHeight, 600u);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.EnableAutoDepthStencil, 1);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
  }
}

TEST(GraphicsSettingsFile, ValuesThatChangeNothingMustStillBeThere) {
  // Without DefaultPost the values after it are read one element late.
  XMLReader reader;
  reader.OpenBuffer(R"(<?xml version="1.0"?><Stream><serializable>
    <bool name="Fullscreen">true</bool><bool name="VSync">false</bool>
    <uint name="ColorDepth">16</uint><uint name="ResolutionWidth">640</uint>
    <uint name="ResolutionHeight">480</uint><uint name="RefreshRate">60</uint>
    <bool name="HardwareVertexProcessing">false</bool><bool name="UseMangedResources">false</bool>
    <bool name="UseMipMapping">false</bool><string name="DefaultPost">Post</string>
    <bool name="ShowFPS">true</bool><bool name="Simple">true</bool>
    <string name="ConsoleBackground">Textures/Console.bmp</string></serializable></Stream>)",
                    "settings");
  GraphicsSettings settings;
  reader.Serialize(settings);
  EXPECT_TRUE(settings.Fullscreen);
  EXPECT_FALSE(settings.VSync);
  EXPECT_EQ(settings.ColorDepth, 16u);
  EXPECT_EQ(settings.ResolutionHeight, 480u);
  EXPECT_FALSE(settings.HardwareVertexProcessing);
  EXPECT_TRUE(settings.ShowFPS);
  EXPECT_TRUE(settings.Simple);
  // ConsoleBackground is the last element, so a reader that slipped by one element earlier would
  // end with a wrong string here.
  EXPECT_EQ(settings.ConsoleBackground, "Textures/Console.bmp");
}

TEST(GraphicsSettingsFile, ResolutionOfNoPixelsOrBeyond16384IsRefused) {
  struct Case {
    uint32_t width, height;
    const char* fault;
  };
  // Both ends of the range are accepted, with an empty message. 4294967295 is what -1 becomes when
  // stored unsigned; it has to fail as too large.
  const Case cases[] = {
      {1024, 768, ""},
      {1, 1, ""},
      {16384, 16384, ""},
      {0, 768, "ResolutionWidth 0 is not between 1 and 16384\nIn file Config/Graphics.xml"},
      {16385, 768, "ResolutionWidth 16385 is not between 1 and 16384\nIn file Config/Graphics.xml"},
      {1024, 0, "ResolutionHeight 0 is not between 1 and 16384\nIn file Config/Graphics.xml"},
      {1024, 4294967295u,
       "ResolutionHeight 4294967295 is not between 1 and 16384\nIn file Config/Graphics.xml"},
  };
  for (const Case& c : cases) {
    GraphicsSettings settings;
    settings.ResolutionWidth = c.width;
    settings.ResolutionHeight = c.height;
    EXPECT_EQ(CheckResolution(settings, "Config/Graphics.xml"), c.fault) << c.width << " x " << c.height;
  }
}

TEST(ColorValue, PacksToArgbWithoutClamping) {
  struct Case {
    Color color;
    uint32_t argb;
  };
  // Each channel is multiplied by 255, truncated and cut to its low byte. 0.5 gives 127.5, so
  // 0x7F; 1.5 gives 382 = 0x17E, of which 7E stays and nothing spills into alpha; -0.5 gives -127,
  // whose low byte is 0x81.
  const Case cases[] = {
      {{1, 0, 0, 1}, 0xFFFF0000u},
      {{0, 0, 1, 0.5f}, 0x7F0000FFu},
      {{1.5f, 0, 0, 0}, 0x007E0000u},
      {{-0.5f, 0, 0, 0}, 0x00810000u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.color.ToARGB(), c.argb);

  Color fromBytes = Color::FromBytes(255, 128, 0, 255);
  EXPECT_FLOAT_EQ(fromBytes.r, 1.0f);
  EXPECT_NEAR(fromBytes.g, 0.50196f, 1e-5f);
  EXPECT_FLOAT_EQ(fromBytes.b, 0.0f);
  Color sum = Color(0.25f, 0.5f, 0.75f, 1) + Color(1, 1, 1, 1);
  EXPECT_FLOAT_EQ(sum.b, 1.75f);
  EXPECT_FLOAT_EQ((Color(1, 1, 1, 1) - Color(0.25f, 0, 0, 0)).r, 0.75f);
  EXPECT_FLOAT_EQ((Color(1, 2, 3, 4) * 2.0f).a, 8.0f);
  EXPECT_FLOAT_EQ((Color(1, 2, 3, 4) / 4.0f).g, 0.5f);
  // Division has no guard for zero: red becomes 1 / 0 = infinity and green 0 / 0 = NaN, without an
  // error.
  Color divided = Color(1, 0, 0, 1) / 0.0f;
  EXPECT_TRUE(std::isinf(divided.r));
  EXPECT_TRUE(std::isnan(divided.g));
  Color accumulated(0, 0, 0, 0);
  accumulated += Color(0.5f, 0, 0, 0);
  accumulated.A() = 0.25f;
  EXPECT_EQ(accumulated, Color(0.5f, 0, 0, 0.25f));
}

// An asset that counts how often it is made and destroyed.
struct CountedAsset : Asset {
  static int made;
  static int destroyed;
  CountedAsset() { ++made; }
  ~CountedAsset() override { ++destroyed; }
};
int CountedAsset::made = 0;
int CountedAsset::destroyed = 0;

struct CountingLoader : AssetLoader<CountedAsset> {
  void LoadFile(CountedAsset*& place, const std::string& fileName) override {
    ++loads;
    // For "none" the pointer stays as the manager passed it, so the null that Acquire returns has
    // to be in place before the loader runs.
    if (fileName != "none") place = new CountedAsset();
  }
  int loads = 0;
};

class AssetManagerTest : public ::testing::Test {
 protected:
  // The counters are static and outlive a test; without the reset the destroyed counts would
  // depend on earlier tests.
  void SetUp() override { CountedAsset::made = CountedAsset::destroyed = 0; }
  CountingLoader loader;
};

TEST_F(AssetManagerTest, AcquiresShareOneAssetAndCountReferences) {
  AssetManager<CountedAsset> manager;
  CountedAsset* first = manager.Acquire("Textures/a.png", loader);
  CountedAsset* again = manager.Acquire("Textures/a.png", loader);
  EXPECT_EQ(first, again);
  EXPECT_EQ(loader.loads, 1);
  EXPECT_EQ(first->Refcount, 3);  // two callers and the manager
  EXPECT_EQ(first->GetID(), 1);

  // Case and separators make different keys.
  CountedAsset* upper = manager.Acquire("Textures/A.png", loader);
  CountedAsset* backslash = manager.Acquire("Textures\\a.png", loader);
  EXPECT_EQ(loader.loads, 3);
  EXPECT_EQ(upper->GetID(), 2);
  EXPECT_EQ(backslash->GetID(), 3);
  EXPECT_EQ(first->GetManagerID(), upper->GetManagerID());

  // A file the loader makes nothing of is not entered.
  EXPECT_EQ(manager.Acquire("none", loader), nullptr);
  EXPECT_EQ(manager.Size(), 3u);

  first->Release();
  again->Release();
  upper->Release();
  // An asset is freed when the manager holds the last reference. a.png went from 3 to 1 and A.png
  // from 2 to 1, so both go; the backslash entry still has its caller.
  manager.FreeUnused();
  EXPECT_EQ(CountedAsset::destroyed, 2);  // a.png and A.png; the held one survives
  EXPECT_EQ(manager.Size(), 1u);
  EXPECT_EQ(backslash->Refcount, 2);
  backslash->Release();
  // With the caller's reference given back, LeakCheck releases the manager's own, which destroys
  // the asset and empties the table.
  manager.LeakCheck();
  EXPECT_EQ(CountedAsset::destroyed, 3);
  EXPECT_EQ(manager.Size(), 0u);
}

TEST_F(AssetManagerTest, LeakCheckNamesTheAssetStillHeld) {
  AssetManager<CountedAsset> manager;
  manager.LeakCheck();  // empty: nothing
  CountedAsset* held = manager.Acquire("Models/Queen.ZMF", loader);
  // The count is 2 here. LeakCheck gives up the manager's reference, finds 1 instead of 0 and
  // reports the file name in the fatal error, which ExpectFatal hands back.
  FatalError error = ExpectFatal([&] { manager.LeakCheck(); });
  EXPECT_EQ(error.expression, "Refcount==0");
  EXPECT_EQ(error.message, "Resource leak not all references released.\nFileName: Models/Queen.ZMF");
  // The table is emptied even when the check fails; the test's own reference is given back
  // afterwards.
  EXPECT_EQ(manager.Size(), 0u);
  held->Release();
}

TEST_F(AssetManagerTest, LoaderlessAcquireMakesAndLoadsTheAsset) {
  struct Loadable : Asset {
    void Load(std::string fileName) override { loaded = fileName; }
    std::string loaded;
  };
  AssetManager<Loadable> manager;
  // Without a loader the manager constructs the asset itself and passes the file name to its
  // virtual Load.
  Loadable* asset = manager.Acquire("Materials/WhiteRes.xml");
  EXPECT_EQ(asset->loaded, "Materials/WhiteRes.xml");
  EXPECT_EQ(asset->Refcount, 2);
  EXPECT_EQ(manager.Acquire("Materials/WhiteRes.xml"), asset);
  asset->Release();
  asset->Release();
}

TEST(TextureBytes, SumSquaresOfTheHalvingHeight) {
  // Each level counts as a square of four-byte pixels with half the side of the one before: 128
  // with 8 levels gives 4 * 21845 = 87380 bytes. The width is not asked for, so other shapes are
  // estimated as squares.
  EXPECT_EQ(Texture::EstimateBytes(128, 8),
            4u * (128 * 128 + 64 * 64 + 32 * 32 + 16 * 16 + 8 * 8 + 4 * 4 + 2 * 2 + 1));
  EXPECT_EQ(Texture::EstimateBytes(64, 1), 4u * 64 * 64);
  EXPECT_EQ(Texture::EstimateBytes(1, 0), 0u);
}

TEST(TextureReference, EmptyReferenceIsHarmless) {
  TextureRef empty;
  EXPECT_FALSE(empty.IsSet());
  EXPECT_EQ(empty.GetWidth(), 1u);
  EXPECT_EQ(empty.GetHeight(), 1u);
  empty.Load("");
  EXPECT_FALSE(empty.IsSet());
  EXPECT_EQ(empty.GetFileName(), "");
  TextureRef named;
  named.SetFileName("Textures/kept.png");
  // Assigning an empty reference leaves the target's file name alone, so a name cannot be dropped
  // this way.
  named = empty;
  EXPECT_EQ(named.GetFileName(), "Textures/kept.png");
}

Camera LookingAlongZ() {
  Camera camera;
  camera.LookAt(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
  camera.Update();
  return camera;
}

TEST(CameraCulling, DefaultsAndFrustumCases) {
  Camera fresh;
  EXPECT_FLOAT_EQ(fresh.FOV, 0.7853982f);
  EXPECT_FLOAT_EQ(fresh.AspectRatio, 1.3333334f);
  EXPECT_FLOAT_EQ(fresh.NearPlane, 1.0f);
  EXPECT_FLOAT_EQ(fresh.FarPlane, 1000.0f);
  EXPECT_FLOAT_EQ(fresh.ZoomLevel, 0.0f);

  Camera camera = LookingAlongZ();
  struct Case {
    Vector3 centre;
    float radius;
    bool culled;
  };
  // A sphere is culled once it lies wholly outside a plane. At z 0.5 with radius 0.25 it reaches
  // 0.75, short of 1; at 1002 with radius 1 it starts at 1001, beyond 1000. Touching counts as
  // outside, so a point exactly on the near plane is culled.
  const Case cases[] = {
      {{0, 0, 10}, 1.0f, false},     // straight ahead
      {{0, 0, 0.5f}, 0.25f, true},   // before the near plane at 1
      {{0, 0, 999}, 1.0f, false},    // inside the far plane
      {{0, 0, 1002}, 1.0f, true},    // past it by more than the radius
      {{0, 0, -10}, 1.0f, true},     // behind the eye
      {{100, 0, 10}, 1.0f, true},    // far to the right
      {{0, 0, 1}, 0.0f, true},       // radius 0 on the near plane
  };
  for (const Case& c : cases) {
    EXPECT_EQ(camera.SphereCulled(c.centre.x, c.centre.y, c.centre.z, c.radius), c.culled)
        << c.centre.x << " " << c.centre.z << " r " << c.radius;
  }
  EXPECT_FALSE(camera.BoxCulled(0, 0, 20, 1, 1, 1));
  EXPECT_TRUE(camera.BoxCulled(0, 0, -20, 1, 1, 1));

  // The projection follows FOV; the culling frustum does not.
  FrustumPlane before = camera.mPlanes[Camera::kLeft];
  // Copied by value, since Update overwrites the member. m[1][1] is the vertical scale, which a
  // field of view of 1.5 instead of 0.785 has to change.
  D3DMATRIX projection = camera.mProjection;
  camera.FOV = 1.5f;
  camera.Update();
  EXPECT_NE(camera.mProjection.m[1][1], projection.m[1][1]);
  EXPECT_FLOAT_EQ(camera.mPlanes[Camera::kLeft].a, before.a);
  EXPECT_FLOAT_EQ(camera.mPlanes[Camera::kLeft].c, before.c);
}

TEST(CameraMoves, KeepTheDirection) {
  Camera camera = LookingAlongZ();
  camera.SetPosition(5, 0, 0);
  // The look-at point moves by the same offset as the eye, from (0, 0, 1) to (5, 0, 1), which
  // keeps the direction.
  EXPECT_EQ(camera.LookatPoint, Vector3(5, 0, 1));
  camera.MoveForward(2);
  EXPECT_EQ(camera.EyePoint, Vector3(5, 0, 2));
  camera.Strafe(1);  // to the right: +x when looking along +z with y up
  EXPECT_NEAR(camera.EyePoint.x, 6.0f, 1e-6f);
}

TEST(LightComponent, TypeFromNameAndRoundTrip) {
  Light point, other;
  other.LightType = "point";
  // SetOwner turns the type name into the Direct3D light type and accepts a null owner. Case
  // matters: "point" is not recognised and becomes directional, while a light with its default
  // name is a point light.
  point.SetOwner(nullptr);
  other.SetOwner(nullptr);
  EXPECT_EQ(point.mLight.Type, D3DLIGHT_POINT);
  EXPECT_EQ(other.mLight.Type, D3DLIGHT_DIRECTIONAL);

  Light written;
  written.LightType = "Spot";
  written.Active = false;
  written.mLight.Attenuation1 = 0.5f;
  written.mLight.Range = 42.0f;
  written.mLight.Phi = 0.25f;
  written.mLight.Direction = {1, 2, 3};
  written.mLight.Ambient = {0.1f, 0.2f, 0.3f, 0.4f};
  XMLWriter writer;
  writer.Open("/dev/null");
  writer.BeginElement("comp");
  written.WriteXML(writer);
  writer.EndElement("comp");
  XMLReader reader;
  // The text comes from the writer's memory, so its file can be /dev/null. The writer is still
  // open, so the stream's end tag is added by hand.
  reader.OpenBuffer(writer.Text() + "</Stream>", "light");
  Light read;
  reader.BeginElement("comp");
  read.ReadXML(reader);
  EXPECT_EQ(read.LightType, "Spot");
  EXPECT_FALSE(read.Active);
  EXPECT_FLOAT_EQ(read.mLight.Attenuation1, 0.5f);
  EXPECT_FLOAT_EQ(read.mLight.Range, 42.0f);
  EXPECT_FLOAT_EQ(read.mLight.Phi, 0.25f);
  EXPECT_FLOAT_EQ(read.mLight.Direction.z, 3.0f);
  EXPECT_FLOAT_EQ(read.mLight.Ambient.a, 0.4f);
}

TEST(PickSphere, TheWholeLineCountsWithTheFixedRadius) {
  BasicGraphicInfo info;  // no owner: centred on the origin
  // With a radius of zero no line off the centre could hit, so the hit at 4.9 shows that
  // VisibleRadius plays no part.
  info.VisibleRadius = 0.0f;
  struct Case {
    Vector3 origin, direction;
    bool hit;
  };
  // The lines run parallel to z, so their distance from the origin is |x|; the fixed radius lies
  // between 4.9 and 5.1.
  const Case cases[] = {
      {{0, 0, -20}, {0, 0, 1}, true},
      {{0, 0, -20}, {0, 0, -1}, true},  // pointing away: the line still meets it
      {{4.9f, 0, -20}, {0, 0, 1}, true},
      {{5.1f, 0, -20}, {0, 0, 1}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(info.IntersectRay(c.origin.x, c.origin.y, c.origin.z, c.direction.x, c.direction.y,
                                c.direction.z),
              c.hit)
        << c.origin.x << " dir " << c.direction.z;
  }
}

}  // namespace
}  // namespace test
