/*
 * Moves a cog by integrating its velocity and then its force, and keeps its quad-tree entry in
 * step with the new position. SetOwner looks up the body and the components beside it and joins
 * the module's list, from which Step is called. The destructor leaves that list if the module
 * still exists. Force carries over between steps and is the one member streamed.
 */
#include "physics/MobileComponent.h"

#include "physics/MassComponent.h"
#include "physics/PhysicsZaxel.h"
#include "physics/QuadTree.h"
#include "physics/QuadTreeComp.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"

MobileComponent::~MobileComponent() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->RemoveMobile(this);
}

template <class A>
void MobileComponent::Fields(A& a) {
  a("Force", Force);
}

void MobileComponent::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void MobileComponent::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void MobileComponent::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void MobileComponent::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void MobileComponent::SetOwner(Cog* owner) {
  mOwner = owner;
  mBody = owner ? owner->GetPositional() : nullptr;
  // Step uses mBody unchecked, so a component without a body must not join the list.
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
  // With unit mass and a step of 1/60 s, damping alone leaves 1 - 8/60, about 0.867, of the
  // velocity after the next step.
  Force = mBody->Velocity * -kDamping;
  if (mQuadTree) QuadTree::Move(mQuadTree);
}
