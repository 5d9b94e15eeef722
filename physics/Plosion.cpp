/*
 * Grows or shrinks a sphere step by step and changes the velocity of the mobile bodies inside it.
 * Init enters the plosion in the module's list and the quad tree, and Set gives it its values and
 * files it again. The module then calls Step until it returns false and destroys the cog. The quad
 * tree only narrows down the candidates; Push makes the exact distance test on both paths.
 */
#include "physics/Plosion.h"

#include <vector>

#include "physics/MobileComponent.h"
#include "physics/PhysicsZaxel.h"
#include "physics/QuadTree.h"
#include "zaxel/CoreEngine.h"

namespace {

// Below this squared size a radius, or a distance from the centre, is none.
constexpr float kNegligible = 1e-5f;

CogTypeRegistrar<Physics::Plosion> sRegistrar("Plosion");

}  // namespace

namespace Physics {

void Plosion::Register(CogClass& type) { type.AddComponent<&Plosion::mQuadTree>(QuadTreeComp::kCompID); }

Plosion::Plosion() = default;

Plosion::~Plosion() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->RemovePlosion(this);
}

void Plosion::Init(uint32_t) {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->AddPlosion(this);
  QuadTree::Update(&mQuadTree, mRadius);
}

void Plosion::Set(float speed, float startRadius, float endRadius, float strength, const Vector3& position) {
  mSpeed = speed;
  mStartRadius = startRadius;
  mRadius = startRadius;
  mEndRadius = endRadius < kMinEndRadius ? kMinEndRadius : endRadius;
  mStrength = strength;
  Position = position;
  // Position and radius decide the tree cell, so the entry must be filed again after both have
  // changed.
  QuadTree::Update(&mQuadTree, mRadius);
}

// A radius equal to the end radius has not ended yet. With a speed of 0, only a negligible radius
// ends the plosion.
bool Plosion::HasEnded() const {
  if (mSpeed > 0.0f && mRadius > mEndRadius) return true;
  if (mSpeed < 0.0f && mRadius < mEndRadius) return true;
  return mRadius * mRadius < kNegligible;
}

bool Plosion::Step(float dt) {
  // Grown before the test, so that a start radius of 0 can survive. At speed 0.2 the first step
  // gives 0.00333, whose square, 1.11e-5, is just above kNegligible.
  mRadius += mSpeed * dt;
  if (HasEnded()) return false;
  PhysicsZaxel* physics = PhysicsZaxel::Instance();
  if (physics->UseQuadTree) {
    QuadTree::Update(&mQuadTree, mRadius);
    std::vector<QuadTreeComp*>& candidates = physics->PlosionCandidates();
    // The buffer belongs to the module and is shared by all plosions, while Query only appends.
    candidates.clear();
    QuadTree::Query(&mQuadTree, candidates);
    for (QuadTreeComp* candidate : candidates) {
      Cog* owner = candidate->GetOwner();
      auto* mobile = owner ? static_cast<MobileComponent*>(owner->GetComponent(MobileComponent::kCompID)) : nullptr;
      if (mobile && mobile->GetBody()) Push(*mobile->GetBody());
    }
  } else {
    for (MobileComponent* mobile : physics->GetMobiles()) Push(*mobile->GetBody());
  }
  return true;
}

// The push falls linearly to zero at the edge: with strength 5 and radius 10, a body at distance 4
// gains 5 * (1 - 0.4) = 3.
void Plosion::Push(PositionalCog& target) const {
  const Vector3 offset = target.Position - Position;
  const float squared = offset.LengthSquared();
  // At the centre there is no direction to push in. The negated comparison also turns away NaN.
  if (squared < kNegligible || !(squared < mRadius * mRadius)) return;
  const float distance = offset.Length();
  target.Velocity += offset.GetNormalized() * (mStrength * (1.0f - distance / mRadius));
  // MobileComponent::Step skips bodies at rest, so without this the new velocity would not move
  // the target.
  target.mFlags &= ~PositionalCog::kAtRest;
}

}  // namespace Physics

Cog* CreatePlosion(float speed, float startRadius, float endRadius, float strength, const Vector3& position) {
  Cog* cog = CoreEngine::Instance()->GetCogControl().CreateAndSetup("Plosion");
  static_cast<Physics::Plosion*>(cog)->Set(speed, startRadius, endRadius, strength, position);
  return cog;
}
