#include "logic/PlayerInfo.h"

#include <iterator>

#include "logic/units/UnitComp.h"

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
  return true;
}

void PlayerInfo::AddGathered(int32_t) {}

void PlayerInfo::ApplyEnhancements(UnitComp*) {}

void PlayerInfo::ApplyUpgrade(int32_t) {}

bool PlayerInfo::IsFriendly(int32_t player) const { return player == number || allies.count(player) != 0; }

Color PlayerColor(int32_t index) {
  constexpr int32_t count = static_cast<int32_t>(std::size(kPlayerColors));
  return index >= 0 && index < count ? kPlayerColors[index] : kOffTableColor;
}
