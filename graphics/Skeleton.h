#pragma once
// The skeleton and animation assets of ZMF files: a shared bone hierarchy,
// and a shared set of keyframe clips whose track i drives bone (or node) i.
//
// Matrices are row-vector D3DX matrices: a point is p x M, so A x B applies
// A first.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/AssetManager.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "zaxel/ZaxelMath.h"

class AnimationObj;

constexpr uint32_t kNoParent = 0xFFFFFFFFu;

// One key of a track (32 bytes in a file).
struct KeyFrame {
  float time = 0.0f;
  Vector3 position;
  Quaternion rotation;
};

struct Track {
  std::vector<KeyFrame> keys;
};

class Clip {
 public:
  // The rotation and position of the track at the player's time, resuming
  // the key search at the player's start index for that track.
  void Sample(uint32_t track, AnimationObj& player, Quaternion& rotation, Vector3& position) const;

  float length = 0.0f;
  // 1.0 when loaded; shared by every player of the clip.
  float speed = 1.0f;
  std::vector<Track> tracks;
};

// The matrix of a rotation and a position in the bone convention: the
// rotation's rows as written, the position as the last row.
d3dx9::D3DXMATRIX KeyMatrix(const Quaternion& q, const Vector3& p);

class Animation : public Asset {
 public:
  Clip& AddClip();
  Clip& LastClip() { return *mClips.back(); }
  uint32_t ClipCount() const { return static_cast<uint32_t>(mClips.size()); }
  Clip& GetClip(uint32_t index) { return *mClips[index]; }

 private:
  std::vector<std::unique_ptr<Clip>> mClips;
};

struct Bone {
  uint32_t parent = kNoParent;
  uint32_t index = 0;
  std::vector<Bone*> children;
  d3dx9::D3DXMATRIX offset;

  // Writes the bone's world matrix (its local matrix after the parent's)
  // into the player's palette, then does the same for the children.
  void UpdateHierarchy(const d3dx9::D3DXMATRIX& parentMatrix, AnimationObj& player) const;
  // The same walk, but the palette gets offset x world: the skinning matrix.
  void UpdateSkin(const d3dx9::D3DXMATRIX& parentMatrix, AnimationObj& player) const;
};

// A bone as stored in a skeleton file (68 bytes there).
struct BoneRecord {
  uint32_t parent = kNoParent;
  float matrix[16] = {};
};

class Skeleton : public Asset {
 public:
  // One bone per record, then the links.
  void BuildBones();
  // A bone without an offset matrix (the node skeleton of a hierarchical
  // model).
  void AddBone(uint32_t parent, uint32_t index);
  // Roots and child lists from the parent indices. A parent that names no
  // bone of this skeleton makes the bone a root.
  void LinkChildren();
  // Every tree, from every root in order.
  void UpdateHierarchy(const d3dx9::D3DXMATRIX& root, AnimationObj& player) const;
  // Only the first root's tree.
  void UpdateSkin(const d3dx9::D3DXMATRIX& root, AnimationObj& player) const;

  uint32_t BoneCount() const { return static_cast<uint32_t>(mBones.size()); }
  const Bone& GetBone(uint32_t index) const { return mBones[index]; }
  const std::vector<Bone*>& Roots() const { return mRoots; }

  std::vector<BoneRecord> mRecords;

 private:
  std::vector<Bone> mBones;
  std::vector<Bone*> mRoots;
};
