/*
 * Turns accumulated frame time into angles and writes the resulting rotations or positions into
 * the first keys of the model's current clip. Init finds the model and resets time and mode, so a
 * mode has to be set after it. Update then advances the time and runs Spin or Orbit, which reach
 * their keys through FirstKey and change nothing when one is absent.
 */
#include "graphics/Animate.h"

#include "graphics/Model.h"
#include "graphics/Skeleton.h"
#include "zaxel/Cog.h"

namespace {

// Radians, about 86 degrees, by which the later parts run ahead of the first.
constexpr float kPhase = 1.5f;
constexpr float kOrbitRadius = 4.0f;

Vector3 Normalized(float x, float y, float z) { return Vector3(x, y, z).GetNormalized(); }

}  // namespace

Animate* Animate::Create(const std::string&) { return new Animate(); }

void Animate::Init(Cog* cog) {
  mModel = cog ? static_cast<Model*>(cog->GetComponent(Model::kCompID)) : nullptr;
  mTime = 0.0f;
  mMode = kOwnAnimation;
}

void Animate::SetMode(int32_t mode) {
  mMode = mode;
  if (mode == kOwnAnimation && mModel) mModel->GetAnimation().playing = true;
}

// Points into the clip itself, so a write through it changes the clip's stored key.
KeyFrame* Animate::FirstKey(uint32_t track) const {
  Clip* clip = mModel ? mModel->GetAnimation().GetCurrentClip() : nullptr;
  if (!clip || track >= clip->tracks.size() || clip->tracks[track].keys.empty()) return nullptr;
  return &clip->tracks[track].keys[0];
}

void Animate::Spin() {
  KeyFrame* first = FirstKey(1);
  KeyFrame* second = FirstKey(2);
  if (!first || !second) return;
  mRotation = Quaternion::FromAxisAngle(Normalized(1, 0, 1), mTime);
  first->rotation = mRotation;
  mRotation = Quaternion::FromAxisAngle(Normalized(1, 0, 0), mTime + kPhase);
  second->rotation = mRotation;
}

void Animate::Orbit() {
  KeyFrame* first = FirstKey(1);
  KeyFrame* second = FirstKey(2);
  KeyFrame* third = FirstKey(3);
  if (!first || !second || !third) return;
  // Each start position is at right angles to its axis, so the part keeps a full circle of radius
  // 4.
  Vector3 position(0, kOrbitRadius, 0);
  mRotation = Quaternion::FromAxisAngle(Normalized(1, 0, 1), mTime);
  mRotation.Rotate(position);
  first->position = position;
  position = Vector3(0, -kOrbitRadius, 0);
  mRotation = Quaternion::FromAxisAngle(Normalized(1, 0, -1), mTime + kPhase);
  mRotation.Rotate(position);
  second->position = position;
  position = Vector3(0, 0, kOrbitRadius);
  mRotation = Quaternion::FromAxisAngle(Normalized(0, 1, 0), mTime + kPhase);
  mRotation.Rotate(position);
  third->position = position;
}

void Animate::Update(float frameTime) {
  // Time also runs in mode 0, so a later switch starts at the angle reached by then. At 4 radians
  // per second, 0.25 s adds 1 radian and a full turn takes about 1.57 s.
  mTime += frameTime * kTurnRate;
  if (mMode == kSpin) {
    Spin();
  } else if (mMode == kOrbit) {
    Orbit();
  }
}
