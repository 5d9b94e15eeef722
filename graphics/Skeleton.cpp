/*
 * Turns keyframes into bone matrices for one player. Clip::Sample finds a track's pose at the
 * player's time, KeyMatrix makes a matrix of such a pose, and the skeleton walks combine the
 * player's local matrices from parent to child and write its palette. Clips and bones are only
 * read on the way; the time, key positions and palette belong to the AnimationObj.
 */
#include "graphics/Skeleton.h"

#include <cmath>

#include "graphics/AnimationObj.h"

using namespace d3dx9;

namespace {

constexpr float kKeyTolerance = 0.0001f;

}  // namespace

// For a quarter turn about z (w = z = 0.7071), m(0, 1) is -1 and m(1, 0) is 1, so the row vector
// (1, 0, 0) goes to (0, -1, 0).
D3DXMATRIX KeyMatrix(const Quaternion& q, const Vector3& p) {
  D3DXMATRIX m;
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  m(0, 0) = 1 - 2 * (y * y + z * z);
  m(0, 1) = 2 * (x * y - w * z);
  m(0, 2) = 2 * (x * z + w * y);
  m(0, 3) = 0;
  m(1, 0) = 2 * (x * y + w * z);
  m(1, 1) = 1 - 2 * (x * x + z * z);
  m(1, 2) = 2 * (y * z - w * x);
  m(1, 3) = 0;
  m(2, 0) = 2 * (x * z - w * y);
  m(2, 1) = 2 * (y * z + w * x);
  m(2, 2) = 1 - 2 * (x * x + y * y);
  m(2, 3) = 0;
  m(3, 0) = p.x;
  m(3, 1) = p.y;
  m(3, 2) = p.z;
  m(3, 3) = 1;
  return m;
}

// ---- Clip ----

void Clip::Sample(uint32_t track, AnimationObj& player, Quaternion& rotation,
                  Vector3& position) const {
  // A missing or empty track leaves the caller's rotation and position as they were.
  if (track >= tracks.size() || tracks[track].keys.empty()) return;
  const std::vector<KeyFrame>& keys = tracks[track].keys;
  const float t = player.time;
  uint32_t& start = player.KeyStart(track);
  size_t last = keys.size() - 1;
  // The stored start may lie past this track's last key, so it is clamped before it is used as an
  // index.
  size_t k = start > last ? last : start;
  while (k > 0 && t < keys[k].time) --k;
  while (k < last && keys[k + 1].time < t) ++k;
  start = static_cast<uint32_t>(k);
  const KeyFrame* result = nullptr;
  // At or past the last key there is no k + 1 to blend with, so the last pose holds.
  if (k == last || std::fabs(t - keys[k].time) < kKeyTolerance) {
    result = &keys[k];
  } else if (std::fabs(t - keys[k + 1].time) < kKeyTolerance) {
    result = &keys[k + 1];
  }
  if (result) {
    rotation = result->rotation;
    position = result->position;
    return;
  }
  const KeyFrame& a = keys[k];
  const KeyFrame& b = keys[k + 1];
  // With keys at 1.0 and 2.0 and t = 1.25, s is 0.25: a quarter of b, three quarters of a.
  float s = (t - a.time) / (b.time - a.time);
  rotation = Quaternion::Slerp(s, a.rotation, b.rotation);
  position = b.position * s + a.position * (1.0f - s);
}

// ---- Animation ----

Clip& Animation::AddClip() {
  mClips.push_back(std::make_unique<Clip>());
  return *mClips.back();
}

// ---- Bone ----

void Bone::UpdateHierarchy(const D3DXMATRIX& parentMatrix, AnimationObj& player) const {
  D3DXMATRIX world = player.GetBoneLocal(index) * parentMatrix;
  player.SetPaletteEntry(index, world);
  for (const Bone* child : children) child->UpdateHierarchy(world, player);
}

void Bone::UpdateSkin(const D3DXMATRIX& parentMatrix, AnimationObj& player) const {
  D3DXMATRIX world = player.GetBoneLocal(index) * parentMatrix;
  player.SetPaletteEntry(index, offset * world);
  // Children get world without the offset, which belongs to this bone's vertices alone.
  for (const Bone* child : children) child->UpdateSkin(world, player);
}

// ---- Skeleton ----

void Skeleton::BuildBones() {
  mBones.clear();
  mBones.resize(mRecords.size());
  for (size_t i = 0; i < mRecords.size(); ++i) {
    mBones[i].parent = mRecords[i].parent;
    mBones[i].index = static_cast<uint32_t>(i);
    mBones[i].offset = D3DXMATRIX(mRecords[i].matrix);
  }
  LinkChildren();
}

// push_back can move the bones, so root and child pointers hold only once LinkChildren has run
// after the last AddBone.
void Skeleton::AddBone(uint32_t parent, uint32_t index) {
  Bone bone;
  bone.parent = parent;
  bone.index = index;
  mBones.push_back(bone);
}

// A bone whose parent chain never reaches a root is in no tree, so no walk
// can loop.
void Skeleton::LinkChildren() {
  mRoots.clear();
  for (Bone& bone : mBones) bone.children.clear();
  for (Bone& bone : mBones) {
    if (bone.parent == kNoParent || bone.parent >= mBones.size()) {
      mRoots.push_back(&bone);
    } else {
      mBones[bone.parent].children.push_back(&bone);
    }
  }
}

void Skeleton::UpdateHierarchy(const D3DXMATRIX& root, AnimationObj& player) const {
  for (const Bone* bone : mRoots) bone->UpdateHierarchy(root, player);
}

void Skeleton::UpdateSkin(const D3DXMATRIX& root, AnimationObj& player) const {
  if (!mRoots.empty()) mRoots.front()->UpdateSkin(root, player);
}
