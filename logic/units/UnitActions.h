#pragma once
// The concrete unit actions. Movement and combat (MoveActions.cpp,
// CombatActions.cpp): fly to a point, fold the flock and jump, attack a
// unit with the attack formation, hurl boids at a unit. Resources
// (ResourceActions.cpp): gather a resource, consume the carried ones at a
// unit of the player, hand boids over. Building (BuildActions.cpp): turn a
// queen into a base, build the player's queued queens, buy an upgrade.
//
// Actions keep their targets by cog id and find them again at every use;
// a target that is gone ends the action.

#include <cstdint>

#include "logic/PlayerInfo.h"
#include "logic/units/UnitAction.h"
#include "zaxel/ZaxelMath.h"

class Gatherable;

// ---- movement and combat ----

class MoveAction : public UnitAction {
 public:
  // Within half a unit horizontally the unit has arrived.
  static constexpr float kArrivedRange = 0.25f;

  explicit MoveAction(const Vector3& destination) : mDestination(destination) {}
  void Update(UnitComp& unit) override;
  void Enter(UnitComp& unit) override;
  void Exit(UnitComp& unit) override;
  int32_t GetType() const override { return kMove; }

  const Vector3& GetDestination() const { return mDestination; }

 private:
  Vector3 mDestination;
};

// Gathers the flock into a sphere round the unit for the fold time, then
// jumps unit and flock to the destination at the cost of a quarter of the
// boids.
class FoldAction : public UnitAction {
 public:
  static constexpr const char* kFoldMesh = "DmMeshes/SmallGeosphere.ZM";
  static constexpr int32_t kFoldBoids = 250;
  // The flock lands this much higher, where the hovering unit will be.
  static constexpr float kLift = 25.0f;

  FoldAction(const Vector3& destination, float foldTime) : mDestination(destination), mFoldTime(foldTime) {}
  void Update(UnitComp& unit) override;
  void Enter(UnitComp& unit) override;
  void Exit(UnitComp& unit) override;
  // The same destination, coordinate by coordinate.
  bool IsSame(const UnitAction& other) const override;
  int32_t GetType() const override { return kFold; }

 private:
  Vector3 mDestination;
  float mFoldTime;
  bool mDone = false;
};

// Damages the target unit every frame with the flock's attack formation:
// group 2 attacks, group 0 flies the formation, balanced by unit class.
class AttackAction : public UnitAction {
 public:
  explicit AttackAction(UnitComp* target);
  void Update(UnitComp& unit) override;
  void Enter(UnitComp& unit) override;
  void Exit(UnitComp& unit) override;
  bool IsSame(const UnitAction& other) const override;
  int32_t GetType() const override { return kAttack; }

  uint32_t GetTargetID() const { return mTargetID; }

 private:
  uint32_t mTargetID;
  float mSavedRadius = 0.0f;
};

// Hurls the swarm's boids one by one at the target, at twice the attack's
// damage rate; boids that pass the target burst.
class SuicideAction : public UnitAction {
 public:
  explicit SuicideAction(UnitComp* target);
  void Update(UnitComp& unit) override;
  void Enter(UnitComp& unit) override;
  void Exit(UnitComp& unit) override;
  bool IsSame(const UnitAction& other) const override;
  int32_t GetType() const override { return kSuicide; }

  uint32_t GetTargetID() const { return mTargetID; }
  float GetLaunchAccumulator() const { return mLaunch; }

 private:
  uint32_t mTargetID;
  float mSavedRadius = 0.0f;
  float mDamage = 0.0f;
  float mLaunch = 0.0f;
};

// The target unit's component, or null when its cog is gone or has none.
UnitComp* ActionTargetUnit(uint32_t id);

// ---- resources ----

// Commits the resource's Points boids to group 1, whose form state covers
// the resource until it attaches to the unit.
class GatherAction : public UnitAction {
 public:
  explicit GatherAction(Gatherable* target);
  void Update(UnitComp& unit) override;
  void Enter(UnitComp& unit) override;
  void Exit(UnitComp& unit) override;
  bool IsSame(const UnitAction& other) const override;
  int32_t GetType() const override { return kGather; }

  uint32_t GetTargetID() const { return mTargetID; }
  bool IsCommitted() const { return mCommitted; }

 private:
  // Resources in group 1 held by another unit give their boids back.
  void CheckContest(UnitComp& unit);

  uint32_t mTargetID;
  bool mCommitted = false;
};

// Hands the carried resources to one of the player's units and turns each
// into a gain once it is within 15 units of it.
class ConsumeAction : public UnitAction {
 public:
  static constexpr float kDeliveryRange = 225.0f;
  static constexpr int32_t kNaniteGain = 25;
  // Carried resources that come no closer to the target by kProgress in
  // kStallTime seconds are delivered from where they hang.
  static constexpr float kProgress = 1.0f;
  static constexpr float kStallTime = 3.0f;

  explicit ConsumeAction(UnitComp* target);
  void Update(UnitComp& unit) override;
  void Enter(UnitComp& unit) override;
  void Exit(UnitComp& unit) override;
  bool IsSame(const UnitAction& other) const override;
  int32_t GetType() const override { return kConsume; }

  uint32_t GetTargetID() const { return mTargetID; }

 private:
  void Deliver(UnitComp& unit, UnitComp& target, Cog& resource, Gatherable& gather);
  // True when the carried resources have stopped coming closer.
  bool Stalled(size_t carried, float gap);

  uint32_t mTargetID;
  size_t mWatchedCount = 0;
  float mNearestGap = 0.0f;
  float mStillFor = 0.0f;
};

// Moves boids to another unit at the acting unit's transfer rate.
class TransferAction : public UnitAction {
 public:
  explicit TransferAction(UnitComp* target);
  void Update(UnitComp& unit) override;
  bool IsSame(const UnitAction& other) const override;
  int32_t GetType() const override { return kTransfer; }

  uint32_t GetTargetID() const { return mTargetID; }

 private:
  uint32_t mTargetID;
  float mAccumulator = 0.0f;
};

// ---- building ----

// A queen on a base point pays the cost from the build account and, after
// the build time, is replaced (with the base point) by a base of its boids.
class BuildBaseAction : public UnitAction {
 public:
  static constexpr uint32_t kBaseCost = 100;
  static constexpr float kBaseBuildTime = 3.0f;

  BuildBaseAction(float buildTime, uint32_t cost, uint32_t basePoint)
      : mTargetID(basePoint), mCost(cost), mBuildTime(buildTime) {}
  void Update(UnitComp& unit) override;
  void Enter(UnitComp& unit) override;
  void Exit(UnitComp& unit) override;
  bool IsSame(const UnitAction& other) const override;
  int32_t GetType() const override { return kBuildBase; }

  uint32_t GetTargetID() const { return mTargetID; }

 private:
  uint32_t mTargetID;
  uint32_t mCost;
  float mBuildTime;
  bool mBuilt = false;
  bool mPaid = false;
};

// A base builds its player's queued queens one after the other, its boids
// forming the hat mesh over it meanwhile.
class BuildQueenAction : public UnitAction {
 public:
  static constexpr const char* kBuildMesh = "DmMeshes/hat.zm";
  static constexpr float kNextQueenTime = 6.0f;
  static constexpr float kEmergencyQueenTime = 30.0f;
  static constexpr int32_t kQueenBoids = 50;
  static constexpr int32_t kLastQueenBoids = 25;

  explicit BuildQueenAction(float buildTime) : mBuildTime(buildTime) {}
  void Update(UnitComp& unit) override;
  void Enter(UnitComp& unit) override;
  void Exit(UnitComp& unit) override;
  // Always the same: both build queens.
  bool IsSame(const UnitAction& other) const override;
  int32_t GetType() const override { return kBuildQueen; }

  int32_t GetSpawnType() const { return mSpawnType; }
  int32_t GetQueenType() const { return mQueenType; }

 private:
  // Takes the next queued type and starts on it; false with none queued.
  bool Begin(UnitComp& unit);

  int32_t mSpawnType = 0;
  float mBuildTime;
  int32_t mQueenType = 0;
};

// A base buys one of its player's upgrades (numbers 0 to 7) from the build
// account and applies it after the upgrade's time.
class UpgradeAction : public UnitAction {
 public:
  explicit UpgradeAction(int32_t upgrade) : mUpgrade(upgrade) {}
  void Update(UnitComp& unit) override;
  void Enter(UnitComp& unit) override;
  void Exit(UnitComp& unit) override;
  bool IsSame(const UnitAction& other) const override;
  int32_t GetType() const override { return kUpgrade; }

  int32_t GetUpgrade() const { return mUpgrade; }

 private:
  int32_t mUpgrade;
  UpgradeInfo mRecord;
  bool mDone = false;
  bool mPaid = false;
};
