#include "physics/AirResistanceComponent.h"

#include "physics/MobileComponent.h"
#include "physics/PhysicsZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"

AirResistanceComponent::~AirResistanceComponent() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->RemoveAirResistance(this);
}

void AirResistanceComponent::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, 0);
  writer.Write("Scalar", Scalar);
}

void AirResistanceComponent::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("Scalar", Scalar);
}

void AirResistanceComponent::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, 0);
  stream.Write(Scalar);
}

void AirResistanceComponent::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.Read(Scalar);
}

void AirResistanceComponent::SetOwner(Cog* owner) {
  mOwner = owner;
  mBody = owner ? owner->GetPositional() : nullptr;
  if (!mBody) return;
  mMobile = static_cast<MobileComponent*>(owner->GetComponent(MobileComponent::kCompID));
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->AddAirResistance(this);
}

void AirResistanceComponent::Step() {
  if (!mMobile) return;
  mMobile->Force -= mBody->Velocity * Scalar;
}
