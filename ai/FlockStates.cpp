// The swarm, form and hurl states.

#include <algorithm>
#include <vector>

#include "ai/Attachable.h"
#include "ai/DMMesh.h"
#include "ai/FlockState.h"
#include "zaxel/CoreEngine.h"

namespace {

// Pushes the owner out of its own immediate space.
constexpr float kQueenPushWeight = 3.0f;
constexpr float kSwarmJitterWeight = 4.5f;
const char* const kRequestAttach = "RequestAttach";

// The cog of an attach entry with what a formation on it needs.
struct FormTarget {
  PositionalCog* cog = nullptr;
  Attachable* attachable = nullptr;
  const DMMesh* mesh = nullptr;

  explicit FormTarget(const AttachEntry& entry) {
    Cog* target = entry.target.Get();
    cog = target ? target->GetPositional() : nullptr;
    if (!cog) return;
    attachable = dynamic_cast<Attachable*>(cog->GetComponent(Attachable::kCompID));
    mesh = attachable ? attachable->GetMesh() : nullptr;
  }
  bool Usable() const { return mesh != nullptr; }
};

}  // namespace

float FlockState::FrameTime() {
  CoreEngine* core = CoreEngine::Instance();
  return core ? static_cast<float>(core->GetFrameTimer().GetFrameTime()) : 0.0f;
}

void SwarmState::Update(FlockInfo& info) {
  BoidList& boids = *info.boidList;
  if (boids.empty() || !info.ownerPosition) return;
  const Vector3 target = *info.ownerPosition + info.flockOffset;
  mBehaviours.push_back(std::make_unique<SeekInRadius>(0.0f, 1.0f, target, 1.0f));
  mBehaviours.push_back(
      std::make_unique<SeekInRadius>(info.squaredQueenRad, -1.0f, target, kQueenPushWeight));
  if (boids.size() >= 2) mBehaviours.push_back(std::make_unique<Jitter>(kSwarmJitterWeight));

  const float dt = std::min(FrameTime(), kMaxStep);
  const float turn = dt * info.maxAngleDelta;
  const float step = dt * info.maxSpeed;
  for (Boid* boid : boids) {
    const Vector3 desired = SumBehaviours(mBehaviours, boid->position);
    boid->speed = info.maxSpeed;
    boid->heading = TurnToward(desired, boid->heading, turn);
    boid->position += boid->heading * step;
  }
  mBehaviours.clear();
}

void FormState::Update(FlockInfo& info) {
  BoidList& boids = *info.boidList;
  if (boids.empty()) return;
  SeekRecord record;
  mBehaviours.push_back(std::make_unique<SharedSeek>(&record, 1.0f));
  AssignTargets(info);

  const float ft = FrameTime();
  const float range = ft * info.maxSpeed;
  for (Boid* boid : boids) {
    record.target = boid->target;
    const Vector3 desired = SumBehaviours(mBehaviours, boid->position);
    const bool hasDirection = desired.LengthSquared() != 0.0f;
    // The turn limit is maxAngleDelta itself, through the tables' wrap.
    if (hasDirection) boid->heading = TurnToward(desired, boid->heading, info.maxAngleDelta);
    // A squared distance against a length, as the formation always had it;
    // and a boid whose step reaches its point settles on it, or at the
    // long steps of the faster game speeds it would overshoot back and
    // forth around the point and the formation would never be complete.
    const float q = (boid->position - boid->target).LengthSquared();
    if (q < range || q <= range * range) {
      boid->position = boid->target;
      boid->speed = 0.0f;
    } else {
      if (hasDirection) boid->heading = desired;
      boid->speed = info.maxSpeed;
      boid->position += boid->heading * (boid->speed * ft);
    }
  }
  mBehaviours.clear();
}

void FormState::AssignTargets(FlockInfo& info) {
  AttachList& list = *info.attachList;
  BoidList& boids = *info.boidList;
  if (list.empty() || boids.empty()) return;
  // Sent after the walk, so a cog's answer cannot change the list under it.
  std::vector<CogHandle> requests;
  auto request = [&](AttachEntry& entry) {
    if (entry.requested) return;
    entry.requested = true;
    requests.push_back(entry.target);
  };

  auto entry = list.begin();
  FormTarget target(*entry);
  bool walked = target.Usable();
  bool arrived = true;
  size_t i = 0;
  for (auto boid = boids.begin(); walked && boid != boids.end(); ++boid) {
    if (i >= target.mesh->order.size()) break;
    if (entry->value >= 0 && i == static_cast<size_t>(entry->value)) {
      i = 0;
      if (arrived) request(*entry);
      if (++entry == list.end()) {
        walked = false;
        break;
      }
      arrived = true;
      target = FormTarget(*entry);
      // A cog without a mesh ends the walk: the boids left keep their targets.
      if (!target.Usable()) {
        walked = false;
        break;
      }
      if (target.mesh->order.empty()) break;
    }
    const Vector3 vertex = target.mesh->vertices[static_cast<size_t>(target.mesh->order[i])];
    (*boid)->target = vertex * info.dmMeshScale + target.cog->Position + target.attachable->offset;
    if (((*boid)->position - (*boid)->target).LengthSquared() < kArrived) {
      (*boid)->position = (*boid)->target;
    } else {
      arrived = false;
    }
    ++i;
  }
  if (walked && arrived) request(*entry);

  Param owner(info.ownerId);
  for (const CogHandle& handle : requests) {
    if (Cog* cog = handle.Get()) cog->CallFunction(kRequestAttach, owner);
  }
}

void HurlBoidState::Update(FlockInfo& info) {
  BoidList& boids = *info.boidList;
  if (boids.empty() || info.attachList->empty() || !info.attachList->front().target.IsValid())
    return;
  const float ft = FrameTime();
  for (Boid* boid : boids) {
    const Vector3 d = boid->target - boid->position;
    boid->aimDistance = d.Length();
    boid->aimDot = d.GetNormalized().Dot(boid->heading);
    boid->position += boid->heading * (boid->speed * ft);
  }
}
