/*
 * Integrates a body's spin: Step turns torque into a change of angular velocity through the
 * world-space inverse inertia, then that velocity into a change of the orientation. SetOwner has
 * to find a body before Step may run; it also registers the component with PhysicsZaxel, and the
 * destructor withdraws it. Momentum and Torque alone are streamed, and SetOwner copies Momentum
 * into the angular velocity.
 */
#include "physics/RotateComponent.h"

#include "physics/MassComponent.h"
#include "physics/PhysicsZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"

namespace {

constexpr float kSolidSphereFactor = 0.4f;

Matrix ZeroMatrix() {
  Matrix m;
  for (float& element : m.m) element = 0.0f;
  return m;
}

Matrix Diagonal(float value) {
  Matrix m = ZeroMatrix();
  m(0, 0) = m(1, 1) = m(2, 2) = value;
  return m;
}

}  // namespace

RotateComponent::RotateComponent() : mInertia(ZeroMatrix()), mInverseInertia(ZeroMatrix()) {}

RotateComponent::~RotateComponent() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->RemoveRotate(this);
}

template <class A>
void RotateComponent::Fields(A& a) {
  a("Momentum", Momentum);
  a("Torque", Torque);
}

void RotateComponent::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void RotateComponent::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void RotateComponent::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void RotateComponent::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void RotateComponent::SetOwner(Cog* owner) {
  mOwner = owner;
  mBody = owner ? owner->GetPositional() : nullptr;
  if (!mBody) return;
  mMass = static_cast<MassComponent*>(owner->GetComponent(MassComponent::kCompID));
  SetSphereInertia(1.0f);
  AngularVelocity = Momentum;
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->AddRotate(this);
}

void RotateComponent::SetSphereInertia(float radius) {
  // Mass 5 and radius 1 give 0.4 * 5 = 2 on the diagonal and 0.5 in the inverse.
  const float inertia = kSolidSphereFactor * MassValueOf(mMass) * radius * radius;
  mInertia = Diagonal(inertia);
  mInverseInertia = inertia != 0.0f ? Diagonal(1.0f / inertia) : ZeroMatrix();
}

Matrix RotateComponent::WorldInverseInertia() const {
  Matrix rotation = mBody ? mBody->Orientation.ToMatrix() : Matrix();
  return rotation * mInverseInertia * rotation.Transpose();
}

void RotateComponent::Step(float dt) {
  if (mBody->mFlags & PositionalCog::kAtRest) return;
  // The velocity changes first, so the turn below already uses the new one.
  AngularVelocity += WorldInverseInertia().TransformNormal(Torque) * dt;
  const Quaternion q = mBody->Orientation;
  const Quaternion spin = q * Quaternion(0.0f, AngularVelocity.x, AngularVelocity.y, AngularVelocity.z);
  // Adds half of dt times the spin product. From the identity, 2 rad/s about y for 0.1 s gives (1,
  // 0, 0.1, 0), slightly longer than 1, hence the Normalize.
  mBody->Orientation = q + Quaternion::Scale(0.5f * dt, spin);
  mBody->Orientation.Normalize();
}
