#pragma once
// The animation player of one model instance: the clips it may play (shared,
// not owned), the one it plays, the time within it, and the palette of bone
// matrices the skeleton walk writes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx9/D3DX9Math.h"

class Animation;
class Clip;
class Skeleton;

class AnimationObj {
 public:
  AnimationObj() = default;
  // Gives back the held animation assets.
  ~AnimationObj();
  AnimationObj(const AnimationObj&) = delete;
  AnimationObj& operator=(const AnimationObj&) = delete;

  // Back to the constructed state: the held animations given back, no
  // clips, an empty palette.
  void Clear();
  // Palette of n matrices; n key start indices of 0.
  void SetBoneCount(uint32_t n);
  // Appends the clips of the file's animation (kept with one reference).
  void AddAnimationFile(const std::string& fileName);
  // Appends the clip (not owned) and returns its index; the animation
  // count is unchanged.
  uint32_t AddAnimation(Clip* clip);
  // An index out of range is fatal ("Invalid Animation Index"). Playing is
  // left as it is.
  void SetAnimation(int32_t index, bool looping);
  // Time 0, every key start index 0.
  void Reset();
  // Advances the time while playing; nothing without a current clip.
  void Advance(float dt);
  // Without clips or without a current clip: false, nothing done.
  // Otherwise advances and refills the palette from the skeleton's trees
  // (when there is a skeleton).
  bool Update(const Skeleton* skeleton, float dt, const d3dx9::D3DXMATRIX& root);
  // The bone's matrix from the current clip at the current time; the
  // identity when the clip has no track for it.
  d3dx9::D3DXMATRIX GetBoneLocal(uint32_t bone);
  // Fatal when a clip has fewer tracks than the given bone count.
  void CheckTracks(uint32_t boneCount, const std::string& owner) const;

  Clip* GetCurrentClip() const { return mCurrent; }
  uint32_t GetAnimationCount() const { return mAnimationCount; }
  const std::vector<Clip*>& GetAnimations() const { return mAnimations; }
  // Writes out of range are dropped.
  void SetPaletteEntry(uint32_t index, const d3dx9::D3DXMATRIX& matrix);
  const std::vector<d3dx9::D3DXMATRIX>& GetPalette() const { return mPalette; }
  uint32_t& KeyStart(uint32_t track);

  bool playing = true;
  float time = 0.0f;
  bool looping = false;

 private:
  uint32_t mAnimationCount = 0;
  std::vector<uint32_t> mKeyStart;
  std::vector<d3dx9::D3DXMATRIX> mPalette;
  Clip* mCurrent = nullptr;
  std::vector<Clip*> mAnimations;
  std::vector<Animation*> mHeld;
  uint32_t mSpareKeyStart = 0;
};
