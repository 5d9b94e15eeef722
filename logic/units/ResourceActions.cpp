// Working with resources and other units: gathering a resource under the
// flock's cover group, consuming the carried resources at one of the
// player's units, and handing boids over.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ai/Attachable.h"
#include "logic/PlayerInfo.h"
#include "logic/units/ActionSupport.h"
#include "logic/units/Gatherable.h"
#include "logic/units/UnitActions.h"
#include "logic/units/UnitInterface.h"
#include "zaxel/CoreEngine.h"

using namespace actions;

namespace {

// Returns a copy, so callers can go on looping over it while Uncover takes entries out of the
// flock.
AttachList CoverList(FlockController& flock) {
  AttachList list;
  flock.GetAttachList(list, kCover);
  return list;
}

// The resource's boids leave the cover group for the swarm.
void Uncover(FlockController& flock, Cog* resource, const Gatherable& gather) {
  flock.DropAttach(resource, kCover);
  // The gaining group comes before the losing one. A negative Points counts as zero here and at
  // the commit, so the same number returns.
  flock.MoveBoids(std::max(gather.Points, 0), kSwarm, kCover);
}

// A transfer within one player leaves that player's total unchanged, so nothing is reported.
void ReportMove(int32_t from, int32_t to, int32_t count) {
  if (from == to) return;
  Param lost(from, count);
  CoreEngine::Instance()->CallFunction("Game", "KillPlayerBoids", lost);
  Param gained(to, count);
  CoreEngine::Instance()->CallFunction("Game", "AddPlayerBoids", gained);
}

}  // namespace

// ---- gather ----

GatherAction::GatherAction(Gatherable* target)
    : mTargetID(target && target->GetOwner() ? target->GetOwner()->GetID() : 0) {}

// A resource already in the cover group had its boids committed by an earlier order, so the action
// queues its own end instead of committing a second lot.
void GatherAction::Enter(UnitComp& unit) {
  if (!unit.mHasFlock) return;
  unit.mFlockController->SetState("swarm", kSwarm);
  for (const AttachEntry& entry : CoverList(*unit.mFlockController)) {
    if (entry.target.GetID() == mTargetID) {
      Idle(unit);
      return;
    }
  }
}

void GatherAction::Update(UnitComp& unit) {
  Cog* resource = ActionTargetCog(mTargetID);
  auto* gather = ComponentOf<Gatherable>(resource);
  if (!unit.mHasFlock || !gather) {
    Idle(unit);
    return;
  }
  FlockController& flock = *unit.mFlockController;
  // Boids are committed all at once or not at all: with Points at 30 and 20 boids in the swarm
  // nothing moves, and the test is repeated each update until 30 are there. mCommitted then keeps
  // later updates from sending more.
  if (!mCommitted) {
    const int32_t points = std::max(gather->Points, 0);
    if (flock.GetGroupCount(kSwarm) >= points) {
      flock.AddAttachValue(resource, points, kCover);
      flock.MoveBoids(points, kCover, kSwarm);
      mCommitted = true;
    }
  }
  if (!gather->IsFree()) Idle(unit);
  CheckContest(unit);
}

void GatherAction::Exit(UnitComp& unit) { CheckContest(unit); }

void GatherAction::CheckContest(UnitComp& unit) {
  if (!unit.mHasFlock) return;
  FlockController& flock = *unit.mFlockController;
  const uint32_t self = unit.GetOwnerID();
  for (const AttachEntry& entry : CoverList(flock)) {
    Cog* resource = entry.target.Get();
    auto* gather = ComponentOf<Gatherable>(resource);
    auto* attachable = ComponentOf<Attachable>(resource);
    if (!gather || !attachable) continue;
    const uint32_t holder = attachable->GetHolder();
    // Holder 0 means no unit has the resource yet, so its boids stay on it, even when the action
    // exits. The unit's own resources keep theirs too, as the cover list is what ConsumeAction
    // later works from.
    if (holder != 0 && holder != self) Uncover(flock, resource, *gather);
  }
}

bool GatherAction::IsSame(const UnitAction& other) const {
  const auto* gather = dynamic_cast<const GatherAction*>(&other);
  return gather && other.GetType() == kGather && gather->mTargetID == mTargetID;
}

// ---- consume ----

ConsumeAction::ConsumeAction(UnitComp* target) : mTargetID(target ? target->GetOwnerID() : 0) {}

void ConsumeAction::Enter(UnitComp& unit) {
  UnitComp* target = ActionTargetUnit(mTargetID);
  if (!target || unit.GetOwnerPlayerNumber() != target->GetOwnerPlayerNumber()) {
    Idle(unit);
    return;
  }
  if (!unit.mHasFlock) return;
  for (const AttachEntry& entry : CoverList(*unit.mFlockController)) {
    auto* gather = ComponentOf<Gatherable>(entry.target.Get());
    if (gather && gather->state == GatherState::Attached && gather->colour < 4) gather->Carry(mTargetID);
  }
}

void ConsumeAction::Update(UnitComp& unit) {
  UnitComp* target = ActionTargetUnit(mTargetID);
  if (!target || !unit.mHasFlock) {
    Idle(unit);
    return;
  }
  const AttachList carried = CoverList(*unit.mFlockController);
  PositionalCog* home = target->GetOwner() ? target->GetOwner()->GetPositional() : nullptr;
  std::vector<std::pair<Cog*, Gatherable*>> onTheWay;
  float gap = 0.0f;
  for (const AttachEntry& entry : carried) {
    Cog* resource = entry.target.Get();
    // A vanished resource leaves the list at the flock's own update.
    if (!resource) continue;
    auto* gather = ComponentOf<Gatherable>(resource);
    if (!gather || (gather->state != GatherState::Attached && gather->state != GatherState::Carried))
      continue;
    if (gather->state == GatherState::Attached) gather->Carry(mTargetID);
    PositionalCog* place = resource->GetPositional();
    if (gather->colour >= 4 || !place) continue;
    if (target->OwnerWithinRangeXZ(place->Position, kDeliveryRange)) {
      Deliver(unit, *target, *resource, *gather);
    } else if (home) {
      onTheWay.emplace_back(resource, gather);
      const Vector3 apart = place->Position - home->Position;
      // Sums plain distances over the ground, as the delivery test ignores height too. Two
      // resources 30 and 40 units away give a gap of 70.
      gap += std::sqrt(apart.x * apart.x + apart.z * apart.z);
    }
  }
  // A carried resource flies straight at the target at its hover height;
  // whatever it meets on the way (a steep slope it has to pass close by, a
  // unit) can hold it there, and the consume would then never end. What no
  // longer comes closer is delivered from where it is: the throw still flies
  // to the target.
  if (Stalled(onTheWay.size(), gap)) {
    for (auto& [resource, gather] : onTheWay) {
      if (gather->state != GatherState::Carried) continue;
      Deliver(unit, *target, *resource, *gather);
    }
  }
  // The list was copied before the deliveries, so after the last one the action runs on until a
  // later update finds the list empty.
  if (carried.empty()) Idle(unit);
}

// Compares the summed gap with the nearest one noted. From 70, frames at 69.6 and 69.2 only add to
// the clock, while 68.8 restarts it, being more than kProgress closer, so slow but steady progress
// still counts. Moving away lets the clock run on.
bool ConsumeAction::Stalled(size_t carried, float gap) {
  // A resource more or fewer on the way starts the watch again.
  if (carried != mWatchedCount || carried == 0 || gap < mNearestGap - kProgress) {
    mWatchedCount = carried;
    mNearestGap = gap;
    mStillFor = 0.0f;
    return false;
  }
  mStillFor += FrameTime();
  if (mStillFor < kStallTime) return false;
  // A count of 0 cannot match the next call that has resources on the way, so that call starts a
  // fresh watch instead of reporting a stall again at once.
  mWatchedCount = 0;
  mStillFor = 0.0f;
  return true;
}

void ConsumeAction::Deliver(UnitComp& unit, UnitComp& target, Cog& resource, Gatherable& gather) {
  FlockController& flock = *unit.mFlockController;
  // Comes first to take the resource off the cover list, so that the next update does not deliver
  // it again and Exit does not ask for it back.
  Uncover(flock, &resource, gather);
  PlayerInfo* player = unit.GetOwnerPlayer();
  if (player) player->account += gather.Worth;
  if (gather.colour >= Gatherable::kAggressive && gather.colour <= Gatherable::kIntelligent) {
    if (player) player->AddGathered(gather.colour);
  } else if (gather.colour == Gatherable::kNanite) {
    const int32_t room = std::max(unit.mMaxBoids - flock.GetNumBoids(), 0);
    // With a limit of 200 and 190 boids in the flock the gain is 10, not 25; a full flock gains
    // none.
    const int32_t gain = std::min(kNaniteGain, room);
    PositionalCog* at = target.GetOwner() ? target.GetOwner()->GetPositional() : nullptr;
    FlockInfo* swarm = flock.GetGroupInfo(kSwarm);
    Vector3* home = swarm->ownerPosition;
    // The new boids appear at the receiving unit.
    if (at) swarm->ownerPosition = &at->Position;
    if (gain > 0 && unit.mUnitInterface) unit.mUnitInterface->AddBoids(gain);
    // The swarm borrowed the receiver's position only for AddBoids. Left in place, the pointer
    // would tie the swarm to the receiving unit and outlive that unit's cog.
    swarm->ownerPosition = home;
  }
  Vector3 point;
  if (PositionalCog* at = target.GetOwner() ? target.GetOwner()->GetPositional() : nullptr)
    point = at->Position;
  gather.Consume(point, static_cast<uint32_t>(unit.GetOwnerPlayerNumber()));
}

// What is still on the cover list was not delivered, so it is asked to attach to this unit again.
// This also happens when the target moves out of range; Enter hands the resources over anew once
// it is back.
void ConsumeAction::Exit(UnitComp& unit) {
  if (!unit.mHasFlock) return;
  for (const AttachEntry& entry : CoverList(*unit.mFlockController)) {
    if (auto* gather = ComponentOf<Gatherable>(entry.target.Get())) gather->RequestAttach(unit.GetOwnerID());
  }
}

bool ConsumeAction::IsSame(const UnitAction& other) const {
  const auto* consume = dynamic_cast<const ConsumeAction*>(&other);
  return consume && other.GetType() == kConsume && consume->mTargetID == mTargetID;
}

// ---- transfer ----

TransferAction::TransferAction(UnitComp* target) : mTargetID(target ? target->GetOwnerID() : 0) {}

void TransferAction::Update(UnitComp& unit) {
  UnitComp* receiver = ActionTargetUnit(mTargetID);
  if (!receiver) {
    Idle(unit);
    return;
  }
  if (!unit.mHasFlock || !receiver->mHasFlock || unit.GetBoidCount() < 1 ||
      receiver->GetBoidCount() >= receiver->mMaxBoids) {
    Idle(unit);
    return;
  }
  FlockController& flock = *unit.mFlockController;
  mAccumulator += FrameTime() * unit.mTransferRate;
  const int32_t before = flock.GetNumBoids();
  // Fractions carry over between frames: at 20 boids a second, a frame of 0.06 seconds adds 1.2,
  // so one boid moves and 0.2 stays for the next frame. Exactly 1.0 still waits.
  while (mAccumulator > 1.0f) {
    flock.TransferBoids(receiver->mFlockController, 1, kSwarm, kSwarm);
    mAccumulator -= 1.0f;
    if (flock.GetGroupCount(kSwarm) == 0) {
      mAccumulator = 0.0f;
      Idle(unit);
      break;
    }
  }
  // Counted from the flock's real loss, so the players' totals change only by boids that left.
  const int32_t moved = before - flock.GetNumBoids();
  if (moved > 0) ReportMove(unit.GetOwnerPlayerNumber(), receiver->GetOwnerPlayerNumber(), moved);
}

bool TransferAction::IsSame(const UnitAction& other) const {
  const auto* transfer = dynamic_cast<const TransferAction*>(&other);
  return transfer && other.GetType() == kTransfer && transfer->mTargetID == mTargetID;
}
