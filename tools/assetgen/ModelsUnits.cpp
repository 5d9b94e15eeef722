// The units' models, all hierarchical so that their parts can move: the
// three queens (the bone animator spins or orbits parts 1 to 3, or the
// model's own clip runs) and the base with its two clips (animation 0 while
// a queen is built, animation 1 when the base is made).

#include <cmath>
#include <numbers>

#include "tools/assetgen/ModelLibrary.h"

namespace zmf {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const V3 kUp{0, 1, 0};

Node MakeNode(uint32_t parent, V3 position, V3 axis = kUp, float angle = 0.0f) {
  Node node;
  node.parent = parent;
  node.pose = MakeKey(0.0f, position, axis, angle);
  return node;
}

// A looping clip whose keys are the given functions of time at even steps.
std::vector<Key> Track(float length, int steps, V3 (*position)(float), V3 axis,
                       float (*angle)(float)) {
  std::vector<Key> keys;
  for (int i = 0; i <= steps; ++i) {
    float t = length * float(i) / float(steps);
    keys.push_back(MakeKey(t, position(t), axis, angle(t)));
  }
  return keys;
}

// ---- the aggressive queen: a spiked core with three blades ----

constexpr float kBladeRadius = 3.6f;

// A key turns its node by the opposite of its angle about y (the bone
// matrices apply the rotation's transpose), so angle a points a blade along
// (cos a, 0, sin a).
V3 BladePlace(int i) {
  float a = 2.0f * kPi * float(i) / 3.0f;
  return {std::cos(a) * kBladeRadius, 0.0f, std::sin(a) * kBladeRadius};
}

ModelFile AggressiveQueen() {
  std::vector<Node> nodes(4);
  nodes[0] = MakeNode(kNoParent, {0, 0, 0});
  nodes[0].part.AddSphere({2.0f, 1.6f, 2.0f}, 12, 8, At(0, 0, 0));
  for (int i = 0; i < 8; ++i) {
    float a = 2.0f * kPi * float(i) / 8.0f;
    V3 out{std::cos(a), 0.0f, std::sin(a)};
    nodes[0].part.AddRevolved({{0, 0}, {0.5f, 0}, {0.5f, 0}, {0, 2.0f}}, 5,
                              Turned(Cross(kUp, out), kPi / 2, out * 1.5f));
  }
  nodes[0].part.Facet();
  for (int i = 1; i <= 3; ++i) {
    float a = 2.0f * kPi * float(i - 1) / 3.0f;
    nodes[size_t(i)] = MakeNode(0, BladePlace(i - 1), kUp, a);
    nodes[size_t(i)].part.AddBox({1.5f, 0.2f, 0.6f}, At(0.5f, 0, 0));
    nodes[size_t(i)].part.AddRevolved({{0, 0}, {0.6f, 0}, {0.6f, 0}, {0, 1.4f}}, 4,
                                      Turned({0, 0, 1}, -kPi / 2, {2.0f, 0, 0}));
    nodes[size_t(i)].part.Facet();
  }
  return HierarchicalModel("Models/QueenAgr.ZMF", nodes);
}

// Its own clip: the core bobs and the blades swing.
ModelFile AggressiveQueenClips() {
  const float length = 2.0f;
  Clip clip;
  clip.length = length;
  clip.tracks.push_back(Track(
      length, 8,
      [](float t) {
        return V3{0, 0.4f * std::sin(t * kPi), 0};
      },
      kUp, [](float t) { return t * kPi; }));
  for (int i = 0; i < 3; ++i) {
    std::vector<Key> keys;
    float a = 2.0f * kPi * float(i) / 3.0f;
    for (int step = 0; step <= 8; ++step) {
      float t = length * float(step) / 8.0f;
      float swing = 0.5f * std::sin(t * kPi + float(i));
      keys.push_back(MakeKey(t, BladePlace(i), kUp, a + swing));
    }
    clip.tracks.push_back(keys);
  }
  return AnimationFile("Models/QueenAgrAnim.ZMF", {clip});
}

// ---- the defensive queen: a shell with three orbiting shield orbs ----

ModelFile DefensiveQueen() {
  std::vector<Node> nodes(4);
  nodes[0] = MakeNode(kNoParent, {0, 0, 0});
  nodes[0].part.AddRevolved({{0, -1.2f},
                             {2.4f, -0.6f},
                             {2.6f, 0.2f},
                             {2.6f, 0.2f},
                             {1.8f, 1.2f},
                             {0.6f, 1.8f},
                             {0, 1.9f}},
                            20, At(0, 0, 0));
  nodes[0].part.AddTorus(2.6f, 0.25f, 20, 6, At(0, 0.2f, 0));
  const V3 orbits[3] = {{0, 4, 0}, {0, -4, 0}, {0, 0, 4}};
  for (int i = 1; i <= 3; ++i) {
    nodes[size_t(i)] = MakeNode(0, orbits[i - 1]);
    nodes[size_t(i)].part.AddSphere({0.9f, 0.9f, 0.9f}, 12, 8, At(0, 0, 0));
    nodes[size_t(i)].part.AddTorus(1.05f, 0.12f, 12, 5, Turned({1, 0, 0}, kPi / 2));
  }
  return HierarchicalModel("Models/QueenDef.ZMF", nodes);
}

// ---- the intelligent queen: a crystal inside two spinning rings ----

ModelFile IntelligentQueen() {
  std::vector<Node> nodes(4);
  nodes[0] = MakeNode(kNoParent, {0, 0, 0});
  nodes[0].part.AddSphere({1.4f, 2.4f, 1.4f}, 6, 2, At(0, 0, 0));
  nodes[0].part.Facet();
  nodes[1] = MakeNode(0, {0, 0, 0});
  nodes[1].part.AddTorus(3.0f, 0.3f, 32, 8, At(0, 0, 0));
  nodes[2] = MakeNode(0, {0, 0, 0});
  nodes[2].part.AddTorus(3.8f, 0.22f, 32, 8, Turned({1, 0, 0}, kPi / 2));
  nodes[3] = MakeNode(0, {0, 3.2f, 0});
  nodes[3].part.AddSphere({0.5f, 0.5f, 0.5f}, 10, 6, At(0, 0, 0));
  return HierarchicalModel("Models/QueenInt.ZMF", nodes);
}

// ---- the base: a platform, a tower and three pylons ----

constexpr float kPylonRadius = 5.6f;
constexpr float kTowerHeight = 1.5f;

V3 PylonPlace(int i) {
  float a = 2.0f * kPi * float(i) / 3.0f + kPi / 6.0f;
  return {std::cos(a) * kPylonRadius, 1.2f, std::sin(a) * kPylonRadius};
}

ModelFile Base() {
  std::vector<Node> nodes(5);
  nodes[0] = MakeNode(kNoParent, {0, 0, 0});
  nodes[0].part.AddRevolved({{0, 0},
                             {8.0f, 0},
                             {8.0f, 0},
                             {8.0f, 0.6f},
                             {8.0f, 0.6f},
                             {7.0f, 1.5f},
                             {7.0f, 1.5f},
                             {0, 1.5f}},
                            24, At(0, 0, 0));
  nodes[1] = MakeNode(0, {0, kTowerHeight, 0});
  nodes[1].part.AddRevolved({{0, 0},
                             {2.6f, 0},
                             {2.6f, 0},
                             {2.0f, 4.0f},
                             {2.0f, 4.0f},
                             {2.4f, 4.4f},
                             {1.2f, 5.6f},
                             {0, 6.0f}},
                            16, At(0, 0, 0));
  nodes[1].part.AddTorus(2.5f, 0.3f, 16, 6, At(0, 2.2f, 0));
  for (int i = 2; i <= 4; ++i) {
    nodes[size_t(i)] = MakeNode(0, PylonPlace(i - 2));
    nodes[size_t(i)].part.AddBox({0.6f, 2.2f, 0.6f}, At(0, 2.2f, 0));
    nodes[size_t(i)].part.AddSphere({0.8f, 0.8f, 0.8f}, 10, 6, At(0, 4.8f, 0));
  }
  return HierarchicalModel("Models/Base.ZMF", nodes);
}

// Clip 0, building a queen: the tower turns and pulses. Clip 1, the base
// made: the tower and pylons rise out of the platform.
ModelFile BaseClips() {
  Clip build;
  build.length = 3.0f;
  build.tracks.push_back({MakeKey(0, {0, 0, 0})});
  std::vector<Key> tower;
  for (int step = 0; step <= 12; ++step) {
    float t = build.length * float(step) / 12.0f;
    float lift = 0.5f * std::sin(t / build.length * 2.0f * kPi * 3.0f);
    tower.push_back(
        MakeKey(t, {0, kTowerHeight + std::fabs(lift), 0}, kUp, t / build.length * 2.0f * kPi));
  }
  build.tracks.push_back(tower);
  for (int i = 0; i < 3; ++i) build.tracks.push_back({MakeKey(0, PylonPlace(i))});

  Clip made;
  made.length = 2.0f;
  made.tracks.push_back({MakeKey(0, {0, 0, 0})});
  made.tracks.push_back({MakeKey(0, {0, kTowerHeight - 5.0f, 0}),
                         MakeKey(1.5f, {0, kTowerHeight + 0.3f, 0}),
                         MakeKey(2.0f, {0, kTowerHeight, 0})});
  for (int i = 0; i < 3; ++i) {
    V3 place = PylonPlace(i);
    made.tracks.push_back({MakeKey(0, place - V3{0, 4.0f, 0}),
                           MakeKey(0.5f + 0.3f * float(i), place - V3{0, 4.0f, 0}),
                           MakeKey(1.8f, place)});
  }
  return AnimationFile("Models/BaseAnim.ZMF", {build, made});
}

}  // namespace

void AddUnitModels(std::vector<ModelFile>& files) {
  files.push_back(AggressiveQueen());
  files.push_back(AggressiveQueenClips());
  files.push_back(DefensiveQueen());
  files.push_back(IntelligentQueen());
  files.push_back(Base());
  files.push_back(BaseClips());
}

}  // namespace zmf
