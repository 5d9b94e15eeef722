#pragma once
// A short-lived cog that pushes moving objects away from a point (an
// explosion) or, with a negative strength, pulls them toward it. Its radius
// changes at a fixed speed from the start radius toward the end radius;
// every physics step it changes the velocity of every mobile object inside,
// more near the centre, and once the radius passes the end radius the
// physics module destroys it.

#include <cstdint>
#include <string>

#include "physics/QuadTreeComp.h"
#include "zaxel/Cog.h"

namespace Physics {

class Plosion : public CogOf<Plosion, PositionalCog> {
 public:
  // The smallest end radius Set accepts.
  static constexpr float kMinEndRadius = 0.0001f;

  static void Register(CogClass& type);

  Plosion();
  ~Plosion() override;
  Plosion(const Plosion&) = delete;
  Plosion& operator=(const Plosion&) = delete;

  const char* GetTypeName() const override { return "Physics::Plosion"; }
  std::string GetName() const override { return "A Physical Plosion"; }
  // Joins the module's plosion list and files itself with its radius.
  void Init(uint32_t value) override;

  void Set(float speed, float startRadius, float endRadius, float strength, const Vector3& position);
  // One physics step; false once the plosion has ended.
  bool Step(float dt);

  float GetSpeed() const { return mSpeed; }
  float GetEndRadius() const { return mEndRadius; }
  float GetStartRadius() const { return mStartRadius; }
  float GetRadius() const { return mRadius; }
  float GetStrength() const { return mStrength; }
  QuadTreeComp& GetQuadTreeComp() { return mQuadTree; }

 private:
  bool HasEnded() const;
  void Push(PositionalCog& target) const;

  QuadTreeComp mQuadTree{1.0f};
  float mSpeed = 0.2f;
  float mEndRadius = 2.0f;
  float mStartRadius = 0.0f;
  float mRadius = 0.0f;
  // Nothing but Set gives a strength: a plosion read from a stream pushes
  // nothing until it is set.
  float mStrength = 0.0f;
};

}  // namespace Physics

// Creates and sets up a "Plosion" cog under the next free id and sets it.
Cog* CreatePlosion(float speed, float startRadius, float endRadius, float strength, const Vector3& position);
