/*
 * Steers a unit toward its target and runs an inner order while the target is within range. The
 * approach enters, updates and exits the inner order as range is gained, held and lost, and
 * mInRange records whether it is entered. When the target is gone, an idle action is queued, which
 * stops the unit.
 */
#include "logic/units/UnitAction.h"

#include <algorithm>

#include "ai/FlockController.h"
#include "logic/units/UnitComp.h"
#include "zaxel/Cog.h"
#include "zaxel/CoreEngine.h"

namespace {

PositionalCog* PlaceOf(UnitComp& unit) {
  Cog* owner = unit.GetOwner();
  return owner ? owner->GetPositional() : nullptr;
}

void Halt(UnitComp& unit) {
  if (PositionalCog* place = PlaceOf(unit)) place->Velocity = Vector3();
}

void Swarm(UnitComp& unit) {
  if (unit.mHasFlock) unit.mFlockController->SetState("swarm", 0);
}

}  // namespace

Cog* ActionTargetCog(uint32_t id) {
  CoreEngine* core = CoreEngine::Instance();
  return core && id != 0 ? core->GetCogControl().AccessCog(id) : nullptr;
}

PositionalCog* ActionTargetPlace(uint32_t id) {
  Cog* cog = ActionTargetCog(id);
  return cog ? cog->GetPositional() : nullptr;
}

void IdleAction::Enter(UnitComp& unit) {
  Halt(unit);
  Swarm(unit);
}

ApproachAction::ApproachAction(bool chase, Cog* target, std::unique_ptr<UnitAction> inner, float range)
    : mChase(chase),
      mTargetID(target ? target->GetID() : 0),
      mInner(std::move(inner)),
      mRange(std::max(range, kMinRange)) {}

void ApproachAction::Enter(UnitComp& unit) { Swarm(unit); }

void ApproachAction::Update(UnitComp& unit) {
  PositionalCog* target = ActionTargetPlace(mTargetID);
  if (!target) {
    unit.SetAction(std::make_unique<IdleAction>());
    return;
  }
  const Vector3 destination = target->Position;
  const bool now = unit.OwnerWithinRangeXZ(destination, mRange);
  if (mInner) {
    // The first update in range only enters the inner action; its own Update starts with the next
    // one.
    if (now && !mInRange) {
      mInner->Enter(unit);
      mInRange = true;
    } else if (now) {
      mInner->Update(unit);
    } else if (mInRange) {
      mInner->Exit(unit);
      mInRange = false;
    }
  }
  PositionalCog* place = PlaceOf(unit);
  if (!place) return;
  // Ranges are squared: at 225 the inner action starts 15 units away, but the unit drives on to
  // about 14.1, the root of 200, so a small move of the target does not break the range.
  if (mChase && !unit.OwnerWithinRangeXZ(destination, mRange - kStopBand)) {
    place->Velocity = (destination - place->Position).GetNormalized() * unit.mSpeed;
  } else {
    place->Velocity = Vector3();
  }
}

void ApproachAction::Exit(UnitComp& unit) {
  Halt(unit);
  // An inner action that was never entered, or has already exited, gets no Exit here.
  if (mInRange && mInner) mInner->Exit(unit);
  mInRange = false;
}

bool ApproachAction::IsSame(const UnitAction& other) const {
  if (other.GetType() != GetType()) return false;
  const auto* approach = dynamic_cast<const ApproachAction*>(&other);
  if (!approach || approach->mTargetID != mTargetID) return false;
  if (!mInner || !approach->mInner) return !mInner && !approach->mInner;
  return approach->mInner->IsSame(*mInner);
}

int32_t ApproachAction::GetType() const { return mInner ? mInner->GetType() : UnitAction::GetType(); }
