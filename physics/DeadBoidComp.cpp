#include "physics/DeadBoidComp.h"

#include <cmath>

#include "ai/Boid.h"
#include "ai/FlockController.h"
#include "physics/HeightMap.h"
#include "physics/PhysicsZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/Console.h"
#include "zaxel/StreamFields.h"

DeadBoidComp::~DeadBoidComp() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->RemoveDeadBoid(this);
}

template <class A>
void DeadBoidComp::Fields(A& a) {
  a("DeadFrames", DeadFrames);
  a("Restitution", Restitution);
  a("Kinetic", Kinetic);
  a("BoidMass", BoidMass);
}

void DeadBoidComp::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void DeadBoidComp::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void DeadBoidComp::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void DeadBoidComp::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void DeadBoidComp::SetOwner(Cog* owner) {
  mOwner = owner;
  mFlock = owner ? static_cast<FlockController*>(owner->GetComponent(FlockController::kCompID)) : nullptr;
  if (!mFlock) {
    GetConsole().AddLine("Warning: DeadBoid Owner has no BoidList");
    return;
  }
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->AddDeadBoid(this);
}

void DeadBoidComp::Step(float dt) {
  BoidList& dead = mFlock->GetDeadBoids();
  BoidList& spare = BoidPool::Spare();
  for (auto it = dead.begin(); it != dead.end();) {
    auto current = it++;
    // Moving the list node itself: releasing a boid allocates nothing.
    if (!UpdateBoid(**current, dt)) spare.splice(spare.end(), dead, current);
  }
}

namespace {

// Inline here: this runs for every dead boid in every step.
inline float LengthOf(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Normalised; a vector of length 0 stays as it is.
inline Vector3 UnitOf(const Vector3& v) {
  float length = LengthOf(v);
  return length == 0.0f ? v : v * (1.0f / length);
}

}  // namespace

bool DeadBoidComp::UpdateBoid(Boid& boid, float dt) {
  boid.deadFrames += 1;
  if (boid.deadFrames > DeadFrames) {
    boid.deadFrames = 0;
    return false;
  }
  // A heading of squared length exactly 1 would come out of the
  // normalisation unchanged.
  if (boid.heading.LengthSquared() != 1.0f) boid.heading = UnitOf(boid.heading);
  Vector3 velocity = boid.heading * boid.speed;
  boid.position = boid.position + velocity * dt;
  if (!HeightMap::HasData()) return true;

  // The flock's separation value is the height at which a dead boid lies.
  const float restingHeight = mFlock->DefaultInfo.squaredSeperationDist;
  if (boid.speed == 0.0f && LiesOnTheGround(boid, restingHeight)) return true;
  // The ground's tangent plane under the boid passes through (x, h, z), so
  // the boid's distance from it is n . (0, y - h, 0).
  float ground;
  Vector3 normal;
  HeightMap::Sample(boid.position.x, boid.position.z, ground, normal);
  if (normal == Vector3()) normal = Vector3(0.0f, 1.0f, 0.0f);  // cells never given a normal: level
  if (normal.y * (boid.position.y - ground) > restingHeight) {
    // Free fall: the weight Gravity * BoidMass over BoidMass, so a massless
    // boid falls like any other.
    velocity = velocity + PhysicsZaxel::Instance()->Gravity * dt;
    boid.speed = LengthOf(velocity);
    boid.heading = UnitOf(velocity);
    return true;
  }
  boid.position.y = ground + restingHeight;
  Land(boid, normal, dt);
  return true;
}

// A still boid whose height over the ground is between 0 and its resting
// height is on the ground whatever the slope (its distance from the tangent
// plane is at most that height), and staying still it stays there: the
// normal is not needed.
bool DeadBoidComp::LiesOnTheGround(Boid& boid, float restingHeight) const {
  const float ground = HeightMap::GetHeight(boid.position.x, boid.position.z);
  const float above = boid.position.y - ground;
  if (!(above >= 0.0f && above <= restingHeight)) return false;
  boid.position.y = ground + restingHeight;
  return true;
}

// On the ground: an approaching boid bounces off along the normal with
// Restitution, unless it would be back within a step (then it stays on the
// ground, so that it settles), and the sliding part of its velocity loses
// Kinetic times the weight's normal share per second, stopping at zero. Both
// are accelerations, so BoidMass cancels and may be 0.
void DeadBoidComp::Land(Boid& boid, const Vector3& normal, float dt) const {
  const float pressing = std::fabs(PhysicsZaxel::Instance()->Gravity.Dot(normal));
  Vector3 velocity = boid.heading * boid.speed;
  const float intoGround = velocity.Dot(normal);
  if (intoGround < 0.0f) {
    float bounce = -Restitution * intoGround;
    if (bounce <= pressing * dt) bounce = 0.0f;
    velocity = velocity + normal * (bounce - intoGround);
  }
  Vector3 slide = velocity - normal * velocity.Dot(normal);
  const float slideSpeed = LengthOf(slide);
  if (slideSpeed > 0.0f) {
    const float slowed = std::fmax(0.0f, slideSpeed - Kinetic * pressing * dt);
    velocity = velocity + slide * (slowed / slideSpeed - 1.0f);
  }
  boid.speed = LengthOf(velocity);
  if (boid.speed > 0.0f) boid.heading = velocity * (1.0f / boid.speed);
}
