#include "physics/Collider.h"

#include <vector>

#include "physics/BoundingVolume.h"
#include "physics/FrictionComponent.h"
#include "physics/HeightMap.h"
#include "physics/MassComponent.h"
#include "physics/MobileComponent.h"
#include "physics/PhysicsZaxel.h"
#include "physics/QuadTree.h"
#include "physics/QuadTreeComp.h"
#include "physics/RotateComponent.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"

Collider::~Collider() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->RemoveCollider(this, IsMoving());
}

template <class A>
void Collider::Fields(A& a) {
  a("Restitution", Restitution);
  a("CollideWithHeightmap", CollideWithHeightmap);
}

void Collider::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void Collider::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void Collider::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void Collider::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void Collider::SetOwner(Cog* owner) {
  mOwner = owner;
  mBody = owner ? owner->GetPositional() : nullptr;
  if (!mBody) return;
  mMobile = static_cast<MobileComponent*>(owner->GetComponent(MobileComponent::kCompID));
  mBounding = static_cast<BoundingVolume*>(owner->GetComponent(BoundingVolume::kCompID));
  mFriction = static_cast<FrictionComponent*>(owner->GetComponent(FrictionComponent::kCompID));
  mMass = static_cast<MassComponent*>(owner->GetComponent(MassComponent::kCompID));
  mRotate = static_cast<RotateComponent*>(owner->GetComponent(RotateComponent::kCompID));
  mQuadTree = static_cast<QuadTreeComp*>(owner->GetComponent(QuadTreeComp::kCompID));
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->AddCollider(this, IsMoving());
}

void Collider::Step() {
  // An object that came to rest sits out one step.
  if (mBody->mFlags & PositionalCog::kAtRest) {
    mBody->mFlags &= ~PositionalCog::kAtRest;
    return;
  }
  // Without a sphere there is nothing to test.
  if (!mBounding) return;
  if (mQuadTree && PhysicsZaxel::Instance()->UseQuadTree) {
    CollideWithQuadTree();
  } else {
    CollideWithLists();
  }
  if (CollideWithHeightmap && HeightMap::HasData()) CollideWithTerrain();
}

void Collider::CollideWithQuadTree() {
  std::vector<QuadTreeComp*>& candidates = PhysicsZaxel::Instance()->ColliderCandidates();
  candidates.clear();
  QuadTree::Query(mQuadTree, candidates);
  for (size_t k = 0; k < candidates.size(); ++k) {
    QuadTreeComp* candidate = candidates[k];
    if (candidate == mQuadTree || !candidate->GetCollider()) continue;
    CollideWithObject(candidate->GetCollider());
  }
}

void Collider::CollideWithLists() {
  PhysicsZaxel* physics = PhysicsZaxel::Instance();
  const std::vector<Collider*>& moving = physics->GetMovingColliders();
  for (size_t k = 0; k < moving.size(); ++k) {
    if (moving[k] != this) CollideWithObject(moving[k]);
  }
  const std::vector<Collider*>& fixed = physics->GetStaticColliders();
  for (size_t k = 0; k < fixed.size(); ++k) CollideWithObject(fixed[k]);
}

void Collider::CollideWithObject(Collider* other) {
  Contact contact;
  if (!TestSphere(*other, contact)) return;
  SendCollideObj(*other, contact);
  Respond(contact, other);
}

void Collider::CollideWithTerrain() {
  std::vector<Plane>& planes = PhysicsZaxel::Instance()->TerrainPlanes();
  planes.clear();
  HeightMap::CollisionPlanes(mBody->Position, mBounding->BoundingRadius, planes);
  Vector3 summedNormal, summedPoint;
  int count = 0;
  for (const Plane& plane : planes) {
    Contact contact;
    if (!TestPlane(plane, contact)) continue;
    summedNormal = (summedNormal + contact.normal).GetNormalized();
    summedPoint += contact.point;
    ++count;
  }
  if (count > 0) {
    Vector3 normal = summedNormal.GetNormalized();
    Vector3 point = summedPoint / static_cast<float>(count);
    Plane averaged{normal.x, normal.y, normal.z, -point.Dot(normal)};
    Contact contact;
    if (TestPlane(averaged, contact)) {
      SendCollide(contact);
      Respond(contact, nullptr);
      if (mBody->Velocity.LengthSquared() < PhysicsZaxel::Instance()->MinSpeed) ComeToRest();
      return;  // on the ground: the walls wait for the next step
    }
  }
  CollideWithWalls();
}

void Collider::CollideWithWalls() {
  const std::vector<Plane>& walls = PhysicsZaxel::Instance()->mWorldPlanes;
  for (size_t k = 0; k < walls.size(); ++k) {
    Contact contact;
    if (!TestPlane(walls[k], contact)) continue;
    SendCollide(contact);
    Respond(contact, nullptr);
  }
}

void Collider::ComeToRest() {
  mBody->Velocity = Vector3();
  if (mRotate) mRotate->AngularVelocity = Vector3();
  mBody->mFlags |= PositionalCog::kAtRest;
}

void Collider::SendCollideObj(const Collider& other, const Contact& contact) {
  uint32_t otherId = other.GetOwner() ? other.GetOwner()->GetID() : 0;
  Param block(otherId, contact.normal, contact.correctedPosition, contact.point);
  mOwner->CallFunction("CollideObj", block);
}

void Collider::SendCollide(const Contact& contact) {
  Param block(contact.normal, contact.correctedPosition, contact.point);
  mOwner->CallFunction("Collide", block);
}
