#pragma once
// The procedural bone animator of the queens: each frame it overwrites the
// first key of some tracks of its model's current clip with rotations or
// positions that turn with time, so the model's node skeleton shows
// spinning or orbiting parts. An extra object of a Basic Graphic Info,
// which owns it and updates it every frame.

#include <cstdint>
#include <string>

#include "graphics/BasicGraphicInfo.h"
#include "zaxel/ZaxelMath.h"

class Model;
struct KeyFrame;

class Animate : public GraphicExtra {
 public:
  // Mode 0: the model's own animation; 1: orbiting parts; 2: spinning
  // parts.
  enum Mode : int32_t { kOwnAnimation = 0, kOrbit = 1, kSpin = 2 };
  // Radians per second of frame time.
  static constexpr float kTurnRate = 4.0f;

  // The factory the game logic uses; the name is not used.
  static Animate* Create(const std::string& name);

  // Binds the owner's Model; time and mode 0.
  void Init(Cog* cog) override;
  void Update(float frameTime) override;
  // Mode 0 sets the model's player playing again.
  void SetMode(int32_t mode) override;

  float GetTime() const { return mTime; }
  int32_t GetMode() const { return mMode; }
  const Quaternion& GetRotation() const { return mRotation; }

 private:
  // Key 0 of the track, or null when the clip lacks it.
  KeyFrame* FirstKey(uint32_t track) const;
  void Spin();
  void Orbit();

  float mTime = 0.0f;
  Model* mModel = nullptr;
  int32_t mMode = kOwnAnimation;
  Quaternion mRotation;
};
