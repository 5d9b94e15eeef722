/*
 * Pushes a cog with a constant acceleration by adding to the force of its Mobile Component.
 * SetOwner looks up that component and registers this one with the physics module; the destructor
 * takes it off again. Step changes nothing but the force, and turning that into motion is left to
 * others.
 */
#include "physics/AccelerateComponent.h"

#include "physics/MassComponent.h"
#include "physics/MobileComponent.h"
#include "physics/PhysicsZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"

AccelerateComponent::~AccelerateComponent() {
  // The module may already be gone at shutdown, hence the test.
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->RemoveAccelerate(this);
}

template <class A>
void AccelerateComponent::Fields(A& a) {
  a("Accel", Accel);
  a("UseGravity", UseGravity);
}

void AccelerateComponent::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void AccelerateComponent::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void AccelerateComponent::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void AccelerateComponent::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void AccelerateComponent::SetOwner(Cog* owner) {
  mOwner = owner;
  mBody = owner ? owner->GetPositional() : nullptr;
  if (!mBody) return;
  // Looked up once, so the Mobile Component must be on the cog before this call; one added later
  // is not noticed.
  mMobile = static_cast<MobileComponent*>(owner->GetComponent(MobileComponent::kCompID));
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->AddAccelerate(this);
}

void AccelerateComponent::Step() {
  if (!mMobile || (mBody->mFlags & PositionalCog::kAtRest)) return;
  Vector3 acceleration = Accel;
  if (UseGravity) acceleration += PhysicsZaxel::Instance()->Gravity;
  // Added, not assigned, so forces from other components stay. An acceleration of 2 on a mass of 5
  // adds 10, which divided by the mass is 2 again.
  mMobile->Force += acceleration * MassValueOf(mMobile->GetMass());
}
