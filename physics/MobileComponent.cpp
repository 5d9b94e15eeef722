#include "physics/MobileComponent.h"

#include "physics/MassComponent.h"
#include "physics/PhysicsZaxel.h"
#include "physics/QuadTree.h"
#include "physics/QuadTreeComp.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"

MobileComponent::~MobileComponent() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->RemoveMobile(this);
}

void MobileComponent::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, 0);
  writer.Write("Force", Force);
}

void MobileComponent::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("Force", Force);
}

void MobileComponent::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, 0);
  stream.Write(Force);
}

void MobileComponent::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.Read(Force);
}

void MobileComponent::SetOwner(Cog* owner) {
  mOwner = owner;
  mBody = owner ? owner->GetPositional() : nullptr;
  if (!mBody) return;
  mMass = static_cast<MassComponent*>(owner->GetComponent(MassComponent::kCompID));
  mQuadTree = static_cast<QuadTreeComp*>(owner->GetComponent(QuadTreeComp::kCompID));
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->AddMobile(this);
}

void MobileComponent::Step(float dt) {
  if (mBody->mFlags & PositionalCog::kAtRest) return;
  mBody->Position += mBody->Velocity * dt;
  const float massVal = MassValueOf(mMass);
  if (massVal != 0.0f) mBody->Velocity += (Force / massVal) * dt;
  Force = mBody->Velocity * -kDamping;
  if (mQuadTree) QuadTree::Move(mQuadTree);
}
