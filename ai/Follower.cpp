/*
 * Steers an owner cog after a target by writing its velocity, once a climb that writes its
 * position directly is over. Setting the owner joins the AI module, and the destructor leaves it
 * only if that join succeeded. An update without a positional target or owner changes nothing.
 */
#include "ai/Follower.h"

#include "ai/AIZaxel.h"
#include "physics/HeightMap.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

namespace {

float FrameTime() {
  CoreEngine* core = CoreEngine::Instance();
  return core ? static_cast<float>(core->GetFrameTimer().GetFrameTime()) : 0.0f;
}

}  // namespace

Follower::~Follower() {
  if (!mJoined) return;
  if (AIZaxel* ai = AIZaxel::Instance()) ai->RemoveFollower(this);
}

template <class A>
void Follower::Fields(A& a) {
  a("speed", speed);
  a("targetDist", targetDist);
  a("obeyTerrain", obeyTerrain);
  a("hoverHeight", hoverHeight);
}

void Follower::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void Follower::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void Follower::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void Follower::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void Follower::SetOwner(Cog* owner) {
  mOwner = owner;
  Init();
}

void Follower::Init() {
  if (mJoined) return;
  if (AIZaxel* ai = AIZaxel::Instance()) {
    ai->AddFollower(this);
    mJoined = true;
  }
}

void Follower::SetTarget(Cog* cog) {
  mTarget = CogHandle(cog);
  mRisen = false;
}

bool Follower::Rise(PositionalCog& owner) {
  const float hover = HeightMap::GetHeight(owner.Position.x, owner.Position.z) + hoverHeight;
  if (mRisen) {
    // After the climb the hover height is only a floor: rising ground lifts the owner, and falling
    // ground does not lower it.
    if (owner.Position.y < hover) owner.Position.y = hover;
    return false;
  }
  if (owner.Position.y < hover) {
    owner.Position.y += FrameTime() * speed;
    if (owner.Position.y < hover) return true;
    owner.Position.y = hover;
  }
  // The update that ends the climb still returns true, so following starts with the next one.
  mRisen = true;
  return true;
}

void Follower::Update() {
  Cog* target = mTarget.Get();
  PositionalCog* goal = target ? target->GetPositional() : nullptr;
  PositionalCog* owner = mOwner ? mOwner->GetPositional() : nullptr;
  if (!goal || !owner) return;
  if (obeyTerrain && Rise(*owner)) return;
  const Vector3 d = goal->Position - owner->Position;
  const float distance = d.Length();
  // On the target there is no direction to keep the distance in.
  if (distance == 0.0f) {
    owner->Velocity = Vector3();
    return;
  }
  const Vector3 toward = d / distance;
  // With the defaults, a distance of 50 gives full speed 24 toward the target. At 15 the factor is
  // 15 - 20 = -5, so the owner backs away at 5; at 20 it rests.
  owner->Velocity = distance > targetDist ? toward * speed : toward * (distance - targetDist);
}
