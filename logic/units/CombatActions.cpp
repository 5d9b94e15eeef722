// Fighting: the attack with the flock's attack formation and the suicide
// attack that hurls boids at the target. Both run inside an approach, so
// they enter and exit as the unit comes into and leaves the range.

#include <algorithm>

#include "ai/Attachable.h"
#include "graphics/BasicGraphicInfo.h"
#include "logic/units/AbilityInfo.h"
#include "logic/units/ActionSupport.h"
#include "logic/units/UnitActions.h"
#include "logic/units/UnitInterface.h"

using namespace actions;

namespace {

// The attacking group against the swarm, by unit class: an Agressive
// queen attacks with three times its swarm, a Defensive one keeps three
// times its attackers back, an Intelligent one splits evenly. Each balance
// moves half the gap, so the larger group is brought toward a third of it
// rather than the smaller toward three times the larger: moving half the
// gap toward a ratio of 3 overshoots by as much as it closes and swings
// between two splits forever.
void Balance(UnitComp& unit) {
  constexpr float kThird = 1.0f / 3.0f;
  FlockController& flock = *unit.mFlockController;
  switch (unit.mUnitClass) {
    case UnitComp::kAggressiveClass:
      flock.BalanceGroups(kThird, kSwarm, kAttackers);
      break;
    case UnitComp::kDefensiveClass:
      flock.BalanceGroups(kThird, kAttackers, kSwarm);
      break;
    case UnitComp::kIntelligentClass:
      flock.BalanceGroups(1.0f, kSwarm, kAttackers);
      break;
    default:
      break;
  }
}

// The formation both attacks start: the ability mesh on the unit, group 2
// at the target in the state given, group 0 in formation round it, and the
// unit on the target's list of assailants. Returns the saved radius.
float BeginAttack(UnitComp& unit, uint32_t targetID, const char* attackState, bool balance) {
  FlockController& flock = *unit.mFlockController;
  Cog* owner = unit.GetOwner();
  auto* attachable = ComponentOf<Attachable>(owner);
  auto* ability = ComponentOf<AbilityInfo>(owner);
  if (attachable && ability) attachable->SetMesh(ability->AttackingMesh);
  flock.CreateGroup(kAttackers);
  if (balance) Balance(unit);
  Cog* target = ActionTargetCog(targetID);
  auto* targetUnit = ComponentOf<UnitComp>(target);
  if (target) flock.AddAttach(target, kAttackers);
  flock.SetState(attackState, kAttackers);
  if (targetUnit) targetUnit->mAssailants.push_back(unit.GetOwnerID());
  if (target) flock.AddAttach(target, kSwarm);
  flock.SetState("attackFormation", kSwarm);
  auto* info = ComponentOf<BasicGraphicInfo>(owner);
  return info ? info->VisibleRadius : 0.0f;
}

// The swarm swarms again, the target is let go and the unit leaves its
// list of assailants.
void EndAttack(UnitComp& unit, uint32_t targetID, float savedRadius) {
  FlockController& flock = *unit.mFlockController;
  flock.SetState("swarm", kSwarm);
  if (Cog* target = ActionTargetCog(targetID)) {
    flock.DropAttach(target, kAttackers);
    flock.DropAttach(target, kSwarm);
    if (auto* targetUnit = ComponentOf<UnitComp>(target)) targetUnit->mAssailants.remove(unit.GetOwnerID());
  } else {
    flock.DropAllAttach(kAttackers);
    flock.DropAllAttach(kSwarm);
  }
  if (auto* info = ComponentOf<BasicGraphicInfo>(unit.GetOwner())) info->VisibleRadius = savedRadius;
}

void ReturnAttackers(UnitComp& unit) {
  FlockController& flock = *unit.mFlockController;
  flock.MoveBoids(flock.GetGroupCount(kAttackers), kSwarm, kAttackers);
}

// The target's unit when the attack may go on: it exists and has no orb up.
UnitComp* AttackableTarget(uint32_t id) {
  UnitComp* target = ActionTargetUnit(id);
  return target && !target->mInvulnerable ? target : nullptr;
}

bool BothFight(const UnitComp& unit, const UnitComp& target) {
  return unit.mHasFlock && target.mHasFlock && target.GetBoidCount() >= 1;
}

float DamageRate(const UnitComp& unit) { return unit.mDamage / unit.mDamagePeriod; }

}  // namespace

UnitComp* ActionTargetUnit(uint32_t id) { return ComponentOf<UnitComp>(ActionTargetCog(id)); }

// ---- attack ----

AttackAction::AttackAction(UnitComp* target) : mTargetID(target ? target->GetOwnerID() : 0) {}

void AttackAction::Enter(UnitComp& unit) {
  unit.Release();
  if (unit.mHasFlock) mSavedRadius = BeginAttack(unit, mTargetID, "attack", true);
}

void AttackAction::Update(UnitComp& unit) {
  UnitComp* target = AttackableTarget(mTargetID);
  if (!target) {
    Idle(unit);
    return;
  }
  if (unit.mHasFlock) Balance(unit);
  const float damage = FrameTime() * DamageRate(unit);
  if (BothFight(unit, *target) && unit.mUnitInterface) {
    unit.mUnitInterface->DoDamage(damage, target);
  } else {
    Idle(unit);
  }
}

void AttackAction::Exit(UnitComp& unit) {
  if (!unit.mHasFlock) return;
  ReturnAttackers(unit);
  EndAttack(unit, mTargetID, mSavedRadius);
}

bool AttackAction::IsSame(const UnitAction& other) const {
  const auto* attack = dynamic_cast<const AttackAction*>(&other);
  return attack && other.GetType() == kAttack && attack->mTargetID == mTargetID;
}

// ---- suicide ----

SuicideAction::SuicideAction(UnitComp* target) : mTargetID(target ? target->GetOwnerID() : 0) {}

void SuicideAction::Enter(UnitComp& unit) {
  mDamage = 0.0f;
  mLaunch = 0.0f;
  unit.Release();
  if (unit.mHasFlock) mSavedRadius = BeginAttack(unit, mTargetID, "hurlBoid", false);
}

void SuicideAction::Update(UnitComp& unit) {
  UnitComp* target = AttackableTarget(mTargetID);
  if (!target) {
    Idle(unit);
    return;
  }
  mDamage = FrameTime() * DamageRate(unit) * 2.0f;
  mLaunch = std::min(mLaunch + mDamage, static_cast<float>(unit.GetBoidCount()));
  while (mLaunch >= 1.0f) {
    mLaunch -= 1.0f;
    if (unit.mHasFlock) unit.mFlockController->LaunchBoids(1, kAttackers, kSwarm);
  }
  if (BothFight(unit, *target) && unit.mUnitInterface) {
    unit.mUnitInterface->Attack(mDamage, target);
  } else {
    Idle(unit);
  }
}

void SuicideAction::Exit(UnitComp& unit) {
  if (!unit.mHasFlock) return;
  ReturnAttackers(unit);
  EndAttack(unit, mTargetID, mSavedRadius);
}

bool SuicideAction::IsSame(const UnitAction& other) const {
  const auto* suicide = dynamic_cast<const SuicideAction*>(&other);
  return suicide && other.GetType() == kSuicide && suicide->mTargetID == mTargetID;
}
