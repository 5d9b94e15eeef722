// Orders for the selected unit: the command buttons and keys that act at
// once or arm a command for the next click's target, the right click, and
// the order's way over the network. An order is a named function on
// "Select" + the ordering player's number; in a network game it goes
// through the server as "NetDoAction", which runs it and relays it to every
// machine, so each calls it on the same player's selection.

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/input/InputController.h"
#include "logic/screens/MenuController.h"
#include "logic/units/SelectComp.h"
#include "zaxel/CoreEngine.h"

namespace {

constexpr int32_t kKeepCursor = -1;
constexpr uint32_t kUnitTargets = SelectComp::kBase | SelectComp::kQueen;
constexpr int32_t kNanitesOnIcon = 31;
constexpr int32_t kNanitesOffIcon = 29;

LogicZaxel& Logic() { return *LogicZaxel::Instance(); }

NetController* Net() { return NetworkZaxel::Instance()->GetNetController(); }

uint32_t OwnerId(const SelectComp& unit) { return unit.GetOwner() ? unit.GetOwner()->GetID() : 0; }

}  // namespace

// ---- arming ----

// Only a friendly selection of the kind takes a command: a bot's queen that
// the player looks at must not obey the player's keys.
bool InputController::Arm(int32_t kinds, const char* command, int32_t cursor) {
  SelectComp* selected = GetSelection();
  if (!selected || (selected->kind & kinds) == 0 || !IsFriendly(*selected)) return false;
  PlaySound("Click");
  if (cursor != kKeepCursor) SetCursor(cursor);
  mArmedCommand = command;
  return true;
}

void InputController::SetTarget(uint32_t mask, bool refuseFriendly) {
  mTargetMask = mask;
  mTargetForeign = refuseFriendly;
}

void InputController::Gather() {
  if (Arm(SelectComp::kQueen, "Gather", kCursorGather)) SetTarget(SelectComp::kResource, false);
}

void InputController::Ability() {
  if (Arm(SelectComp::kQueen, "Ability", kCursorAttack)) SetTarget(kUnitTargets, false);
}

void InputController::Attack() {
  if (Arm(SelectComp::kQueen, "Attack", kCursorAttack)) SetTarget(kUnitTargets, true);
}

void InputController::Suicide() {
  if (Arm(SelectComp::kQueen, "Suicide", kCursorAttack)) SetTarget(kUnitTargets, true);
}

void InputController::Move() {
  if (Arm(SelectComp::kQueen, "Move", kCursorMove)) SetTarget(kGroundTarget, false);
}

void InputController::Fold() {
  if (Arm(SelectComp::kQueen, "Fold", kCursorFold)) SetTarget(kGroundTarget, false);
}

// No unit handles these three as orders, and no click can give a command
// that accepts no target: they stay armed until something replaces them.
void InputController::UpgradeAbility() {
  if (Arm(SelectComp::kQueen, "UpgradeAbility", kKeepCursor)) SetTarget(0, false);
}

void InputController::UpgradeModifier() {
  if (Arm(SelectComp::kQueen, "UpgradeModifier", kKeepCursor)) SetTarget(0, false);
}

void InputController::AddBoid() {
  if (Arm(SelectComp::kQueen | SelectComp::kBase, "AddBoid", kKeepCursor)) SetTarget(0, false);
}

void InputController::Stop() {
  if (!Arm(SelectComp::kQueen, "Stop", kCursorArrow)) return;
  IssueArmedCommand();
  RefreshCommandGrid();
}

void InputController::DefenseOrb() {
  if (!Arm(SelectComp::kQueen, "UseDefOrb", kKeepCursor)) return;
  mTargetForeign = false;
  IssueArmedCommand();
}

void InputController::Upgrade(int32_t number) {
  if (!Arm(SelectComp::kBase, "Upgrade", kKeepCursor)) return;
  IssueArmedCommand(number);
  RefreshCommandGrid();
}

// The queen takes what it carries to its owner's nearest base.
void InputController::ReturnResource() {
  if (!Arm(SelectComp::kQueen, "Consume", kCursorArrow)) return;
  SelectComp* selected = GetSelection();
  GameController* game = Logic().mGame;
  PositionalCog* queen = selected->GetOwner() ? selected->GetOwner()->GetPositional() : nullptr;
  SelectComp* base =
      game && queen ? game->FindNearestUnit(queen->Position, selected->player, SelectComp::kBase) : nullptr;
  if (base) {
    IssueArmedCommand(*base);
  } else {
    PlaySound("Error");
  }
}

void InputController::NaniteChange(uint32_t id, bool on) {
  SelectComp* selected = GetSelection();
  if (!selected || OwnerId(*selected) != id || !IsFriendly(*selected)) return;
  if (MenuController* menu = Logic().mMenu) {
    menu->SetCommandButton(0, on ? kNanitesOnIcon : kNanitesOffIcon, "BuildNanites", -1);
  }
}

// ---- the right click ----

void InputController::RClick() {
  if (MouseOverGui()) return;
  bool pickedCog = false;
  SelectComp* picked = PickUnit(pickedCog);
  SelectComp* selected = GetSelection();
  if (pickedCog) {
    if (!picked) return;
    if (!selected || selected->kind != SelectComp::kQueen || !IsFriendly(*selected)) {
      Select(picked);
      return;
    }
    switch (picked->kind) {
      case SelectComp::kResource:
        IssueCommand("Gather", *picked);
        break;
      case SelectComp::kBase:
        IssueCommand(IsFriendly(*picked) ? "Consume" : "Attack", *picked);
        break;
      case SelectComp::kQueen:
        if (picked == selected) {
          mArmedCommand = "Stop";
          IssueArmedCommand();
        } else if (!IsFriendly(*picked)) {
          IssueCommand("Attack", *picked);
        }
        break;
      default:
        break;
    }
    return;
  }
  if (!GetLevel() || !selected) return;
  Vector3 point;
  if (!PickGroundPoint(point)) {
    Deselect();
    return;
  }
  if (selected->kind != SelectComp::kQueen || !IsFriendly(*selected)) return;
  mArmedCommand = "Move";
  IssueArmedCommand(point);
}

// ---- giving the armed command ----

void InputController::IssueArmedCommand() { IssueRecord(ActionRecord::None(mLocalPlayer)); }

void InputController::IssueArmedCommand(int32_t number) {
  IssueRecord(ActionRecord::WithNumber(mLocalPlayer, number));
}

void InputController::IssueArmedCommand(const SelectComp& target) {
  IssueRecord(ActionRecord::WithTarget(mLocalPlayer, OwnerId(target)));
}

void InputController::IssueArmedCommand(const Vector3& point) {
  IssueRecord(ActionRecord::WithPoint(mLocalPlayer, point));
}

// Alone the order is called here; the server runs it as a peer's order and
// relays it; a client sends it to the server and waits for the relay.
void InputController::IssueRecord(ActionRecord record) {
  const std::string name = mArmedCommand;
  LogicZaxel& logic = Logic();
  if (!logic.mMultiplayer || logic.mServer) {
    RunAction(record, name);
  } else {
    Param block(record, name);
    Net()->SendFunction("Input", "NetDoAction", block, true);
  }
  ClearArmedCommand();
}

void InputController::IssueCommand(const char* name, const SelectComp& target) {
  mArmedCommand = name;
  IssueArmedCommand(target);
}

void InputController::ClearArmedCommand() {
  SetCursor(kCursorArrow);
  mArmedCommand.clear();
  mTargetMask = 0;
}

// ---- the order on every machine ----

void InputController::NetDoAction(ActionRecord record, std::string name) {
  if (CallSender() != 0 && !CheckPeerAction(record, name)) return;
  RunAction(record, name);
}

void InputController::RunAction(const ActionRecord& record, const std::string& name) {
  const int32_t player = static_cast<int32_t>(record.player);
  switch (record.GetForm()) {
    case ActionRecord::Form::kTarget: {
      Param block(record.targetId);
      OrderFriendlyUnits(player, name, block);
      break;
    }
    case ActionRecord::Form::kPoint: {
      Param block(record.GetPoint());
      OrderFriendlyUnits(player, name, block);
      break;
    }
    case ActionRecord::Form::kNumber: {
      Param block(record.number);
      OrderFriendlyUnits(player, name, block);
      break;
    }
    case ActionRecord::Form::kNone: {
      Param block;
      OrderFriendlyUnits(player, name, block);
      break;
    }
  }
  LogicZaxel& logic = Logic();
  if (!logic.mMultiplayer || !logic.mServer) return;
  Param relay(record, name);
  Net()->SendFunction("Input", "NetDoAction", relay, false);
}

// The channel holds whatever the player selected, an enemy unit included:
// only the units friendly to the ordering player by this machine's records
// take the order.
void InputController::OrderFriendlyUnits(int32_t player, const std::string& name, Param& block) const {
  CoreEngine* core = CoreEngine::Instance();
  const std::string channel = GetSelectChannel(player);
  const std::map<uint32_t, Cog*>* members = core->GetChannel(channel);
  if (!members) return;
  std::vector<uint32_t> ids;
  for (const auto& [id, cog] : *members) ids.push_back(id);
  GameController* game = Logic().mGame;
  const PlayerInfo* record = nullptr;
  if (game) {
    auto found = game->GetPlayers().find(player);
    if (found != game->GetPlayers().end()) record = &found->second;
  }
  for (uint32_t id : ids) {
    Cog* cog = core->GetCogControl().AccessCog(id);
    if (!cog || !core->IsSubscribed(channel, cog)) continue;
    auto* unit = static_cast<SelectComp*>(cog->GetComponent(SelectComp::kCompID));
    if (!unit) continue;
    const bool friendly = record ? record->IsFriendly(unit->player) : unit->player == player;
    if (friendly) cog->CallFunction(name, block);
  }
}
