// The rigid models of the game world: the sky ball, the nanite, the four
// resource rocks, the base point, the resource spawner, the creep spawn and
// the developer's falling test object.

#include <cmath>
#include <numbers>

#include "tools/assetgen/ModelLibrary.h"

namespace zmf {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The ball the sky is drawn over: a unit sphere.
ModelFile Ball() {
  MeshBuilder b;
  b.AddSphere({1, 1, 1}, 32, 16, At(0, 0, 0));
  return StaticModel("Models/Ball.ZMF", b);
}

// A nanite: a small faceted double pyramid.
ModelFile Nanite() {
  MeshBuilder b;
  b.AddSphere({0.5f, 0.7f, 0.5f}, 4, 2, At(0, 0, 0));
  b.Facet();
  return StaticModel("Models/Nanite.ZMF", b);
}

// The aggressive resource: a cluster of sharp red shards round a lump.
ModelFile AggressiveRock() {
  MeshBuilder b;
  b.AddSphere({2.2f, 1.4f, 2.2f}, 10, 6, At(0, 1.0f, 0));
  b.Displace([](V3 p) { return (Fractal(p * 0.9f, 11, 2) - 0.5f) * 0.8f; });
  const float shards[][4] = {{0.0f, 0.0f, 5.5f, 0.9f},  {0.9f, 2.1f, 4.2f, 0.7f},
                             {2.3f, 1.2f, 3.8f, 0.6f},  {4.1f, 1.9f, 4.6f, 0.8f},
                             {5.2f, 1.4f, 3.4f, 0.55f}, {3.2f, 2.4f, 3.0f, 0.5f}};
  for (const auto& s : shards) {
    float around = s[0], tilt = s[1] * 0.25f, height = s[2], width = s[3];
    V3 axis{std::cos(around + kPi / 2), 0.0f, std::sin(around + kPi / 2)};
    Transform place = Turned(axis, tilt, {std::cos(around) * 0.6f, 0.6f, std::sin(around) * 0.6f});
    b.AddRevolved({{0, 0}, {width, 0}, {width, 0}, {width * 0.8f, height * 0.7f}, {0, height}}, 5,
                  place);
  }
  b.Facet();
  return StaticModel("Models/ArgRes.zmf", b);
}

// The defensive resource: a rounded green boulder with a banded shell.
ModelFile DefensiveRock() {
  MeshBuilder b;
  b.AddSphere({3.2f, 2.4f, 3.0f}, 24, 14, At(0, 2.0f, 0));
  b.Displace([](V3 p) { return (Fractal(p * 0.35f, 23, 3) - 0.5f) * 1.4f; });
  b.SmoothNormals();
  b.AddTorus(2.9f, 0.35f, 24, 8, Scaled(1.0f, 1.0f, 1.0f, {0, 1.2f, 0}));
  return StaticModel("Models/DefRes.zmf", b);
}

// The intelligent resource: blue hexagonal crystals.
ModelFile IntelligentRock() {
  MeshBuilder b;
  const float crystals[][5] = {{0.0f, 0.0f, 0.0f, 6.0f, 1.1f},
                               {1.6f, 0.3f, 0.5f, 4.2f, 0.8f},
                               {-1.4f, 0.9f, -0.4f, 3.6f, 0.7f},
                               {0.4f, -1.5f, 0.6f, 3.1f, 0.6f},
                               {-0.6f, 1.6f, 0.45f, 2.6f, 0.5f}};
  for (const auto& c : crystals) {
    float x = c[0], z = c[1], tilt = c[2], height = c[3], width = c[4];
    V3 axis = Normalize({z, 0.0f, -x + 0.01f});
    b.AddRevolved({{0, 0},
                   {width, 0},
                   {width, 0},
                   {width, height * 0.8f},
                   {width, height * 0.8f},
                   {0, height}},
                  6, Turned(axis, tilt, {x, 0, z}));
  }
  b.Facet();
  return StaticModel("Models/IntRes.zmf", b);
}

// The nanite resource: a pale lumpy ore.
ModelFile NaniteRock() {
  MeshBuilder b;
  b.AddSphere({2.8f, 2.2f, 2.6f}, 14, 9, At(0, 1.8f, 0));
  b.Displace([](V3 p) { return (Fractal(p * 0.8f, 37, 2) - 0.5f) * 1.6f; });
  b.Facet();
  return StaticModel("Models/OtRes.zmf", b);
}

// Where a base may be built: a hexagonal pad with a beacon.
ModelFile BasePoint() {
  MeshBuilder b;
  b.AddRevolved({{0, 0},
                 {6.0f, 0},
                 {6.0f, 0},
                 {6.0f, 0.3f},
                 {6.0f, 0.3f},
                 {5.4f, 0.6f},
                 {5.4f, 0.6f},
                 {0, 0.6f}},
                6, At(0, 0, 0));
  b.AddRevolved({{0, 0}, {0.5f, 0}, {0.5f, 0}, {0.35f, 3.0f}, {0.35f, 3.0f}, {0, 3.4f}}, 8,
                At(0, 0.6f, 0));
  b.AddSphere({0.7f, 0.7f, 0.7f}, 12, 8, At(0, 4.3f, 0));
  b.Facet();
  return StaticModel("Models/BasePoint.ZMF", b);
}

// The resource spawner: a crater rim round a venting cone.
ModelFile ResourceSpawner() {
  MeshBuilder b;
  b.AddTorus(5.0f, 1.2f, 28, 10, Scaled(1.0f, 0.6f, 1.0f, {0, 0.4f, 0}));
  b.AddRevolved({{0, 0}, {2.6f, 0}, {2.6f, 0}, {1.2f, 2.2f}, {1.2f, 2.2f}, {0.7f, 2.0f}, {0, 1.6f}},
                16, At(0, 0, 0));
  b.Displace([](V3 p) { return (Fractal(p * 0.7f, 53, 2) - 0.5f) * 0.4f; });
  b.SmoothNormals();
  return StaticModel("Models/ResSpawner.ZMF", b);
}

// The creep spawn: a dark cluster of spires.
ModelFile CreepSpawn() {
  MeshBuilder b;
  b.AddRevolved({{0, 0}, {4.0f, 0}, {4.0f, 0}, {3.0f, 1.0f}, {3.0f, 1.0f}, {0, 1.4f}}, 7,
                At(0, 0, 0));
  const float spires[][3] = {
      {0.0f, 0.0f, 7.0f}, {1.8f, 0.6f, 4.5f}, {-1.6f, 1.0f, 4.0f}, {0.5f, -1.9f, 3.6f}};
  for (const auto& s : spires) {
    b.AddRevolved({{0, 0}, {0.9f, 0}, {0.9f, 0}, {0, s[2]}}, 5, At(s[0], 1.0f, s[1]));
  }
  b.Facet();
  return StaticModel("Models/CreepSpawn.ZMF", b);
}

// The developer's falling test object: a banded crate, four units across
// at its bands, so it collides as a sphere of radius 2.
ModelFile FallingCrate() {
  MeshBuilder b;
  b.AddBox({1.9f, 2.0f, 1.9f}, At(0, 0, 0));
  b.AddBox({2.0f, 0.35f, 2.0f}, At(0, 1.2f, 0));
  b.AddBox({2.0f, 0.35f, 2.0f}, At(0, -1.2f, 0));
  return StaticModel("Models/Falling.ZMF", b);
}

}  // namespace

void AddSceneryModels(std::vector<ModelFile>& files) {
  files.push_back(Ball());
  files.push_back(Nanite());
  files.push_back(AggressiveRock());
  files.push_back(DefensiveRock());
  files.push_back(IntelligentRock());
  files.push_back(NaniteRock());
  files.push_back(BasePoint());
  files.push_back(ResourceSpawner());
  files.push_back(CreepSpawn());
  files.push_back(FallingCrate());
}

}  // namespace zmf
