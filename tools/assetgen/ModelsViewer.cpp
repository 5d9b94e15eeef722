// The model viewer's models: the floor, the snake (a hierarchical chain of
// nine nodes whose last is the head the reach moves), the target, and the
// skinned priest with its skeleton and its clip.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/assetgen/ModelLibrary.h"

namespace zmf {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kSnakeNodes = 9;
constexpr float kSnakeLink = 2.6f;

ModelFile Floor() {
  MeshBuilder b;
  b.AddBox({100.0f, 0.5f, 100.0f}, At(0, -0.5f, 0));
  return StaticModel("Models/Floor.ZMF", b);
}

// Node 0 sits on the floor; each next node one link further along +z.
ModelFile Snake() {
  std::vector<Node> nodes(kSnakeNodes);
  for (int i = 0; i < kSnakeNodes; ++i) {
    Node& node = nodes[size_t(i)];
    node.parent = i == 0 ? kNoParent : uint32_t(i - 1);
    node.pose = MakeKey(0.0f, i == 0 ? V3{0, 1.2f, 0} : V3{0, 0, kSnakeLink});
    float girth = 1.0f - 0.04f * float(i);
    node.part.AddSphere({1.1f * girth, 0.9f * girth, 1.6f}, 14, 8, At(0, 0, 0));
  }
  MeshBuilder& head = nodes[kSnakeNodes - 1].part;
  head.AddRevolved({{0, 0}, {0.7f, 0}, {0.7f, 0}, {0, 1.6f}}, 10,
                   Turned({1, 0, 0}, kPi / 2, {0, 0, 1.2f}));
  head.AddSphere({0.25f, 0.25f, 0.25f}, 8, 5, At(0.55f, 0.45f, 0.9f));
  head.AddSphere({0.25f, 0.25f, 0.25f}, 8, 5, At(-0.55f, 0.45f, 0.9f));
  return HierarchicalModel("Models/Snake.ZMF", nodes);
}

ModelFile Target() {
  MeshBuilder b;
  b.AddSphere({1.0f, 1.4f, 1.0f}, 4, 2, At(0, 0, 0));
  b.Facet();
  b.AddTorus(1.6f, 0.15f, 20, 6, At(0, 0, 0));
  return StaticModel("Models/Target.ZMF", b);
}

// ---- the priest: a robed figure of six bones ----

enum PriestBone : uint32_t { kRoot, kSpine, kChest, kHead, kLeftArm, kRightArm, kPriestBones };

struct BindBone {
  uint32_t parent;
  V3 world;  // where the bone stands in the bind pose
};

const BindBone kPriestSkeleton[kPriestBones] = {
    {kNoParent, {0, 0, 0}}, {kRoot, {0, 2.5f, 0}},      {kSpine, {0, 5.0f, 0}},
    {kChest, {0, 6.8f, 0}}, {kChest, {-1.0f, 5.6f, 0}}, {kChest, {1.0f, 5.6f, 0}},
};

V3 LocalOffset(uint32_t bone) {
  const BindBone& b = kPriestSkeleton[bone];
  return b.parent == kNoParent ? b.world : b.world - kPriestSkeleton[b.parent].world;
}

// Robe vertices blend between the two spine bones nearest their height;
// the head follows its bone, the arms theirs (with the chest at the
// shoulder).
std::vector<std::pair<uint32_t, float>> PriestWeights(V3 p) {
  if (p.y > 6.3f) return {{kHead, 1.0f}};
  if (std::fabs(p.x) > 1.0f && p.y > 4.8f) {
    uint32_t arm = p.x < 0 ? kLeftArm : kRightArm;
    float w = std::clamp((std::fabs(p.x) - 1.0f) / 0.8f, 0.0f, 1.0f);
    return {{arm, w}, {kChest, 1.0f - w}};
  }
  if (p.y < 2.5f) {
    float w = std::clamp(p.y / 2.5f, 0.0f, 1.0f);
    return {{kSpine, w}, {kRoot, 1.0f - w}};
  }
  float w = std::clamp((p.y - 2.5f) / 2.5f, 0.0f, 1.0f);
  return {{kChest, w}, {kSpine, 1.0f - w}};
}

ModelFile PriestMesh() {
  MeshBuilder b;
  b.AddRevolved({{0, 0},
                 {2.2f, 0},
                 {2.2f, 0},
                 {1.6f, 2.5f},
                 {1.1f, 5.0f},
                 {0.9f, 5.8f},
                 {0.5f, 6.2f},
                 {0, 6.3f}},
                24, At(0, 0, 0));
  b.AddSphere({0.75f, 0.85f, 0.75f}, 16, 10, At(0, 7.0f, 0));
  b.AddRevolved({{0, 0}, {0.9f, 0}, {0, 1.4f}}, 12, At(0, 7.4f, 0));  // the hood's peak
  for (float side : {-1.0f, 1.0f}) {
    b.AddSphere({1.5f, 0.35f, 0.35f}, 12, 6, At(side * 2.2f, 5.6f, 0));
  }
  b.Bind(PriestWeights);
  ModelFile file;
  file.path = "Models/Priest.ZMF";
  file.mesh.type = kSkinned;
  file.mesh.subMeshes.push_back(b.Build());
  ComputeBounds(file.mesh);
  return file;
}

ModelFile PriestSkeleton() {
  ModelFile file;
  file.path = "Models/PriestSkel.ZMF";
  file.kind = ModelFile::kSkeleton;
  for (const BindBone& bind : kPriestSkeleton) {
    Bone bone;
    bone.parent = bind.parent;
    // The inverse of the bind pose: a move back to the bone's origin.
    bone.offset[12] = -bind.world.x;
    bone.offset[13] = -bind.world.y;
    bone.offset[14] = -bind.world.z;
    file.bones.push_back(bone);
  }
  return file;
}

// One loop of two seconds: the body sways, the arms rise and fall, the
// head nods.
ModelFile PriestClips() {
  const float length = 2.0f;
  const int steps = 8;
  Clip clip;
  clip.length = length;
  clip.tracks.resize(kPriestBones);
  const V3 sideways{0, 0, 1}, nod{1, 0, 0};
  for (int step = 0; step <= steps; ++step) {
    float t = length * float(step) / float(steps);
    float phase = std::sin(t / length * 2.0f * kPi);
    const float angles[kPriestBones] = {0.0f,         0.12f * phase,        -0.1f * phase,
                                        0.2f * phase, -0.8f - 0.5f * phase, 0.8f - 0.5f * phase};
    for (uint32_t bone = 0; bone < kPriestBones; ++bone) {
      V3 axis = bone == kHead ? nod : sideways;
      clip.tracks[bone].push_back(MakeKey(t, LocalOffset(bone), axis, angles[bone]));
    }
  }
  return AnimationFile("Models/PriestAnim.ZMF", {clip});
}

}  // namespace

void AddViewerModels(std::vector<ModelFile>& files) {
  files.push_back(Floor());
  files.push_back(Snake());
  files.push_back(Target());
  files.push_back(PriestMesh());
  files.push_back(PriestSkeleton());
  files.push_back(PriestClips());
}

}  // namespace zmf
