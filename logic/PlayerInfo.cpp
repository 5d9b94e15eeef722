/*
 * Keeps a player's match record: unit counts, delivered resources, queued queens and upgrades.
 * Three resources of one colour, or the loss of the last unit that is no base, queue a queen and
 * call the bases by function name. Upgrades reach units by two ways joined by the done flag:
 * ApplyUpgrade changes the units already entered, and AddUnit has ApplyEnhancements bring later
 * ones up to date. The counts tell a base by mUnitClass, the calls by the kind in its owner's
 * SelectComp.
 */
#include "logic/PlayerInfo.h"

#include <iterator>
#include <vector>

#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "zaxel/Cog.h"
#include "zaxel/ZaxelMath.h"

namespace {

constexpr const char* kUpgradeNames[PlayerInfo::kUpgradeCount] = {
    "Suicide",         "Fold",          "ReflectWall",  "BaseEnhance",
    "StrengthEnhance", "DamageEnhance", "SpeedEnhance", "Formations"};

constexpr Color kPlayerColors[] = {
    {0.5f, 0.5f, 0.5f, 1.0f}, {1.0f, 0.3f, 0.3f, 1.0f}, {1.0f, 0.5f, 0.1f, 1.0f}, {1.0f, 1.0f, 0.3f, 1.0f},
    {1.0f, 0.1f, 0.5f, 1.0f}, {0.5f, 1.0f, 0.1f, 1.0f}, {0.5f, 0.1f, 1.0f, 1.0f}, {0.3f, 0.3f, 1.0f, 1.0f},
    {0.3f, 1.0f, 1.0f, 1.0f}, {0.3f, 1.0f, 0.3f, 1.0f}, {0.1f, 1.0f, 0.5f, 1.0f}, {1.0f, 0.3f, 1.0f, 1.0f},
    {0.1f, 0.5f, 1.0f, 1.0f}};
constexpr Color kOffTableColor{0.1f, 0.1f, 0.1f, 0.75f};

// Three of one colour make a queen.
constexpr int32_t kResourcesPerQueen = 3;
// What every enhancement adds to a unit's threat value.
constexpr int32_t kEnhancementValue = 25;
// Added to mMaxBoids by BaseEnhance on bases and by Formations on the other units.
constexpr int32_t kExtraBoids = 50;
// Multiplies the value the unit has now: a strength of 100 becomes 110, and a second pass would
// make it about 121, so no upgrade may be applied twice to one unit.
constexpr float kEnhanceFactor = 1.1f;

bool IsBase(const UnitComp& unit) { return unit.mUnitClass == UnitComp::kBaseClass; }

// The upgrade's effect on the unit; false when it has none there (a name
// that is no enhancement, or the other class's).
bool ApplyEffect(const std::string& name, UnitComp& unit) {
  if (name == "BaseEnhance") {
    if (!IsBase(unit)) return false;
    unit.mMaxBoids += kExtraBoids;
  } else if (name == "Formations") {
    if (IsBase(unit)) return false;
    unit.mMaxBoids += kExtraBoids;
  } else if (name == "StrengthEnhance") {
    unit.mStrength *= kEnhanceFactor;
  } else if (name == "DamageEnhance") {
    unit.mDamage *= kEnhanceFactor;
  } else if (name == "SpeedEnhance") {
    unit.mSpeed *= kEnhanceFactor;
  } else {
    // "Suicide", "Fold" and "ReflectWall" end here: they change none of the unit's numbers.
    return false;
  }
  return true;
}

// A unit without an owner or a SelectComp is no base here, so CallOnBases can use the owner of
// each match without a null check.
bool IsBaseCog(const UnitComp& unit) {
  Cog* owner = unit.GetOwner();
  auto* select = owner ? static_cast<SelectComp*>(owner->GetComponent(SelectComp::kCompID)) : nullptr;
  return select && select->kind == SelectComp::kBase;
}

}  // namespace

void SlotInfo::Take(const Packed& values, const std::string& text) {
  slot = values.slot;
  state = values.state;
  colour = values.colour;
  start = values.start;
  queen = values.queen;
  name = text;
}

PlayerInfo::PlayerInfo() {
  // The keys 0 to 7 are positions in kUpgradeNames, so reordering that table changes which upgrade
  // a key stands for.
  for (int32_t key = 0; key < kUpgradeCount; ++key) {
    upgrades[key].name = kUpgradeNames[key];
    upgrades[key].done = false;
  }
}

void PlayerInfo::AddUnit(UnitComp* unit, uint32_t id) {
  if (unit->mUnitClass == UnitComp::kBaseClass) {
    ++bases;
  } else {
    ++otherUnits;
  }
  units[id] = unit;
  ApplyEnhancements(unit);
}

bool PlayerInfo::RemoveUnit(uint32_t id) {
  auto found = units.find(id);
  if (found == units.end()) return false;
  if (found->second->mUnitClass == UnitComp::kBaseClass) {
    --bases;
  } else {
    --otherUnits;
  }
  // The last queen is gone and none is on its way: the bases build one.
  if (otherUnits == 0 && queuedQueens.empty()) {
    // Queued before the bases are called, so the entry is there when their handlers run. While it
    // waits, removing a further unit does not order another queen.
    queuedQueens.push_back(RandomInt(0, 2));
    // The removed unit is still in units, so its id goes along to leave it out of the calls.
    CallOnBases("BuildEmergencyQueen", id);
  }
  return true;
}

void PlayerInfo::AddGathered(int32_t colour) {
  // Other colours are dropped, which also keeps the array index in range.
  if (colour < 0 || colour >= static_cast<int32_t>(std::size(resources))) return;
  // Counts run 0, 1, 2; the third delivery makes 3, falls back to 0 and queues one queen.
  if (++resources[colour] < kResourcesPerQueen) return;
  resources[colour] -= kResourcesPerQueen;
  queuedQueens.push_back(colour);
  CallOnBases("BuildNextQueen", 0);
}

void PlayerInfo::CallOnBases(const char* function, uint32_t skipped) {
  // The walk works on a copy: a base's handler may change the table.
  std::vector<Cog*> bases;
  for (const auto& [id, unit] : units) {
    if (id != skipped && IsBaseCog(*unit)) bases.push_back(unit->GetOwner());
  }
  for (Cog* base : bases) base->CallFunction(function);
}

void PlayerInfo::ApplyEnhancements(UnitComp* unit) {
  for (const auto& [key, upgrade] : upgrades) {
    if (upgrade.done && ApplyEffect(upgrade.name, *unit)) unit->mValue += kEnhancementValue;
  }
}

void PlayerInfo::ApplyUpgrade(int32_t key) {
  auto found = upgrades.find(key);
  // Applied once: a second finish of the same research changes nothing.
  if (found == upgrades.end() || found->second.done) return;
  found->second.done = true;
  for (const auto& [id, unit] : units) {
    ApplyEffect(found->second.name, *unit);
    unit->mValue += kEnhancementValue;
  }
}

bool PlayerInfo::IsFriendly(int32_t player) const { return player == number || allies.count(player) != 0; }

Color PlayerColor(int32_t index) {
  constexpr int32_t count = static_cast<int32_t>(std::size(kPlayerColors));
  // The table has 13 colours: 12 is the last valid index, while 13 and a slot's unset -1 both give
  // kOffTableColor.
  return index >= 0 && index < count ? kPlayerColors[index] : kOffTableColor;
}
