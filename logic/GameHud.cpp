// The game controller's refresh of the HUD and its drawing of the minimap
// during a match.

#include <algorithm>

#include "ai/FlockController.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "logic/GameController.h"
#include "logic/LevelData.h"
#include "logic/LogicZaxel.h"
#include "logic/screens/MenuController.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "physics/HeightMap.h"

namespace {

// Applied after damage is added to a power: (20 + 5) * 0.1 = 2.5.
constexpr float kPowerScale = 0.1f;
// In the same units as the level picture's size of 1, so a marker spans a twentieth of the map.
constexpr float kIconSize = 0.05f;
constexpr int32_t kIconCellSize = 16;
// These three numbers select the cell of the icon texture that DrawQuad draws.
constexpr int32_t kResourceIcon = 0;
constexpr int32_t kBaseIcon = 1;
constexpr int32_t kQueenIcon = 2;
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// The cast is sound because the component was asked for by UnitComp's own id. Null means the owner
// is missing or is no unit, as with a resource.
UnitComp* UnitOf(const SelectComp* select) {
  Cog* owner = select->GetOwner();
  return owner ? static_cast<UnitComp*>(owner->GetComponent(UnitComp::kCompID)) : nullptr;
}

// A zero whole yields 0 instead of a division by zero. The result is not clamped: 30 of 120 gives
// 0.25, 150 of 120 gives 1.25.
float Fraction(float part, float whole) { return whole != 0.0f ? part / whole : 0.0f; }

// A resource's marker takes the colour its name tells.
Color ResourceColour(const std::string& name) {
  // The match is exact, so any other spelling falls through to white.
  if (name == "AGR Resource") return {1.0f, 0.0f, 0.0f, 1.0f};
  if (name == "DEF Resource") return {0.0f, 1.0f, 0.0f, 1.0f};
  if (name == "INT Resource") return {0.0f, 0.0f, 1.0f, 1.0f};
  return kWhite;
}

}  // namespace

// Pushes the current state into the menu on each match frame while HUD updates are on. The
// selection decides which panels show, and the queen slots are filled whatever is selected.
void GameController::RefreshHud() {
  MenuController* menu = LogicZaxel::Instance()->mMenu;
  if (!menu) return;
  menu->UpdateSongTime();
  const PlayerInfo& local = GetPlayer(mLocalPlayer);
  menu->SetResourceIcons(local.resources[0], local.resources[1], local.resources[2]);
  if (SelectComp* selected = LogicZaxel::Instance()->GetSelectedCog()) {
    menu->SetUnitInfo(selected->ObjectName, GetPlayer(selected->player).name);
    UnitComp* unit = UnitOf(selected);
    if (selected->kind == SelectComp::kBase && unit) {
      // The second flag shows the base's panel, the first the queen's; both false hides the two.
      menu->ShowInfoPanels(false, true);
      menu->SetConstruction("Queen", Fraction(unit->mBuildProgress, unit->mBuildTime));
      menu->SetUnitNanites(static_cast<float>(unit->GetBoidCount()), static_cast<float>(unit->mMaxBoids));
    } else if (selected->kind == SelectComp::kQueen && unit) {
      menu->ShowInfoPanels(true, false);
      menu->SetPowerBars((unit->mPower1 + unit->mDamage) * kPowerScale,
                         (unit->mPower2 + unit->mDamage) * kPowerScale,
                         (unit->mPower3 + unit->mDamage) * kPowerScale);
      menu->SetUnitNanites(static_cast<float>(unit->GetBoidCount()), static_cast<float>(unit->mMaxBoids));
    } else if (selected->kind == SelectComp::kResource) {
      // Resources have no power or nanites, so values left by an earlier selection are zeroed.
      menu->SetPowerBars(0.0f, 0.0f, 0.0f);
      menu->SetUnitNanites(0.0f, 0.0f);
      menu->ShowInfoPanels(false, false);
    }
  } else {
    menu->SetUnitInfo("", "");
    menu->ShowInfoPanels(false, false);
    menu->SetPowerBars(0.0f, 0.0f, 0.0f);
    menu->SetUnitNanites(0.0f, 0.0f);
    menu->SetUnitHealth(0.0f, 0.0f);
  }
  // Advances for queens only: with a base between two queens, they still take slots 0 and 1. The
  // walk matches GetQueen's, so slot n shows the queen that GetQueen(n) returns.
  int32_t slot = 0;
  for (const auto& [id, unit] : local.units) {
    Cog* owner = unit->GetOwner();
    auto* select = owner ? static_cast<SelectComp*>(owner->GetComponent(SelectComp::kCompID)) : nullptr;
    if (!select || select->kind != SelectComp::kQueen) continue;
    // The queen's type follows from its class (1 to 3).
    menu->SetQueenSlot(
        slot++, unit->mUnitClass - 1, 0,
        Fraction(static_cast<float>(unit->GetBoidCount()), static_cast<float>(unit->mMaxBoids)));
  }
}

void GameController::DrawMiniMap() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  GuiSystem* gui = graphics ? graphics->GetGuiSystem() : nullptr;
  // All early exits come before BeginMiniMap, so each begin is matched by the EndMiniMap at the
  // bottom.
  if (!gui || !graphics->GetDevice()) return;
  gui->BeginMiniMap();
  if (LevelData* level = GetLevel()) {
    // The picture is named by the level file and loaded on first use.
    if (!level->MinMap.IsSet() && !level->MinMap.GetFileName().empty()) level->MinMap.Reload();
    // Tested again because the reload above may not have produced a picture.
    if (level->MinMap.IsSet()) {
      gui->DrawIcon(0.5f, 0.5f, 1.0f, 1.0f);
      gui->SetTexture(level->MinMap);
      // The shorter side gives a square cell that fits inside the picture: 512 by 256 uses 256.
      const int32_t size =
          static_cast<int32_t>(std::min(level->MinMap.GetWidth(), level->MinMap.GetHeight()));
      gui->DrawQuad(0, size, GuiSystem::kCentre, kWhite);
    }
  }
  // Set after the level picture, which would otherwise still be the current texture for the
  // markers.
  gui->SetTexture(gui->GetMiniMapIcons());
  // Cells times cell size gives the world extent: 256 cells of 10 make 2560.
  const float width = static_cast<float>(HeightMap::GetWidth()) * HeightMap::GetCellSizeX();
  const float depth = static_cast<float>(HeightMap::GetDepth()) * HeightMap::GetCellSizeZ();
  // Without a height map extent the positions below would divide by zero, so no markers are drawn.
  if (width > 0.0f && depth > 0.0f) {
    for (const auto& [id, select] : mUnits) {
      PositionalCog* owner = select->GetOwner() ? select->GetOwner()->GetPositional() : nullptr;
      if (!owner) continue;
      // Stays -1 for kinds that have no marker, which are skipped below.
      int32_t cell = -1;
      Color colour = kWhite;
      if (select->kind == SelectComp::kQueen || select->kind == SelectComp::kBase) {
        cell = select->kind == SelectComp::kQueen ? kQueenIcon : kBaseIcon;
        colour = GetPlayer(select->player).colour;
        // Works on a copy, so the marker is opaque without altering the player's own colour.
        colour.a = 1.0f;
      } else if (select->kind == SelectComp::kResource) {
        cell = kResourceIcon;
        colour = ResourceColour(select->ObjectName);
      }
      if (cell < 0) continue;
      // The z axis is flipped: on a 1000 by 1000 map, x = 250 and z = 250 become 0.25 and 0.75.
      gui->DrawIcon(owner->Position.x / width, (depth - owner->Position.z) / depth, kIconSize, kIconSize);
      gui->DrawQuad(cell, kIconCellSize, GuiSystem::kCentre, colour);
    }
  }
  gui->EndMiniMap();
}
