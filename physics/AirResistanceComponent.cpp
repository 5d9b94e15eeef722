/*
 * Slows a cog by taking a share of its velocity off its Mobile Component's force. SetOwner finds
 * the body and the Mobile Component and registers with the physics module, and the destructor
 * undoes the registration.
 */
#include "physics/AirResistanceComponent.h"

#include "physics/MobileComponent.h"
#include "physics/PhysicsZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"

AirResistanceComponent::~AirResistanceComponent() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->RemoveAirResistance(this);
}

template <class A>
void AirResistanceComponent::Fields(A& a) {
  a("Scalar", Scalar);
}

void AirResistanceComponent::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void AirResistanceComponent::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void AirResistanceComponent::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void AirResistanceComponent::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void AirResistanceComponent::SetOwner(Cog* owner) {
  mOwner = owner;
  mBody = owner ? owner->GetPositional() : nullptr;
  if (!mBody) return;
  // Null when the cog has no Mobile Component yet, and Step then does nothing.
  mMobile = static_cast<MobileComponent*>(owner->GetComponent(MobileComponent::kCompID));
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->AddAirResistance(this);
}

void AirResistanceComponent::Step() {
  if (!mMobile) return;
  // A velocity of 10 with a Scalar of 0.5 takes off 5. Mass plays no part, so the same drag slows
  // a heavy cog less than a light one.
  mMobile->Force -= mBody->Velocity * Scalar;
}
