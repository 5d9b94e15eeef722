#pragma once
// Unit actions: the orders a unit carries out, one at a time. The unit's
// UnitComp holds the running action and at most one pending action; an
// order becomes pending (UnitComp::SetAction) and takes over at the unit's
// next update (UnitComp::StepAction), where the running action exits and
// the new one enters. An action ends itself by queuing an IdleAction.
//
// An order that has a target runs inside an ApproachAction, which steers
// the unit toward the target and runs its inner action only while the unit
// is within range.

#include <cstdint>
#include <memory>

#include "zaxel/ZaxelMath.h"

class Cog;
class PositionalCog;
class UnitComp;

class UnitAction {
 public:
  // The type codes of the action classes (2 and 6 belong to none).
  enum Type : int32_t {
    kAttack = 0,
    kGather = 1,
    kConsume = 3,
    kBuildBase = 4,
    kTransfer = 5,
    kBuildQueen = 7,
    kIdle = 8,
    kFold = 9,
    kUpgrade = 10,
    kSuicide = 11,
    kMove = 12,
  };

  virtual ~UnitAction() = default;
  // Once per frame while the action runs.
  virtual void Update(UnitComp& unit) {}
  // When the action becomes the running one.
  virtual void Enter(UnitComp& unit) {}
  // When it is replaced, and when its unit dies.
  virtual void Exit(UnitComp& unit) {}
  // Asked of the running action with the pending one: true keeps the
  // running action going untouched and drops the pending one.
  virtual bool IsSame(const UnitAction& other) const { return false; }
  virtual int32_t GetType() const { return kMove; }
};

// Stops the unit; its free swarm swarms.
class IdleAction : public UnitAction {
 public:
  void Enter(UnitComp& unit) override;
  int32_t GetType() const override { return kIdle; }
};

// Runs the inner action while the unit is within the squared horizontal
// range of the target, and (with chase set) steers the unit toward it.
class ApproachAction : public UnitAction {
 public:
  // Ranges below this are stored as it: within half a unit.
  static constexpr float kMinRange = 0.25f;
  // How far inside the range the unit stops driving (squared units).
  static constexpr float kStopBand = 25.0f;

  ApproachAction(bool chase, Cog* target, std::unique_ptr<UnitAction> inner, float range);

  void Update(UnitComp& unit) override;
  void Enter(UnitComp& unit) override;
  void Exit(UnitComp& unit) override;
  // The same target and an inner action that is the same.
  bool IsSame(const UnitAction& other) const override;
  // The inner action's code.
  int32_t GetType() const override;

  uint32_t GetTargetID() const { return mTargetID; }
  UnitAction* GetInner() const { return mInner.get(); }
  bool IsInRange() const { return mInRange; }
  float GetRange() const { return mRange; }

 private:
  bool mChase;
  // The target is found again by id at every use.
  uint32_t mTargetID;
  std::unique_ptr<UnitAction> mInner;
  bool mInRange = false;
  float mRange;
};

// The cog an id names, or null when it is gone; and its positional form.
Cog* ActionTargetCog(uint32_t id);
PositionalCog* ActionTargetPlace(uint32_t id);
