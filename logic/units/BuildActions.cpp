// Timed work that creates units or buys upgrades: a queen turning itself
// into a base, a base building the queued queens, a base buying an
// upgrade. Each pays from the player's build account when it starts and
// refunds the cost when it is replaced before it delivers.

#include "ai/Attachable.h"
#include "graphics/Model.h"
#include "logic/PlayerInfo.h"
#include "logic/SpawnInfo.h"
#include "logic/units/ActionSupport.h"
#include "logic/units/UnitActions.h"
#include "zaxel/CoreEngine.h"

using namespace actions;

namespace {

// An animation index, so a model needs at least two animations to have it.
constexpr int32_t kBuiltAnimation = 1;

void CallGame(const char* function, Param& block) {
  CoreEngine::Instance()->CallFunction("Game", function, block);
}

void SendCreate(const SpawnInfo& record) {
  Param block(record);
  CallGame("Create", block);
}

void SendRemove(uint32_t id) {
  Param block(id);
  CallGame("Remove", block);
}

// Every boid into the cover group, which forms the mesh over the unit.
void CoverWithMesh(UnitComp& unit, const char* mesh) {
  // A unit without a flock has no controller to use, and its work goes on without the mesh.
  if (!unit.mHasFlock) return;
  FlockController& flock = *unit.mFlockController;
  Cog* owner = unit.GetOwner();
  if (auto* attachable = ComponentOf<Attachable>(owner)) {
    attachable->SetMesh(mesh);
    attachable->offset = flock.GetGroupInfo(kSwarm)->flockOffset;
  }
  flock.AddAttachValue(owner, FoldAction::kFoldBoids, kCover);
  MoveAll(flock, kCover, kSwarm);
}

// Progress is kept in the unit, not in the action, so each Enter that starts work must zero it and
// set mBuildTime first.
bool AdvanceWork(UnitComp& unit) {
  unit.mBuildProgress += FrameTime();
  return unit.mBuildProgress >= unit.mBuildTime;
}

}  // namespace

// ---- build base ----

void BuildBaseAction::Enter(UnitComp& unit) {
  PlayerInfo* player = unit.GetOwnerPlayer();
  // An account equal to the cost is enough: 3 against a cost of 3 passes and leaves 0.
  if (!player || player->account < static_cast<int64_t>(mCost)) {
    Idle(unit);
    return;
  }
  player->account -= static_cast<int32_t>(mCost);
  unit.mBuildProgress = 0.0f;
  unit.mBuildTime = mBuildTime;
  unit.Release();
  // Marks that money was taken. Exit does nothing more than clear the progress while this is
  // false, so an order turned down above is never refunded.
  mPaid = true;
}

void BuildBaseAction::Update(UnitComp& unit) {
  // If the mark disappears while the work runs, the action gives way to idling with mBuilt still
  // false, and Exit pays the cost back.
  if (!ActionTargetCog(mTargetID)) {
    Idle(unit);
    return;
  }
  if (mBuilt || !mPaid || !AdvanceWork(unit)) return;
  PositionalCog* place = PlaceOf(unit);
  if (!place) return;
  // The new base stands at height 0 under the queen and takes over her current number of boids.
  SpawnInfo base(SpawnInfo::kBase, Vector3(place->Position.x, 0.0f, place->Position.z),
                 unit.GetOwnerPlayerNumber(), unit.GetBoidCount(), -1);
  base.value = 0;
  base.link = -1;
  SendCreate(base);
  // Set before the idle order, because Exit reads it to choose between removing the queen and
  // refunding her player.
  mBuilt = true;
  Idle(unit);
}

void BuildBaseAction::Exit(UnitComp& unit) {
  unit.mBuildProgress = 0.0f;
  if (!mPaid) return;
  if (mBuilt) {
    // The base replaces both the unit that built it and the mark it was built on.
    SendRemove(unit.GetOwnerID());
    SendRemove(mTargetID);
  } else if (PlayerInfo* player = unit.GetOwnerPlayer()) {
    player->account += static_cast<int32_t>(mCost);
  }
  // Cleared so that a second Exit neither removes nor refunds again.
  mPaid = false;
}

bool BuildBaseAction::IsSame(const UnitAction& other) const {
  // The cast gives null for an action of another class, so targets are compared only between two
  // build-base orders.
  const auto* build = dynamic_cast<const BuildBaseAction*>(&other);
  return build && other.GetType() == kBuildBase && build->mTargetID == mTargetID;
}

// ---- build queen ----

void BuildQueenAction::Enter(UnitComp& unit) {
  if (!Begin(unit)) Idle(unit);
}

bool BuildQueenAction::Begin(UnitComp& unit) {
  PlayerInfo* player = unit.GetOwnerPlayer();
  if (!player || player->queuedQueens.empty()) return false;
  // The entry leaves the queue when work starts, not when the queen is delivered. No money changes
  // hands in this action.
  mQueenType = player->queuedQueens.front();
  player->queuedQueens.pop_front();
  unit.SetInvulnerable(false);
  if (unit.mNaniteMode) unit.SetNaniteMode(false);
  unit.mBuildProgress = 0.0f;
  unit.mBuildTime = mBuildTime;
  unit.Release();
  CoverWithMesh(unit, kBuildMesh);
  return true;
}

void BuildQueenAction::Update(UnitComp& unit) {
  if (!AdvanceWork(unit)) return;
  PlayerInfo* player = unit.GetOwnerPlayer();
  PositionalCog* place = PlaceOf(unit);
  if (!player || !place) {
    Idle(unit);
    return;
  }
  // otherUnits is read at delivery, so units gained or lost during the work decide which number of
  // boids applies.
  const int32_t boids = player->otherUnits < 1 ? kLastQueenBoids : kQueenBoids;
  SpawnInfo queen(mSpawnType, place->Position, unit.GetOwnerPlayerNumber(), boids, mQueenType);
  queen.value = 0;
  queen.link = -1;
  SendCreate(queen);
  if (player->queuedQueens.empty()) {
    Idle(unit);
    return;
  }
  // With more queens queued the same action starts over. Exit first brings the boids back to the
  // swarm and clears the progress, then Enter takes the next entry; the queue was just found not
  // empty, so Begin has one to take.
  Exit(unit);
  Enter(unit);
}

void BuildQueenAction::Exit(UnitComp& unit) {
  unit.mBuildProgress = 0.0f;
  if (unit.mHasFlock) {
    // The attach values go before the boids do, undoing CoverWithMesh.
    unit.mFlockController->DropAllAttach(kCover);
    MoveAll(*unit.mFlockController, kSwarm, kCover);
  }
  // Reached also when the work is cut short, so protection returns either way.
  unit.SetInvulnerable(true);
  auto* model = ComponentOf<Model>(unit.GetOwner());
  if (model && model->GetAnimation().GetAnimationCount() > kBuiltAnimation) {
    model->GetAnimation().SetAnimation(kBuiltAnimation, false);
    model->GetAnimation().playing = true;
  }
}

bool BuildQueenAction::IsSame(const UnitAction& other) const {
  const auto* build = dynamic_cast<const BuildQueenAction*>(&other);
  return build && other.GetType() == kBuildQueen && build->mSpawnType == mSpawnType;
}

// ---- upgrade ----

void UpgradeAction::Enter(UnitComp& unit) {
  PlayerInfo* player = unit.GetOwnerPlayer();
  // The index arrives as an unchecked number from the order and must be tested before it reaches
  // the upgrades array.
  if (!player || mUpgrade < 0 || mUpgrade >= PlayerInfo::kUpgradeCount) {
    Idle(unit);
    return;
  }
  UpgradeInfo& record = player->upgrades[mUpgrade];
  // Copied so that Exit gives back the cost that was charged, whatever the player's record says by
  // then.
  mRecord = record;
  if (record.done || record.started || player->account < record.cost) {
    Idle(unit);
    return;
  }
  player->account -= record.cost;
  // Marked, so no other base pays for it while this one works.
  record.started = true;
  unit.mBuildProgress = 0.0f;
  unit.mBuildTime = record.time;
  unit.Release();
  mPaid = true;
}

void UpgradeAction::Update(UnitComp& unit) {
  // Work counts only after payment, and mDone keeps the upgrade from being applied twice.
  if (mDone || !mPaid || !AdvanceWork(unit)) return;
  if (PlayerInfo* player = unit.GetOwnerPlayer()) player->ApplyUpgrade(mUpgrade);
  // Must be set before idling, or Exit would refund an upgrade already applied.
  mDone = true;
  Idle(unit);
}

void UpgradeAction::Exit(UnitComp& unit) {
  unit.mBuildProgress = 0.0f;
  if (!mPaid || mDone) return;
  if (PlayerInfo* player = unit.GetOwnerPlayer()) {
    player->account += mRecord.cost;
    // Opens the upgrade again, since Enter turns down one that is marked as started.
    player->upgrades[mUpgrade].started = false;
  }
  mPaid = false;
}

bool UpgradeAction::IsSame(const UnitAction& other) const {
  const auto* upgrade = dynamic_cast<const UpgradeAction*>(&other);
  return upgrade && other.GetType() == kUpgrade && upgrade->mUpgrade == mUpgrade;
}
