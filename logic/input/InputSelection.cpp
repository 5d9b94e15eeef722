// The local player's selection: one unit at a time, subscribed on every
// machine to "Select" + the player's number so that orders reach it; the
// left click that selects or gives the armed order, the command grid of the
// HUD and the hover cursor.

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "logic/GameController.h"
#include "logic/Ground.h"
#include "logic/LogicZaxel.h"
#include "logic/input/InputController.h"
#include "logic/screens/MenuController.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "zaxel/CoreEngine.h"

namespace {

// Cells are numbered 0 to 8. For a friendly queen, 0 to 4 come from kQueenCells, 5 depends on the
// unit class and 6 to 8 are blanked.
constexpr int32_t kGridCells = 9;
constexpr int32_t kEmptyIcon = 37;
// Keeps each cell's command number: the numbers the grid shows are icons.
constexpr int32_t kKeepNumber = -1;

// The command strings match InputController methods rather than the orders those give:
// ReturnResource arms "Consume" and DefenseOrb arms "UseDefOrb".
struct GridCell {
  int32_t icon;
  const char* command;
};

// A friendly queen's cells 0 to 4; cell 5 is its class's own command.
constexpr GridCell kQueenCells[] = {
    {8, "Move"}, {9, "Attack"}, {10, "Stop"}, {12, "Gather"}, {15, "ReturnResource"}};

LogicZaxel& Logic() { return *LogicZaxel::Instance(); }

// A null cog and a cog without a SelectComp both give null, so callers cannot tell them apart by
// the result alone.
SelectComp* SelectOf(Cog* cog) {
  return cog ? static_cast<SelectComp*>(cog->GetComponent(SelectComp::kCompID)) : nullptr;
}

// The UnitComp sits beside the SelectComp on the same cog, hence the way through the owner. Null
// is a normal result that callers must test.
UnitComp* UnitOf(const SelectComp& select) {
  Cog* owner = select.GetOwner();
  return owner ? static_cast<UnitComp*>(owner->GetComponent(UnitComp::kCompID)) : nullptr;
}

bool IsCommandable(const SelectComp& select) {
  return select.kind == SelectComp::kQueen || select.kind == SelectComp::kBase;
}

// The result is used unchecked, so call this only on multiplayer paths.
NetController* Net() { return NetworkZaxel::Instance()->GetNetController(); }

}  // namespace

std::string InputController::GetSelectChannel() const { return GetSelectChannel(mLocalPlayer); }

// Player 3 gets "Select3". OrderFriendlyUnits looks the channel up by this same string, so
// joining, leaving and ordering must all build it here.
std::string InputController::GetSelectChannel(int32_t player) { return "Select" + std::to_string(player); }

// Judged from the local player's side. With no game, or no record of the local player in it, only
// units carrying the player's own number count as friendly.
bool InputController::IsFriendly(const SelectComp& unit) const {
  LogicZaxel* logic = LogicZaxel::Instance();
  if (!logic || !logic->mGame) return unit.player == mLocalPlayer;
  const auto& players = logic->mGame->GetPlayers();
  auto local = players.find(mLocalPlayer);
  return local == players.end() ? unit.player == mLocalPlayer : local->second.IsFriendly(unit.player);
}

SelectComp* InputController::GetSelection() const { return SelectOf(mSelection.Get()); }

// ---- select and deselect ----

void InputController::Select(SelectComp* unit) {
  if (!unit || !unit->GetOwner()) return;
  Cog* owner = unit->GetOwner();
  // Selecting the current unit again changes nothing: no sound, and an armed command stays armed.
  if (GetSelection() == unit) return;
  SubscribeSelection(owner->GetID(), true);
  // This must come before mSelection is set: Deselect unsubscribes whatever mSelection holds and
  // then empties it, so run later it would drop the new unit. It also blanks the grid, which is
  // why the refresh follows.
  if (GetSelection()) Deselect();
  mSelection = CogHandle(owner);
  PlaySound("OK");
  RefreshCommandGrid();
  Param player(mLocalPlayer);
  // Only the selecting machine calls OnSelect; the network calls change channel membership and
  // nothing else.
  owner->CallFunction(unit->OnSelect, player);
}

void InputController::Deselect() {
  SetCursor(kCursorArrow);
  HideToolWin();
  // If the selected unit no longer exists there is nothing to unsubscribe or notify, but the
  // handle, the armed command and the grid are still reset below.
  if (SelectComp* selected = GetSelection()) {
    Cog* owner = selected->GetOwner();
    SubscribeSelection(owner->GetID(), false);
    Param player(mLocalPlayer);
    owner->CallFunction(selected->OnDeselect, player);
  }
  mSelection = CogHandle();
  ClearArmedCommand();
  ClearCommandGrid();
}

// Alone, the unit joins or leaves the channel here; the server decides for
// every machine and tells them; a client asks the server and waits for its
// word, fetching the unit's latest state meanwhile.
void InputController::SubscribeSelection(uint32_t id, bool subscribe) {
  LogicZaxel& logic = Logic();
  if (!logic.mMultiplayer) {
    Cog* cog = CoreEngine::Instance()->GetCogControl().AccessCog(id);
    if (!cog) return;
    if (subscribe) {
      CoreEngine::Instance()->Subscribe(GetSelectChannel(), cog);
    } else {
      CoreEngine::Instance()->Unsubscribe(GetSelectChannel(), cog);
    }
  } else if (logic.mServer) {
    // ApplyNetSelect both changes the channel here and relays the change, so the server needs no
    // separate send.
    ApplyNetSelect(static_cast<uint32_t>(mLocalPlayer), id, subscribe);
  } else {
    // The values go in the order NetSelect and NetDeselect take them: player first, then unit id.
    Param block(static_cast<uint32_t>(mLocalPlayer), id);
    Net()->SendFunction("Input", subscribe ? "NetSelect" : "NetDeselect", block, true);
    if (subscribe) Net()->RequestNetUpdate(id);
  }
}

// A peer may select only units. A unit that is gone here (it died while
// the call was on its way) is nothing to select; a cog of another kind is
// refused.
void InputController::NetSelect(uint32_t player, uint32_t id) {
  if (CallSender() != 0) {
    if (!CheckPeerPlayer("NetSelect", player)) return;
    if (!IsUnit(id)) {
      if (CoreEngine::Instance()->GetCogControl().AccessCog(id))
        Refuse("NetSelect", "no unit " + std::to_string(id));
      return;
    }
  }
  ApplyNetSelect(player, id, true);
}

// Leaving a select channel can harm nothing, so any cog may be named.
void InputController::NetDeselect(uint32_t player, uint32_t id) {
  // The player number is still checked, so on the server a peer can take units only out of its own
  // channel.
  if (CallSender() != 0 && !CheckPeerPlayer("NetDeselect", player)) return;
  ApplyNetSelect(player, id, false);
}

// Shared end of the local server path and of both network calls. A cog missing here leaves the
// channel unchanged, yet the server still relays the call, since another machine may hold that
// cog.
void InputController::ApplyNetSelect(uint32_t player, uint32_t id, bool subscribe) {
  CoreEngine* core = CoreEngine::Instance();
  const std::string channel = GetSelectChannel(static_cast<int32_t>(player));
  if (Cog* cog = core->GetCogControl().AccessCog(id)) {
    if (subscribe) {
      core->Subscribe(channel, cog);
    } else {
      core->Unsubscribe(channel, cog);
    }
  }
  LogicZaxel& logic = Logic();
  // Only the server passes the change on. A client that applies a relayed call stops here,
  // otherwise the message would go round again.
  if (!logic.mMultiplayer || !logic.mServer) return;
  Param block(player, id);
  Net()->SendFunction("Input", subscribe ? "NetSelect" : "NetDeselect", block, false);
}

void InputController::ChooseQueen(int32_t n) {
  GameController* game = Logic().mGame;
  SelectComp* queen = game ? game->GetQueen(n) : nullptr;
  if (!queen || !queen->GetOwner()) return;
  Select(queen);
  // Select returns early for a queen that is already selected, but the view still moves, so
  // choosing it again brings the camera back to it.
  if (PositionalCog* owner = queen->GetOwner()->GetPositional()) SetView(owner->Position);
}

// ---- clicks ----

void InputController::Click() {
  // The game hears of the click before the GUI test, so clicks on the HUD reach IntroClick too.
  if (GameController* game = Logic().mGame) game->IntroClick();
  if (MouseOverGui()) return;
  bool pickedCog = false;
  SelectComp* picked = PickUnit(pickedCog);
  SelectComp* selected = GetSelection();
  if (pickedCog) {
    // Something was hit that has no SelectComp. It blocks the click: the ground behind it is not
    // tried and the selection stays.
    if (!picked) return;
    // The kind is a bit tested against the armed mask. With Gather armed the mask is kResource, so
    // a resource gets the order while a queen falls through and is selected instead. A mask of 0
    // matches nothing, so the click selects.
    if (selected && IsCommandable(*selected) && (static_cast<uint32_t>(picked->kind) & mTargetMask) != 0 &&
        IsFriendly(*selected)) {
      // Attack and Suicide refuse friendly targets. The command is not cleared here, so the player
      // can click another target straight away.
      if (mTargetForeign && IsFriendly(*picked)) {
        PlaySound("Error");
      } else {
        IssueArmedCommand(*picked);
      }
      return;
    }
    Select(picked);
    return;
  }
  if (!GetLevel() || !selected) return;
  Vector3 point;
  if (!PickGroundPoint(point)) {
    Deselect();
    return;
  }
  // A selected resource takes no orders, and a click on the ground leaves it selected.
  if (!IsCommandable(*selected)) return;
  // Move and Fold set the ground bit. With any other command armed, or none, a click on the ground
  // deselects, which also disarms.
  if ((mTargetMask & kGroundTarget) != 0) {
    IssueArmedCommand(point);
  } else {
    Deselect();
  }
}

// Drops the armed command but keeps the unit selected, unlike Deselect.
void InputController::Cancel() {
  ClearArmedCommand();
  SetCursor(kCursorArrow);
  RefreshCommandGrid();
}

// pickedCog separates the two null results: false means nothing was under the cursor and the
// caller may try the ground, true means a cog that cannot be selected was hit.
SelectComp* InputController::PickUnit(bool& pickedCog) const {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  Cog* cog = graphics ? graphics->PickObject("Select", 0) : nullptr;
  pickedCog = cog != nullptr;
  return SelectOf(cog);
}

// Use the point only when this returns true; without graphics or terrain it is left untouched.
bool InputController::PickGroundPoint(Vector3& point) const {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (!graphics || !graphics->GetTerrain()) return false;
  PickRay ray;
  graphics->GetPickRay(ray, 0, 0);
  // PickGround takes the ray as six floats, origin first and then direction.
  const float values[6] = {ray.origin.x,    ray.origin.y,    ray.origin.z,
                           ray.direction.x, ray.direction.y, ray.direction.z};
  return PickGround(values, point);
}

bool InputController::MouseOverGui() const {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  GuiSystem* gui = graphics ? graphics->GetGuiSystem() : nullptr;
  return gui && gui->MouseOverGui();
}

void InputController::SetCursor(int32_t icon) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (GuiSystem* gui = graphics ? graphics->GetGuiSystem() : nullptr) gui->SetCursor(icon);
}

void InputController::HideToolWin() {
  if (MenuController* menu = Logic().mMenu) menu->HideToolWin();
}

// ---- the command grid ----

void InputController::RefreshCommandGrid() {
  SelectComp* selected = GetSelection();
  if (!selected || !IsFriendly(*selected)) {
    ClearCommandGrid();
    return;
  }
  // A friendly base keeps its cells as they are, so the button NaniteChange puts in cell 0
  // survives the refresh at the end of Upgrade.
  if (selected->kind != SelectComp::kQueen) return;
  MenuController* menu = Logic().mMenu;
  if (!menu) return;
  int32_t cell = 0;
  for (const GridCell& entry : kQueenCells)
    menu->SetCommandButton(cell++, entry.icon, entry.command, kKeepNumber);
  const UnitComp* unit = UnitOf(*selected);
  // A queen without a UnitComp is handled as class 0.
  switch (unit ? unit->mUnitClass : 0) {
    case UnitComp::kAggressiveClass:
      menu->SetCommandButton(5, 23, "Suicide", kKeepNumber);
      break;
    case UnitComp::kDefensiveClass:
      menu->SetCommandButton(5, 21, "DefenseOrb", kKeepNumber);
      break;
    case UnitComp::kIntelligentClass:
      menu->SetCommandButton(5, 22, "Fold", kKeepNumber);
      break;
    default:
      break;
  }
  for (cell = 6; cell < kGridCells; ++cell) menu->SetCommandButton(cell, kEmptyIcon, "", kKeepNumber);
}

void InputController::ClearCommandGrid() {
  MenuController* menu = Logic().mMenu;
  if (!menu) return;
  for (int32_t cell = 0; cell < kGridCells; ++cell) menu->SetCommandButton(cell, kEmptyIcon, "", kKeepNumber);
}

// ---- hover ----

// The cursor shows what a click would do; over an enemy the selected
// queen's tool tip tells about it.
void InputController::Hover() {
  if (MouseOverGui()) return;
  SelectComp* selected = GetSelection();
  if (!selected) {
    SetCursor(kCursorArrow);
    HideToolWin();
    return;
  }
  // Arm has already set the cursor for the pending command, and hovering must not replace it
  // before the target is clicked.
  if (!mArmedCommand.empty()) return;
  bool pickedCog = false;
  SelectComp* hovered = PickUnit(pickedCog);
  if (!pickedCog) {
    SetCursor(kCursorArrow);
    HideToolWin();
    return;
  }
  // A selected unit that is not friendly takes no orders, so the cursor promises none.
  if (!hovered || !IsFriendly(*selected)) return;
  UnitComp* unit = UnitOf(*selected);
  if (IsFriendly(*hovered)) {
    if (hovered->kind == SelectComp::kBase) {
      // The return cursor needs something attached to the unit; it announces the "Consume" order
      // that a right click on a friendly base gives.
      if (unit && unit->GetAttachedCount() != 0) SetCursor(kCursorReturn);
      return;
    }
    SetCursor(kCursorArrow);
    HideToolWin();
    return;
  }
  if (selected->kind != SelectComp::kQueen) return;
  if (hovered->kind == SelectComp::kResource) {
    SetCursor(kCursorGather);
  } else if (hovered->kind == SelectComp::kBase || hovered->kind == SelectComp::kQueen) {
    SetCursor(kCursorAttack);
  }
  // Reached for resources as well as for bases and queens that are not friendly.
  if (unit) unit->ShowHoverInfo(hovered);
}
