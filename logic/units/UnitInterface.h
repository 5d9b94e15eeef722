#pragma once
// The unit interface: what a unit's component asks of its cog (a queen or
// a base). The unit component holds a pointer to it and calls the unit's
// creation, combat, boid bookkeeping, update and info text through it.

#include <cstdint>
#include <map>
#include <string>

#include "logic/SpawnInfo.h"

class UnitComp;

// Damage a unit took in one frame: attacker cog id -> amount. Id 0 marks
// damage that earns no kill and is not reflected.
using DamageMap = std::map<uint32_t, float>;

class UnitInterface {
 public:
  virtual ~UnitInterface() = default;

  // The spawn record's values (also the cog's named function "Create").
  virtual void Create(SpawnInfo record) = 0;
  // One frame of the unit's attack on the target: the damage is recorded in
  // the target's damage map, which its own update hands to TakeDamage.
  virtual void DoDamage(float damage, UnitComp* target) = 0;
  // DoDamage's rules for the suicide attack (no shots; hurled boids that
  // passed the target burst). A base does nothing.
  virtual void Attack(float damage, UnitComp* target) = 0;
  // The unit's damage rule over this frame's damage.
  virtual void TakeDamage(DamageMap damage) = 0;
  // The unit's own per-frame step (the unit component calls it).
  virtual void Update() = 0;
  // Each change of the boid count is reported on "Game".
  virtual void AddBoids(int32_t n) = 0;
  virtual void KillBoids(int32_t n) = 0;
  virtual void KillAllBoids() = 0;
  // The lines the HUD shows for the selected unit.
  virtual std::string GetInfoText() = 0;
};
