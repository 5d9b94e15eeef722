#include "physics/DeadBoidComp.h"

#include <cmath>

#include "ai/Boid.h"
#include "ai/FlockController.h"
#include "physics/HeightMap.h"
#include "physics/PhysicsZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/Console.h"

DeadBoidComp::~DeadBoidComp() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->RemoveDeadBoid(this);
}

void DeadBoidComp::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, 0);
  writer.Write("DeadFrames", DeadFrames);
  writer.Write("Restitution", Restitution);
  writer.Write("Kinetic", Kinetic);
  writer.Write("BoidMass", BoidMass);
}

void DeadBoidComp::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("DeadFrames", DeadFrames);
  reader.Read("Restitution", Restitution);
  reader.Read("Kinetic", Kinetic);
  reader.Read("BoidMass", BoidMass);
}

void DeadBoidComp::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, 0);
  stream.Write(DeadFrames);
  stream.Write(Restitution);
  stream.Write(Kinetic);
  stream.Write(BoidMass);
}

void DeadBoidComp::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.Read(DeadFrames);
  stream.Read(Restitution);
  stream.Read(Kinetic);
  stream.Read(BoidMass);
}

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

bool DeadBoidComp::UpdateBoid(Boid& boid, float dt) {
  boid.deadFrames += 1;
  if (boid.deadFrames > DeadFrames) {
    boid.deadFrames = 0;
    return false;
  }
  boid.heading.Normalize();
  Vector3 velocity = boid.heading * boid.speed;
  boid.position += velocity * dt;
  if (!HeightMap::HasData()) return true;

  // The flock's separation value is the height at which a dead boid lies.
  const float restingHeight = mFlock->DefaultInfo.squaredSeperationDist;
  const Plane ground = HeightMap::PlaneAt(boid.position);
  if (ground.Distance(boid.position) > restingHeight) {
    // Free fall: the weight Gravity * BoidMass over BoidMass, so a massless
    // boid falls like any other.
    velocity += PhysicsZaxel::Instance()->Gravity * dt;
    boid.speed = velocity.Length();
    boid.heading = velocity.GetNormalized();
    return true;
  }
  boid.position.y = HeightMap::GetHeight(boid.position.x, boid.position.z) + restingHeight;
  Land(boid, ground.Normal(), dt);
  return true;
}

// On the ground: an approaching boid bounces off along the normal with
// Restitution, and the sliding part of its velocity loses Kinetic times the
// weight's normal share per second, stopping at zero. Both are accelerations,
// so BoidMass cancels and may be 0.
void DeadBoidComp::Land(Boid& boid, const Vector3& normal, float dt) const {
  Vector3 velocity = boid.heading * boid.speed;
  const float intoGround = velocity.Dot(normal);
  if (intoGround < 0.0f) velocity -= normal * ((1.0f + Restitution) * intoGround);
  Vector3 slide = velocity - normal * velocity.Dot(normal);
  const float slideSpeed = slide.Length();
  if (slideSpeed > 0.0f) {
    const float pressing = std::fabs(PhysicsZaxel::Instance()->Gravity.Dot(normal));
    const float slowed = std::fmax(0.0f, slideSpeed - Kinetic * pressing * dt);
    velocity += slide * (slowed / slideSpeed - 1.0f);
  }
  boid.speed = velocity.Length();
  if (boid.speed > 0.0f) boid.heading = velocity / boid.speed;
}
