// The collider's plane test and its collision response.

#include <cmath>

#include "physics/BoundingVolume.h"
#include "physics/Collider.h"
#include "physics/FrictionComponent.h"
#include "physics/MassComponent.h"
#include "physics/QuadTree.h"
#include "physics/RotateComponent.h"
#include "zaxel/Cog.h"

namespace {

// An impulse needs a body that can take it: none when nothing gives way.
bool CanTakeImpulse(float inverseMass) { return inverseMass > 0.0f && std::isfinite(inverseMass); }

}  // namespace

// The distance is signed, so a centre behind the plane touches however deep it is. With radius 2,
// a distance of 0.5 moves the owner 1.5 along the normal, and a distance of -3 moves it 5.
bool Collider::TestPlane(const Plane& plane, Contact& contact) const {
  if (!mBounding) return false;
  const float radius = mBounding->BoundingRadius;
  const float distance = plane.Distance(mBody->Position + mBounding->CenterMass);
  // Exact touching counts, unlike in TestSphere. Written as a negation, the test also rejects a
  // NaN distance.
  if (!(distance <= radius)) return false;
  const Vector3 normal = plane.Normal();
  contact.correctedPosition = mBody->Position + normal * (radius - distance);
  contact.point = contact.correctedPosition - normal * radius;
  contact.normal = normal;
  return true;
}

void Collider::Respond(const Contact& contact, Collider* other) {
  // The move comes first because the velocities and lever arms below are measured from Position.
  mBody->Position = contact.correctedPosition;
  const Vector3& n = contact.normal;
  const Vector3& point = contact.point;
  Vector3 relative = VelocityAt(point) - (other ? other->VelocityAt(point) : Vector3());
  const float approach = relative.Dot(n);
  // The normal points toward this body, so a negative approach means closing.
  if (!(approach < 0.0f)) return;  // separating: no impulse

  const float restitution = other ? (Restitution + other->Restitution) * 0.5f : Restitution;
  const float inverseMass = EffectiveInverseMass(other, n, point);
  if (CanTakeImpulse(inverseMass)) {
    // With restitution 0.5, approach -4 and inverse mass 2, j is 3. That changes the approach by
    // 6, to +2, half the closing speed.
    const float j = -(1.0f + restitution) * approach / inverseMass;
    const Vector3 impulse = n * j;
    ApplyImpulse(impulse, point);
    // EffectiveInverseMass counts the other body under this same condition. The two must agree, or
    // j would be sized for a different pair.
    const bool otherMoves = other && other->mMobile;
    if (otherMoves) {
      other->mBody->mFlags &= ~PositionalCog::kAtRest;
      other->ApplyImpulse(-impulse, point);
    }
    // Friction runs after the normal impulse, whose size j limits it.
    if (mFriction) ApplyFriction(other, n, point, j);
  }
  if (mQuadTree) QuadTree::Move(mQuadTree);
}

void Collider::ApplyFriction(Collider* other, const Vector3& normal, const Vector3& point, float normalImpulse) {
  // Read afresh, since the normal impulse has changed both velocities.
  Vector3 relative = VelocityAt(point) - (other ? other->VelocityAt(point) : Vector3());
  Vector3 slide = relative - normal * relative.Dot(normal);
  if (slide.IsZero()) return;
  const Vector3 tangent = slide.GetNormalized();
  const float inverseMass = EffectiveInverseMass(other, tangent, point);
  if (!CanTakeImpulse(inverseMass)) return;
  // The impulse that would end the slide. For slide 3 and inverse mass 0.5 it is 6: with a normal
  // impulse of 10, Static 0.7 allows 7 and the slide stops, while Static 0.5 with Kinetic 0.4
  // gives 4 and leaves a slide of 1.
  const float stopping = slide.Length() / inverseMass;
  // Only this collider's coefficients count.
  const float friction = stopping <= normalImpulse * mFriction->Static ? stopping : normalImpulse * mFriction->Kinetic;
  ApplyImpulse(tangent * -friction, point);
  if (other && other->mMobile) other->ApplyImpulse(tangent * friction, point);
}

Vector3 Collider::VelocityAt(const Vector3& point) const {
  Vector3 velocity = mBody->Velocity;
  // Arm cross angular velocity sets the sign of rotation; ApplyImpulse and TurningInverseMass
  // depend on the same order.
  if (mRotate) velocity += (point - mBody->Position).Cross(mRotate->AngularVelocity);
  return velocity;
}

void Collider::ApplyImpulse(const Vector3& impulse, const Vector3& point) {
  mBody->Velocity += impulse * InverseMassOf(mMass);
  if (mRotate) {
    mRotate->AngularVelocity += mRotate->WorldInverseInertia().TransformNormal(impulse.Cross(point - mBody->Position));
  }
}

namespace {

// The turning share of a body's inverse mass along a direction at a point.
float TurningInverseMass(const RotateComponent& rotate, const Vector3& position, const Vector3& direction,
                         const Vector3& point) {
  const Vector3 arm = point - position;
  const Vector3 turn = rotate.WorldInverseInertia().TransformNormal(direction.Cross(arm));
  return arm.Cross(turn).Dot(direction);
}

}  // namespace

// The velocity gained along direction at point per unit impulse, summed over the bodies that can
// move.
float Collider::EffectiveInverseMass(const Collider* other, const Vector3& direction, const Vector3& point) const {
  float k = InverseMassOf(mMass);
  if (mRotate) k += TurningInverseMass(*mRotate, mBody->Position, direction, point);
  if (other && other->mMobile) {
    k += InverseMassOf(other->mMass);
    if (other->mRotate) k += TurningInverseMass(*other->mRotate, other->mBody->Position, direction, point);
  }
  return k;
}
