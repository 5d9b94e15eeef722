// A flock forming on its own cog's sphere, drawn by the real graphics
// module: the core with the real physics, graphics and AI modules in the
// staged game folder, on the fixed 1/60 s clock, under Xvfb.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/AIZaxel.h"
#include "ai/Attachable.h"
#include "ai/FlockController.h"
#include "graphics/BasicGraphicInfo.h"
#include "graphics/BoidRender.h"
#include "graphics/MethodLibrary.h"
#include "graphics/ParticleSystem.h"
#include "models/RenderSupport.h"
#include "physics/PhysicsZaxel.h"
#include "support/SceneFixture.h"

namespace {

// Looking down on the sphere: a dark floor behind it, so the additive glow
// of the boids' trails shows against something.
const Vector3 kEye(0, 60, 0);
const Vector3 kFloor(0, -30, 0);
constexpr float kFloorHalf = 200.0f;
// The shape mesh's radius times the flock's mesh scale.
constexpr float kFormedRadius = 8.0f * 1.1f;
constexpr int kBoids = 250;

class FormingCog : public CogOf<FormingCog, PositionalCog> {
 public:
  static void Register(CogClass& type) {
    type.AddComponent<&FormingCog::flock>(FlockController::kCompID);
    type.AddComponent<&FormingCog::attachable>(Attachable::kCompID);
    type.AddComponent<&FormingCog::boids>(BoidRender::kCompID);
    type.AddComponent<&FormingCog::particles>(ParticleSystem::kCompID);
    type.AddComponent<&FormingCog::info>(BasicGraphicInfo::kCompID);
    type.AddFunction("RequestAttach", &FormingCog::RequestAttach);
  }
  void RequestAttach(uint32_t unit) { requests.push_back(unit); }

  FlockController flock;
  Attachable attachable;
  BoidRender boids;
  ParticleSystem particles;
  BasicGraphicInfo info;
  std::vector<uint32_t> requests;
};

CogTypeRegistrar<FormingCog> sFormingCog("AITestFormingCog");

class FlockRenderTest : public test::RenderTest {
 protected:
  void SetUp() override {
    ModuleFactories factories = test::GraphicsOnly();
    factories.physics = &CreatePhysicsZaxel;
    factories.ai = &CreateAIZaxel;
    StartIn(test::GameDir(), factories);
  }
  void TearDown() override {
    if (host) host->core->GetCogControl().DestroyAll();
    if (floorMaterial) floorMaterial->Release();
    floor.reset();
    RenderTest::TearDown();
  }
  void AddFloor() {
    const std::string white = fixture::WriteWhiteTexture(::testing::TempDir());
    floorMaterial = fixture::MakeMaterial("AITest/Floor", Color(0.1f, 0.1f, 0.1f, 1.0f),
                                          Color(0.05f, 0.05f, 0.05f, 1.0f), white);
    auto plane =
        std::make_shared<fixture::Geometry>(graphics->GetDevice(), fixture::MakePlane(kFloorHalf));
    floor = std::make_unique<fixture::Model>(
        plane, 1, graphics->GetMethodLibrary().GetMethod("Lit"), floorMaterial, false);
    Cog* cog = fixture::CreateAt("FixtureModel", kFloor);
    floor->SetOwner(cog->GetPositional());
    static_cast<fixture::ModelCog*>(cog)->mInfo.SetModel(floor.get());
    static_cast<fixture::ModelCog*>(cog)->mInfo.VisibleRadius = 2 * kFloorHalf;
    fixture::CreateAt("FixtureLight", Vector3(30, 80, -60));
  }

  Camera camera;
  Material* floorMaterial = nullptr;
  std::unique_ptr<fixture::Model> floor;
};

TEST_F(FlockRenderTest, ABoidFlockFormsOnItsSphereAndGlowsThere) {
  AddFloor();
  camera.LookAt(kEye, Vector3(0, 0, 0), Vector3(0, 0, 1));
  camera.Activate();
  graphics->mCullingCamera = &camera;

  auto* cog = static_cast<FormingCog*>(host->core->GetCogControl().CreateCog("AITestFormingCog"));
  cog->attachable.MeshFileName = "DmMeshes/SmallGeosphere.ZM";
  cog->particles.ParticlesSystemFiles = {"Particles/DeadBoid.xml", "Particles/Trail.xml"};
  cog->Setup(0);
  ASSERT_NE(cog->attachable.GetMesh(), nullptr);
  FlockController& flock = cog->flock;
  flock.CreateGroup(1);
  flock.AddBoids(kBoids, 1);
  flock.AddAttachValue(cog, kBoids, 1);
  flock.SetState("form", 1);

  RunFrames(300);
  int resting = 0;
  for (const Boid* boid : flock.GetGroups()[1].boids) resting += boid->position == boid->target;
  EXPECT_GE(resting, kBoids * 95 / 100);
  EXPECT_EQ(cog->requests, std::vector<uint32_t>{cog->GetID()});

  const test::Picture picture = BackBuffer();
  int cx = 0, cy = 0, ex = 0, ey = 0;
  ToScreen(camera, Vector3(0, 0, 0), picture.width, picture.height, &cx, &cy);
  ToScreen(camera, Vector3(kFormedRadius, 0, 0), picture.width, picture.height, &ex, &ey);
  // The silhouette from 60 units is a little wider than the equator's projection.
  const float radius = std::hypot(float(ex - cx), float(ey - cy)) * 1.02f;
  ASSERT_GT(radius, 20.0f);
  const test::Rgb background = picture.At(cx + int(radius) + 40, cy);
  int lit = 0, inside = 0, outside = 0, dark = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const float r = std::hypot(float(x - cx), float(y - cy));
      const test::Rgb p = picture.At(x, y);
      const bool glows = p.Sum() > background.Sum() + 60 && p.b >= p.r;
      if (r < radius) {
        ++inside;
        lit += glows;
      } else if (r > radius + 20 && r < radius + 40) {
        // The floor's shading varies a little across the picture.
        ++outside;
        dark += !glows && std::abs(p.Sum() - background.Sum()) <= 24;
      }
    }
  }
  EXPECT_LT(background.Sum(), 200);  // the floor, not the white clear colour
  // Dots of glow all over the disc.
  EXPECT_GT(lit, inside / 20) << "of " << inside;
  EXPECT_EQ(dark, outside);
}

}  // namespace
