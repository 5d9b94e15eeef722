#include "physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "physics/AccelerateComponent.h"
#include "physics/BoundingVolume.h"
#include "physics/Float4.h"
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
  mAccelerate = static_cast<AccelerateComponent*>(owner->GetComponent(AccelerateComponent::kCompID));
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

namespace {

using physics_simd::Float4;
using physics_simd::Splat;

// Bit k set when planes[k] (of four) lies within radius of the point by
// Plane::Distance, computed as it computes it.
int PlanesWithin(const Plane* planes, const Vector3& point, float radius) {
  Float4 nx = physics_simd::Load(&planes[0].nx), ny = physics_simd::Load(&planes[1].nx);
  Float4 nz = physics_simd::Load(&planes[2].nx), d = physics_simd::Load(&planes[3].nx);
  Transpose(nx, ny, nz, d);
  const Float4 distance = nx * Splat(point.x) + ny * Splat(point.y) + nz * Splat(point.z) + d;
  return Lanes(distance <= Splat(radius));
}

// Candidates farther apart than this share over the summed radii (squared)
// cannot touch; closer ones get the exact test.
constexpr float kSurelyApart = 1.0001f;

// Below this squared length the centres coincide and the normal is up.
constexpr float kCoincident = 1e-5f;
const Vector3 kUp(0.0f, 1.0f, 0.0f);

}  // namespace

bool Collider::SurelyApart(const Collider& other) const {
  return !mBounding || SurelyApart(mBounding->BoundingRadius, mBody->Position, other);
}

bool Collider::SurelyApart(float radius, const Vector3& position, const Collider& other) {
  if (!other.mBounding || !other.mBody) return true;
  const float reach = radius + other.mBounding->BoundingRadius;
  return (other.mBody->Position - position).LengthSquared() > reach * reach * kSurelyApart;
}

bool Collider::TestSphere(const Collider& other, Contact& contact) const {
  if (SurelyApart(other)) return false;
  const float radius = mBounding->BoundingRadius;
  const float otherRadius = other.mBounding->BoundingRadius;
  const float reach = radius + otherRadius;
  const float distance = std::sqrt((other.mBody->Position - mBody->Position).LengthSquared());
  if (!(distance < reach)) return false;
  Vector3 normal = (mBody->Position + mBounding->CenterMass) - (other.mBody->Position + other.mBounding->CenterMass);
  if (normal.LengthSquared() < kCoincident) normal = kUp;
  normal.Normalize();
  const float penetration = radius + otherRadius - distance;
  contact.correctedPosition = mBody->Position + normal * penetration;
  contact.point = contact.correctedPosition - normal * radius;
  contact.normal = normal;
  return true;
}

// The candidates are tested as the tree hands them over, most of them far
// apart and so never gathered. Nothing changes until the first contact is
// answered, so from the first touching candidate on the rest are collected
// as the query would list them and worked through in order, exactly as a
// list from the query would be.
struct Collider::CandidateScan {
  Collider* self;
  std::vector<QuadTreeComp*>* from;  // the touching candidate and all after it
  bool touched = false;
};

int Collider::CandidatesNear(QuadTreeComp* const* four, const QuadTreeComp* own, float radius,
                             const Vector3& position) {
  int valid = 0;
  float otherRadius[4], x[4], y[4], z[4];
  for (int lane = 0; lane < 4; ++lane) {
    const Collider* other = four[lane]->GetCollider();
    const bool near = other && four[lane] != own && other->mBounding && other->mBody;
    valid |= near << lane;
    otherRadius[lane] = near ? other->mBounding->BoundingRadius : 0.0f;
    const Vector3 at = near ? other->mBody->Position : Vector3();
    x[lane] = at.x, y[lane] = at.y, z[lane] = at.z;
  }
  const Float4 reach = Splat(radius) + physics_simd::Load(otherRadius);
  const Float4 bx = physics_simd::Load(x) - Splat(position.x);
  const Float4 by = physics_simd::Load(y) - Splat(position.y);
  const Float4 bz = physics_simd::Load(z) - Splat(position.z);
  const Float4 squared = bx * bx + by * by + bz * bz;
  return valid & Lanes(~(squared > reach * reach * Splat(kSurelyApart)));
}

void Collider::ScanCandidates(void* context, QuadTreeComp* const* candidates, size_t count) {
  CandidateScan& scan = *static_cast<CandidateScan*>(context);
  const Collider& self = *scan.self;
  size_t k = 0;
  if (!scan.touched) {
    if (!self.mBounding) return;  // every candidate is apart
    // Until a contact is answered the sphere stays where it is. Four at a
    // time, the candidates SurelyApart would pass over are told apart by its
    // own test; only the others get the exact one.
    const float radius = self.mBounding->BoundingRadius;
    const Vector3 position = self.mBody->Position;
    Contact contact;
    auto touches = [&](size_t at) {
      const Collider* other = candidates[at]->GetCollider();
      if (!other || candidates[at] == self.mQuadTree || SurelyApart(radius, position, *other)) return false;
      return self.TestSphere(*other, contact);
    };
    size_t first = count;  // the first touching candidate
    for (size_t at = 0; at < count && first == count;) {
      if (at + 4 > count) {
        if (touches(at)) first = at;
        ++at;
        continue;
      }
      for (int near = CandidatesNear(candidates + at, self.mQuadTree, radius, position); near != 0; near &= near - 1) {
        const size_t lane = at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(near)));
        if (touches(lane)) {
          first = lane;
          break;
        }
      }
      at += 4;
    }
    if (first == count) return;
    k = first;
    scan.touched = true;
  }
  scan.from->insert(scan.from->end(), candidates + k, candidates + count);
}

void Collider::CollideWithQuadTree() {
  std::vector<QuadTreeComp*>& candidates = PhysicsZaxel::Instance()->ColliderCandidates();
  candidates.clear();
  CandidateScan scan{this, &candidates};
  QuadTree::ForEachCandidate(mQuadTree, &Collider::ScanCandidates, &scan);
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

bool Collider::Floats() const { return !mAccelerate || !mAccelerate->UseGravity; }

void Collider::CollideWithTerrain() {
  std::vector<Plane>& planes = PhysicsZaxel::Instance()->TerrainPlanes();
  planes.clear();
  // A grid point's tangent plane goes on without end: the wall of a steep
  // crater would stand as a wall at every height above it, and it once held
  // hovering queens in mid-air for good. A body that nothing pulls down and
  // that is wholly above every grid point whose plane it is tested against
  // cannot touch the ground there. Falling and resting bodies keep every
  // plane: they settle on slopes by them.
  const float bottom = mBody->Position.y + mBounding->CenterMass.y - mBounding->BoundingRadius;
  if (Floats() && bottom > HeightMap::HighestPlanePoint(mBody->Position, mBounding->BoundingRadius)) {
    CollideWithWalls();
    return;
  }
  HeightMap::CollisionPlanes(mBody->Position, mBounding->BoundingRadius, planes);
  Vector3 summedNormal, summedPoint;
  int count = 0;
  // Most planes lie farther than the radius: four at a time, the ones that
  // TestPlane passes are picked out by its own distance test, and only those
  // get the full test.
  const Vector3 centre = mBody->Position + mBounding->CenterMass;
  const size_t whole = planes.size() / 4 * 4;
  Contact onPlane;
  auto add = [&](const Plane& plane) {
    if (!TestPlane(plane, onPlane)) return;
    summedNormal = (summedNormal + onPlane.normal).GetNormalized();
    summedPoint += onPlane.point;
    ++count;
  };
  for (size_t k = 0; k < whole; k += 4) {
    int touching = PlanesWithin(&planes[k], centre, mBounding->BoundingRadius);
    for (size_t lane = k; touching != 0; ++lane, touching >>= 1) {
      if (touching & 1) add(planes[lane]);
    }
  }
  for (size_t k = whole; k < planes.size(); ++k) add(planes[k]);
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
    // Walls that TestPlane would pass over are skipped four at a time, by
    // its own distance test from where the owner is now: each contact
    // answered moves it.
    if (k + 4 <= walls.size()) {
      const int touching = PlanesWithin(&walls[k], mBody->Position + mBounding->CenterMass, mBounding->BoundingRadius);
      if (touching == 0) {
        k += 3;
        continue;
      }
      k += static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(touching)));
    }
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
