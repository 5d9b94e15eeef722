#include "physics/AccelerateComponent.h"

#include "physics/MassComponent.h"
#include "physics/MobileComponent.h"
#include "physics/PhysicsZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"

AccelerateComponent::~AccelerateComponent() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->RemoveAccelerate(this);
}

void AccelerateComponent::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, 0);
  writer.Write("Accel", Accel);
  writer.Write("UseGravity", UseGravity);
}

void AccelerateComponent::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("Accel", Accel);
  reader.Read("UseGravity", UseGravity);
}

void AccelerateComponent::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, 0);
  stream.Write(Accel);
  stream.Write(UseGravity);
}

void AccelerateComponent::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.Read(Accel);
  stream.Read(UseGravity);
}

void AccelerateComponent::SetOwner(Cog* owner) {
  mOwner = owner;
  mBody = owner ? owner->GetPositional() : nullptr;
  if (!mBody) return;
  mMobile = static_cast<MobileComponent*>(owner->GetComponent(MobileComponent::kCompID));
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->AddAccelerate(this);
}

void AccelerateComponent::Step() {
  if (!mMobile || (mBody->mFlags & PositionalCog::kAtRest)) return;
  Vector3 acceleration = Accel;
  if (UseGravity) acceleration += PhysicsZaxel::Instance()->Gravity;
  mMobile->Force += acceleration * MassValueOf(mMobile->GetMass());
}
