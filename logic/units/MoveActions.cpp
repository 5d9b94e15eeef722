// Moving a unit: flying to a point, and folding the flock into a sphere to
// jump to a point.

#include "ai/Attachable.h"
#include "logic/LogicZaxel.h"
#include "logic/units/ActionSupport.h"
#include "logic/units/UnitActions.h"
#include "logic/units/UnitInterface.h"

namespace actions {

// Without a logic instance the time is zero, so whatever is scaled by it, such as attack damage or
// fold progress, stands still.
float FrameTime() {
  LogicZaxel* logic = LogicZaxel::Instance();
  return logic ? logic->mFrameTime : 0.0f;
}

}  // namespace actions

using namespace actions;

void MoveAction::Enter(UnitComp& unit) {
  // A unit without speed could never arrive, so it goes idle at once.
  if (unit.mSpeed == 0.0f) {
    Idle(unit);
  } else if (unit.mHasFlock) {
    unit.mFlockController->SetState("swarm", kSwarm);
  }
}

void MoveAction::Update(UnitComp& unit) {
  PositionalCog* place = PlaceOf(unit);
  if (!place) return;
  if (unit.OwnerWithinRangeXZ(mDestination, kArrivedRange)) {
    place->Velocity = Vector3();
    // Arrival counts from some distance off, so the unit is put exactly on the point. The height
    // is left alone; a queen sets her own from the ground in Queen::Update.
    place->Position.x = mDestination.x;
    place->Position.z = mDestination.z;
    Idle(unit);
  } else {
    place->Velocity = (mDestination - place->Position).GetNormalized() * unit.mSpeed;
  }
}

void MoveAction::Exit(UnitComp& unit) { Halt(unit); }

void FoldAction::Enter(UnitComp& unit) {
  unit.mBuildProgress = 0.0f;
  unit.mBuildTime = mFoldTime;
  unit.Release();
  if (!unit.mHasFlock) return;
  FlockController& flock = *unit.mFlockController;
  Cog* owner = unit.GetOwner();
  if (auto* attachable = ComponentOf<Attachable>(owner)) {
    attachable->SetMesh(kFoldMesh);
    attachable->offset = flock.GetGroupInfo(kSwarm)->flockOffset;
  }
  flock.AddAttachValue(owner, kFoldBoids, kCover);
  MoveAll(flock, kCover, kSwarm);
}

void FoldAction::Update(UnitComp& unit) {
  if (mDone) return;
  unit.mBuildProgress += FrameTime();
  if (unit.mBuildProgress < unit.mBuildTime) return;
  // Set before the unit goes idle, because Exit reads it to tell a finished fold from one cut
  // short. A fold cut short gets its boids back into the swarm but neither jumps nor pays the
  // toll.
  mDone = true;
  unit.PlaySound("Fold");
  Idle(unit);
}

void FoldAction::Exit(UnitComp& unit) {
  unit.mBuildProgress = 0.0f;
  if (!unit.mHasFlock) return;
  FlockController& flock = *unit.mFlockController;
  flock.DropAllAttach(kCover);
  MoveAll(flock, kSwarm, kCover);
  flock.SetState("swarm", kSwarm);
  if (!mDone) return;
  // The toll of a jump is a quarter of the boids, rounded down: 43 lose 10, and 3 lose none.
  if (unit.mUnitInterface) unit.mUnitInterface->KillBoids(flock.GetNumBoids() / 4);
  PositionalCog* place = PlaceOf(unit);
  if (!place) return;
  // Worked out before the position is overwritten below. The boids are shifted by the same way as
  // the unit, plus the lift, so the flock keeps its shape round it.
  const Vector3 jump = mDestination - place->Position + Vector3(0.0f, kLift, 0.0f);
  flock.OffsetBoids(jump.x, jump.y, jump.z);
  place->Position = mDestination;
}

bool FoldAction::IsSame(const UnitAction& other) const {
  const auto* fold = dynamic_cast<const FoldAction*>(&other);
  return fold && other.GetType() == kFold && fold->mDestination == mDestination;
}
