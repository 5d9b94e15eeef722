/*
 * Plays one clip at a time for a model instance and keeps its bone palette current. Clips come
 * from shared animation files, held by reference, or are added singly by pointer; SetAnimation
 * picks one by index. Update moves the time first and then starts the skeleton walk with this
 * object, so the palette matches the new time.
 */
#include "graphics/AnimationObj.h"

#include "graphics/GraphicsZaxel.h"
#include "graphics/Skeleton.h"
#include "graphics/ZMLoader.h"
#include "zaxel/Assert.h"

using namespace d3dx9;

AnimationObj::~AnimationObj() { Clear(); }

void AnimationObj::Clear() {
  // Releasing may delete an animation along with its clips, so the clip pointers and mCurrent are
  // dropped in the same call.
  for (Animation* animation : mHeld) animation->Release();
  mHeld.clear();
  mAnimations.clear();
  mCurrent = nullptr;
  mAnimationCount = 0;
  mPalette.clear();
  mKeyStart.clear();
  playing = true;
  looping = false;
  time = 0.0f;
}

void AnimationObj::SetBoneCount(uint32_t n) {
  mPalette.assign(n, D3DXMATRIX());
  mKeyStart.assign(n, 0);
}

void AnimationObj::AddAnimationFile(const std::string& fileName) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (!graphics) return;
  ZMLoader loader;
  Animation* animation = graphics->mAnimationManager.Acquire(fileName, loader);
  if (!animation) return;
  for (uint32_t i = 0; i < animation->ClipCount(); ++i) {
    // Stores the clip's address inside the animation; the reference kept in mHeld is what keeps it
    // valid.
    mAnimations.push_back(&animation->GetClip(i));
    ++mAnimationCount;
  }
  mHeld.push_back(animation);
}

// The clip must outlive its use here, as no reference is taken. After a file with two clips, this
// returns index 2 while the animation count stays 2.
uint32_t AnimationObj::AddAnimation(Clip* clip) {
  mAnimations.push_back(clip);
  return static_cast<uint32_t>(mAnimations.size() - 1);
}

void AnimationObj::SetAnimation(int32_t index, bool loop) {
  if (index < 0 || uint32_t(index) >= mAnimations.size()) {
    Assert("uint(animationindex) < Animations.size()", "AnimationObj", 62,
           "Invalid Animation Index");
  }
  looping = loop;
  mCurrent = mAnimations[size_t(index)];
  Reset();
}

void AnimationObj::Reset() {
  time = 0.0f;
  for (uint32_t& start : mKeyStart) start = 0;
}

void AnimationObj::Advance(float dt) {
  if (!playing || !mCurrent) return;
  time += dt * mCurrent->speed;
  // Landing exactly on the length does not end the clip. Past it, a looping clip restarts at 0 and
  // drops the excess: length 2, time 1.9 and a step of 0.2 give 0, not 0.1. Otherwise the last
  // pose is held and playing stops.
  if (time > mCurrent->length) {
    if (looping) {
      time = 0.0f;
    } else {
      time = mCurrent->length;
      playing = false;
    }
  }
}

bool AnimationObj::Update(const Skeleton* skeleton, float dt, const D3DXMATRIX& root) {
  if (mAnimations.empty() || !mCurrent) return false;
  Advance(dt);
  // Runs even when playing is false, so a paused model still follows a changed root.
  if (skeleton) skeleton->UpdateHierarchy(root, *this);
  return true;
}

D3DXMATRIX AnimationObj::GetBoneLocal(uint32_t bone) {
  Quaternion rotation;
  Vector3 position;
  if (mCurrent) mCurrent->Sample(bone, *this, rotation, position);
  return KeyMatrix(rotation, position);
}

void AnimationObj::CheckTracks(uint32_t boneCount, const std::string& owner) const {
  for (const Clip* clip : mAnimations) {
    if (clip->tracks.size() < boneCount) {
      Assert("clip->tracks.size() >= boneCount", "AnimationObj", __LINE__,
             "Animation has fewer tracks (" + std::to_string(clip->tracks.size()) +
                 ") than bones (" + std::to_string(boneCount) + ") in " + owner);
    }
  }
}

void AnimationObj::SetPaletteEntry(uint32_t index, const D3DXMATRIX& matrix) {
  if (index < mPalette.size()) mPalette[index] = matrix;
}

// Returns a reference so the caller can store where its key search ended. It is invalid after
// SetBoneCount or Clear.
uint32_t& AnimationObj::KeyStart(uint32_t track) {
  if (track < mKeyStart.size()) return mKeyStart[track];
  // A track past the palette samples from the first key each time.
  mSpareKeyStart = 0;
  return mSpareKeyStart;
}
