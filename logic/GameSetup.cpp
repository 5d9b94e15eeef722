// The game controller's set-up of single-player and network games: the
// player slots, the options and the calls that pass between machines while
// a game is set up.

#include <cmath>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "logic/GameController.h"
#include "logic/LevelData.h"
#include "logic/LogicZaxel.h"
#include "logic/input/InputController.h"
#include "logic/screens/MenuController.h"
#include "logic/units/UnitComp.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"

namespace {

constexpr float kSearchTimeout = 10.0f;
// Speeds run from kMinSpeed to kMaxSpeed by doubling: 0.25, 0.5, 1, 2 and 4. Changing either limit
// to something off that series breaks IsSpeedStep and SpeedText.
constexpr float kMinSpeed = 0.25f;
constexpr float kMaxSpeed = 4.0f;
// kMaxTimeLimit has to stay a multiple of this, since StepOption tests the limit before it adds: a
// maximum of 28 would let 25 step to 30.
constexpr int32_t kTimeStep = 5;
constexpr int32_t kMaxTimeLimit = 30;
constexpr int32_t kMaxResources = 5;
// Added to a slot's queen number to give the menu's icon number, so queen 2 shows icon 18.
constexpr int32_t kQueenIconBase = 16;
// A player who leaves a match loses this many times its units' boids.
constexpr float kLeaverDamage = 10.0f;

LogicZaxel& Logic() { return *LogicZaxel::Instance(); }
MenuController* Menu() { return Logic().mMenu; }

// The wide parameter takes both uint32_t numbers from the network and row + 1 without wrapping, so
// 4294967295 stays a large number and is refused instead of turning into -1.
bool IsSlot(int64_t slot) { return slot >= GameController::kFirstSlot && slot <= GameController::kLastSlot; }

// Exact comparison works because the steps are powers of two, which a float holds without
// rounding. A speed of 3 matches no step, and neither does a NaN, which equals nothing.
bool IsSpeedStep(float speed) {
  for (float step = kMinSpeed; step <= kMaxSpeed; step *= 2.0f) {
    if (speed == step) return true;
  }
  return false;
}

std::string SpeedText(float speed) {
  // Each bound is the next lower step, so 4 gives "Ultra Fast", 2 "Fast", 1 "Normal", 0.5 "Slow"
  // and 0.25 "Ultra Slow".
  if (speed > 2.0f) return "Ultra Fast";
  if (speed > 1.0f) return "Fast";
  if (speed > 0.5f) return "Normal";
  if (speed > 0.25f) return "Slow";
  return "Ultra Slow";
}

// "Data/LevelTwo.xml" shows as "LevelTwo".
std::string LevelText(const std::string& file) {
  std::string name = file;
  // The folder goes first, so that a dot in a folder's name cannot cut the text. A name without a
  // slash or a dot is kept whole.
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  return name;
}

std::string BotName(int32_t slot) { return "Random Bot # " + std::to_string(slot); }

}  // namespace

void GameController::SetLocalPlayer(int32_t player) {
  // The number is held twice and must agree: this class checks slots against its own copy, while
  // LoadPlayers compares the input controller's copy to choose the first queen.
  mLocalPlayer = player;
  if (InputController* input = Logic().mInput) input->mLocalPlayer = player;
}

void GameController::SinglePlayer() {
  mIntroState = kIntroSetUp;
  SetLocalPlayer(1);
  Logic().mMultiplayer = false;
  Logic().mServer = false;
  // Undoes the reserved id range that GotConnectionInfo switches on for a client, in case a
  // network game came before.
  CoreEngine::Instance()->GetCogControl().UseReservedIDs(false);
  mSlots[1] = SlotInfo{1, SlotInfo::kHuman, 1, 1, SlotInfo::kRandomQueen, "Main Player"};
  for (int32_t i = 2; i <= kLastSlot; ++i) {
    mSlots[i] = SlotInfo{i, SlotInfo::kBot, i, i, SlotInfo::kRandomQueen, "Random Bot #" + std::to_string(i)};
  }
  if (MenuController* menu = Menu()) menu->ShowConfigScreen();
  ShowConfig();
  ShowSlots();
}

void GameController::MultiPlayer() {
  mIntroState = kIntroSetUp;
  GetConsole().AddLine("Entering Multiplayer Mode, Searching for valid server");
  Logic().mMultiplayer = true;
  // The machine counts as a client while it searches. GotConnectionInfo then gives it a slot on
  // the server found, or NoServerFound turns it into the server.
  Logic().mServer = false;
  mNetController = NetworkZaxel::Instance()->GetNetController();
  if (MenuController* menu = Menu()) {
    menu->HideHud();
    menu->ShowPrompt("Searching for Server", "Create Server", "Cancel", kPromptSearch);
  }
  mNetController->StartSearch(kSearchTimeout);
  ShowConfig();
}

void GameController::NoServerFound() {
  if (NetController* net = Net()) net->StopSearch();
  SetLocalPlayer(1);
  Logic().mServer = true;
  // The server takes slot 1 and opens the rest before StartServer, because NewConnection hands out
  // only slots that are open. Marks of connections from an earlier session are cleared as well.
  mSlots[1] = SlotInfo{1, SlotInfo::kHuman, 1, 1, SlotInfo::kRandomQueen, "The Server"};
  for (int32_t i = 2; i <= kLastSlot; ++i) {
    mSlots[i] = SlotInfo{i, SlotInfo::kOpen, i, i, SlotInfo::kRandomQueen, "Open"};
  }
  mJoiningSlots.clear();
  ShowSlots();
  if (MenuController* menu = Menu()) {
    menu->HidePrompt();
    menu->ShowConfigScreen();
  }
  if (NetController* net = Net()) net->StartServer(1);
  GetConsole().AddLine("No Servers Found - type StartGame to begin");
}

void GameController::NewConnection() {
  if (!Logic().mMultiplayer || !Logic().mServer) return;
  NetController* net = Net();
  if (!net) return;
  for (int32_t slot = 2; slot <= kLastSlot; ++slot) {
    // Slot 1 is the server's own, so the search starts at 2. The accepted slot stays open and is
    // only marked in mJoiningSlots; that mark lets CheckClientSlot accept the client's first
    // record, which then makes the slot human. With no open slot the connection is rejected.
    if (mSlots[slot].state != SlotInfo::kOpen) continue;
    net->AcceptConnection(slot);
    mSlots[slot].name = " - connecting - ";
    mJoiningSlots.insert(slot);
    ShowSlots();
    return;
  }
  net->RejectConnection(0);
}

void GameController::GotConnectionInfo(uint32_t ownSlot, uint32_t serverSlot) {
  if (!Logic().mMultiplayer) return;
  // Equal numbers are refused too, since the client's own record would overwrite the server's
  // slot.
  if (!IsSlot(ownSlot) || !IsSlot(serverSlot) || ownSlot == serverSlot) {
    Refuse("GotConnectionInfo", "slots " + std::to_string(ownSlot) + " and " + std::to_string(serverSlot));
    return;
  }
  const int32_t own = static_cast<int32_t>(ownSlot);
  const int32_t server = static_cast<int32_t>(serverSlot);
  mSlots[server].name = "Server";
  mSlots[server].state = SlotInfo::kHuman;
  SetLocalPlayer(own);
  // Colour and start both equal the slot number, as NoServerFound set them on the server;
  // CheckClientSlot refuses a first record that differs. The queen is drawn here as 0 to 2, not
  // left random.
  mSlots[own] = SlotInfo{own, SlotInfo::kHuman, own, own, RandomInt(0, 2), "Client # " + std::to_string(own)};
  // The server numbers the units from the usual range; ours must never meet them.
  CoreEngine::Instance()->GetCogControl().UseReservedIDs(true);
  // The own record goes out first, to turn the slot human on the server. The two requests then
  // fetch the other slots and the game's options.
  SendSlot(mSlots[own], true);
  SendToServer("GetPlayerInfo", Param(ownSlot));
  SendToServer("GetGameInfo", Param(ownSlot));
  if (MenuController* menu = Menu()) {
    menu->HidePrompt();
    menu->ShowConfigScreen();
  }
  ShowSlots();
}

void GameController::SendSlot(const SlotInfo& slot, bool toServer) {
  // The name travels beside the packed record, not inside it, and SetPlayerInfo takes the two in
  // the same order.
  Param block(slot.Pack(), slot.name);
  if (toServer) {
    SendToServer("SetPlayerInfo", block);
  } else {
    SendToClients("SetPlayerInfo", block);
  }
}

void GameController::SetPlayerInfo(const SlotInfo::Packed& record, std::string name) {
  // The number is checked before it is used as an index into mSlots. A refused record changes
  // nothing.
  if (!IsSlot(record.slot)) {
    Refuse("SetPlayerInfo", "slot " + std::to_string(record.slot));
    return;
  }
  // kRandomQueen itself is a valid choice, hence the strict comparison at the upper end.
  if (record.state < SlotInfo::kOpen || record.state > SlotInfo::kBot || record.queen < 0 ||
      record.queen > SlotInfo::kRandomQueen) {
    Refuse("SetPlayerInfo",
           "slot state " + std::to_string(record.state) + ", queen " + std::to_string(record.queen));
    return;
  }
  SlotInfo& slot = mSlots[record.slot];
  slot.Take(record, name);
  mJoiningSlots.erase(slot.slot);
  GetConsole().AddLine("Player # " + std::to_string(slot.slot) + " " + slot.name);
  // Only the server passes the record on; a client just stores it, so a change is not sent round
  // again. SlotClick and RemovePlayer call this directly to store and announce a change in one
  // step.
  if (Logic().mServer && Logic().mMultiplayer) SendSlot(slot, false);
  ShowSlots();
}

// A client may change only its own slot's name and queen: its record keeps
// the slot human, with the colour and the start the server gave it, and
// finds the slot human, or open for the connection just accepted for it
// (the client's first record). This runs on the record as it arrives; what
// the server stores itself while it handles a client's call is its own.
bool GameController::CheckClientSlot(const SlotInfo::Packed& record) const {
  // A slot off the table is refused by the handler, whoever sends it.
  if (!FromClient() || !IsSlot(record.slot)) return true;
  if (record.slot != CallSender()) {
    return Refuse("SetPlayerInfo", "slot " + std::to_string(record.slot) + " is not its own");
  }
  const SlotInfo& slot = mSlots[record.slot];
  const bool owned = slot.state == SlotInfo::kHuman ||
                     (slot.state == SlotInfo::kOpen && mJoiningSlots.count(record.slot) != 0);
  // For example, if slot 3 has colour 3, a record from client 3 with colour 5 is refused, even
  // when its name and queen are fine.
  if (!owned || record.state != SlotInfo::kHuman || record.colour != slot.colour ||
      record.start != slot.start) {
    return Refuse("SetPlayerInfo", "colour " + std::to_string(record.colour) + ", start " +
                                       std::to_string(record.start) + ", state " +
                                       std::to_string(record.state));
  }
  return true;
}

void GameController::GetPlayerInfo(uint32_t player) {
  if (!Logic().mMultiplayer || !Logic().mServer) return;
  // The answer goes to the machine that asked, whatever number it gives.
  const int32_t asker = FromClient() ? CallSender() : static_cast<int32_t>(player);
  if (!IsSlot(asker)) {
    Refuse("GetPlayerInfo", "player " + std::to_string(player));
    return;
  }
  // The asker's own slot is left out, because the client filled that one itself before it asked.
  for (int32_t i = kFirstSlot; i <= kLastSlot; ++i) {
    if (i != asker) SendToPlayer(asker, "SetPlayerInfo", Param(mSlots[i].Pack(), mSlots[i].name));
  }
}

void GameController::GetGameInfo(uint32_t player) {
  if (!Logic().mMultiplayer || !Logic().mServer) return;
  const int32_t asker = FromClient() ? CallSender() : static_cast<int32_t>(player);
  if (!IsSlot(asker)) {
    Refuse("GetGameInfo", "player " + std::to_string(player));
    return;
  }
  // The client's handlers check these values again. If the map is not in the client's own list,
  // SetMapName refuses it and the client keeps the map it had.
  SendToPlayer(asker, "SetMapName", Param(mSettings.mMapFile));
  SendToPlayer(asker, "SetMapTiles", Param(mSettings.mTileSet));
  SendToPlayer(asker, "SetGameOptions",
               Param(mSettings.mMode, mSettings.mSpeed, mSettings.mTimeLimit, mSettings.mResources));
}

void GameController::SetMapName(std::string file) {
  // A name from another machine is opened as a file: only a listed level.
  if (!Logic().mConfig.IsListedMap(file)) {
    Refuse("SetMapName", "not a listed level");
    return;
  }
  mSettings.mMapFile = file;
  ShowConfig();
}

void GameController::SetMapTiles(std::string tiles) {
  // These are the two sets StepOption can choose; a refused name leaves the current set in place.
  if (tiles != "Grass" && tiles != "Frost") {
    Refuse("SetMapTiles", "tile set " + tiles);
    return;
  }
  mSettings.mTileSet = tiles;
  ShowConfig();
}

void GameController::SetGameOptions(int32_t mode, float speed, int32_t timeLimit, int32_t resources) {
  // The options are taken together or not at all: a speed of 2 with a time limit of 35 changes
  // neither. A time limit of 0 is valid and means none.
  if (!IsSpeedStep(speed) || timeLimit < 0 || timeLimit > kMaxTimeLimit || resources < 0 ||
      resources > kMaxResources) {
    Refuse("SetGameOptions", "speed " + std::to_string(speed) + ", time " + std::to_string(timeLimit) +
                                 ", resources " + std::to_string(resources));
    return;
  }
  mSettings.mMode = mode;
  mSettings.mSpeed = speed;
  mSettings.mTimeLimit = timeLimit;
  mSettings.mResources = resources;
  ShowConfig();
}

void GameController::SlotClick(int32_t row) {
  // Rows count from 0 and slots from 1. The sum is made in 64 bits so that the largest row cannot
  // overflow before the check.
  const int64_t number = int64_t{row} + 1;
  if (!IsSlot(number)) {
    Refuse("SlotClick", "row " + std::to_string(row));
    return;
  }
  const int32_t slotNumber = static_cast<int32_t>(number);
  if (slotNumber == mLocalPlayer) return;
  SlotInfo& slot = mSlots[slotNumber];
  // Alone, a click switches a slot between bot and closed. On the server it goes from bot to open
  // to closed and back to bot, and a human's slot becomes closed. A client's click changes
  // nothing.
  if (!Logic().mMultiplayer) {
    if (slot.state == SlotInfo::kBot) {
      slot.state = SlotInfo::kClosed;
      slot.name = "Closed";
    } else {
      slot.state = SlotInfo::kBot;
      slot.name = BotName(slotNumber);
    }
  } else if (Logic().mServer) {
    // The old state is kept because the slot is changed before the steps that depend on a human
    // having held it.
    const int32_t was = slot.state;
    if (was == SlotInfo::kBot) {
      slot.state = SlotInfo::kOpen;
      slot.name = "Open";
    } else if (was == SlotInfo::kClosed) {
      slot.state = SlotInfo::kBot;
      slot.name = BotName(slotNumber);
    } else {
      slot.state = SlotInfo::kClosed;
      slot.name = "Closed";
    }
    // The slot is already marked closed here, so RemovePlayer does not take its branch that opens
    // a departed client's slot again. During a match it kills the player's units.
    if (was == SlotInfo::kHuman) RemovePlayer(static_cast<uint32_t>(slotNumber));
    // SetPlayerInfo stores the record in the slot it already describes; the call is made because
    // it also announces the change to the clients.
    SlotInfo changed = mSlots[slotNumber];
    SetPlayerInfo(changed.Pack(), changed.name);
    // The client whose slot was taken is cut off: it learns so at once, and
    // its connection never meets that of the slot's next client.
    if (was == SlotInfo::kHuman) {
      if (NetController* net = Net()) net->DropConnection(slotNumber);
    }
  }
  ShowSlots();
}

void GameController::StartQueen(int32_t row) {
  const int64_t number = int64_t{row} + 1;
  if (!IsSlot(number)) {
    Refuse("StartQueen", "row " + std::to_string(row));
    return;
  }
  const int32_t slotNumber = static_cast<int32_t>(number);
  SlotInfo& slot = mSlots[slotNumber];
  const bool owner = !Logic().mMultiplayer || Logic().mServer;
  // A player may change their own queen; the queens of bots belong to whoever runs the game, the
  // single player or the server.
  const bool allowed = slotNumber == mLocalPlayer || (slot.state == SlotInfo::kBot && owner);
  if (allowed) {
    // The choice steps upwards and wraps from kRandomQueen to 0. Clients report it to the server,
    // which checks it and passes it on, while the server tells the clients directly.
    slot.queen = slot.queen >= SlotInfo::kRandomQueen ? 0 : slot.queen + 1;
    if (Logic().mMultiplayer) SendSlot(slot, !Logic().mServer);
  }
  ShowSlots();
}

void GameController::gUp(int32_t option) { StepOption(option, true); }

void GameController::gDown(int32_t option) { StepOption(option, false); }

void GameController::StepOption(int32_t option, bool up) {
  // A client does not set options; it shows those the server sends.
  if (Logic().mMultiplayer && !Logic().mServer) return;
  switch (option) {
    case 0: {
      std::string file = Logic().mConfig.StepMap(up);
      // An empty name from StepMap leaves the current map in place.
      if (!file.empty()) mSettings.mMapFile = file;
      if (Logic().mMultiplayer) SendToClients("SetMapName", Param(mSettings.mMapFile));
      break;
    }
    case 1:
      // The direction picks the set outright, so a second step up stays on "Grass".
      mSettings.mTileSet = up ? "Grass" : "Frost";
      if (Logic().mMultiplayer) SendToClients("SetMapTiles", Param(mSettings.mTileSet));
      break;
    case 2:
      mSettings.mMode = mSettings.mMode == 1 ? 0 : 1;
      break;
    case 3:
      // Doubling and halving stay on the steps IsSpeedStep accepts: from 1 up to 2 and 4, where a
      // further step up does nothing.
      if (up && mSettings.mSpeed < kMaxSpeed) mSettings.mSpeed *= 2.0f;
      if (!up && mSettings.mSpeed > kMinSpeed) mSettings.mSpeed *= 0.5f;
      break;
    case 4:
      // The limit runs from 0 to 30 in steps of 5; one step down from 5 gives 0, shown as "None".
      if (up && mSettings.mTimeLimit < kMaxTimeLimit) mSettings.mTimeLimit += kTimeStep;
      if (!up && mSettings.mTimeLimit > 0) mSettings.mTimeLimit -= kTimeStep;
      break;
    case 5:
      if (up && mSettings.mResources < kMaxResources) ++mSettings.mResources;
      if (!up && mSettings.mResources > 0) --mSettings.mResources;
      break;
    default:
      return;
  }
  // The map and the tile set have sent their own calls above; options 2 to 5 travel together in
  // one record.
  if (option >= 2 && Logic().mMultiplayer) SendGameOptions();
  ShowConfig();
}

void GameController::SendGameOptions() {
  SendToClients("SetGameOptions",
                Param(mSettings.mMode, mSettings.mSpeed, mSettings.mTimeLimit, mSettings.mResources));
}

void GameController::ShowSlots() {
  MenuController* menu = Menu();
  if (!menu) return;
  for (int32_t i = kFirstSlot; i <= kLastSlot; ++i) {
    const SlotInfo& slot = mSlots[i];
    // Menu rows count from 0, the reverse of the row + 1 in SlotClick and StartQueen.
    menu->SetPlayerSlot(i - 1, slot.name, slot.queen + kQueenIconBase, PlayerColor(slot.colour));
  }
}

void GameController::ShowConfig() {
  MenuController* menu = Menu();
  if (menu) menu->SetConfigText(0, LevelText(mSettings.mMapFile));
  // The level is read even without a menu, and before the minimap is shown, since the image's file
  // name comes from the level just read. The file name has to pass SetMapName's check before it
  // gets here from another machine.
  ReadLevelFile(mSettings.mMapFile);
  if (!menu) return;
  if (LevelData* level = GetLevel()) menu->SetMinimapImage(level->MinMap.GetFileName());
  menu->SetConfigText(1, mSettings.mTileSet);
  menu->SetConfigText(2, mSettings.mMode == 0 ? "Survival" : "TeamAttack");
  menu->SetConfigText(3, SpeedText(mSettings.mSpeed));
  menu->SetConfigText(4,
                      mSettings.mTimeLimit == 0 ? "None" : std::to_string(mSettings.mTimeLimit) + " Minutes");
  menu->SetConfigText(5, std::to_string(mSettings.mResources) + " Res.");
}

int32_t GameController::CountPlayingSlots() const {
  int32_t count = 0;
  for (int32_t i = kFirstSlot; i <= kLastSlot; ++i) count += mSlots[i].IsPlaying() ? 1 : 0;
  return count;
}

void GameController::StartGame() {
  MenuController* menu = Menu();
  // The local player counts as one, so at least one more human or bot is needed. Open and closed
  // slots do not count.
  if (CountPlayingSlots() < 2) {
    if (menu) menu->ShowPrompt("Set More Bots", "", "OK", kPromptNotice);
    return;
  }
  if (Logic().mMultiplayer) {
    if (Logic().mServer) {
      StartNetGame();
    } else if (menu) {
      menu->ShowPrompt("Waiting for Server", "", "OK", kPromptNotice);
    }
    return;
  }
  // The game screen replaces the menu before LoadLevel, which puts its loading screen up; mInMenu
  // stays set until the loading returns.
  if (menu) menu->ShowGameScreen();
  LoadLevel();
  Logic().mInMenu = false;
}

void GameController::StartNetGame() {
  if (!Logic().mMultiplayer) return;
  if (Logic().mServer) {
    if (NetController* net = Net()) net->StopAdvertising();
    // Sent before the server's own LoadLevel, so that the call to start leaves ahead of the
    // NetCreate calls which that loading sends out.
    SendToClients("StartNetGame", Param());
  }
  GetConsole().AddLine("Starting Game Now!");
  if (MenuController* menu = Menu()) menu->ShowGameScreen();
  LoadLevel();
  Logic().mInMenu = false;
}

void GameController::CancelGameConfig() {
  if (MenuController* menu = Menu()) menu->mainmenu();
  // A single-player set-up only returns to the menu. In a network game the client gives its slot
  // back before ResetGame, while its number and connection are still at hand.
  if (!Logic().mMultiplayer) return;
  if (!Logic().mServer) SendToServer("RemovePlayer", Param(static_cast<uint32_t>(mLocalPlayer)));
  ResetGame();
}

void GameController::RemovePlayer(uint32_t player) {
  if (Logic().mMultiplayer && !Logic().mServer) return;
  if (!IsSlot(player)) {
    Refuse("RemovePlayer", "player " + std::to_string(player));
    return;
  }
  const int32_t number = static_cast<int32_t>(player);
  // A client may remove only itself. The server's own calls, such as the one from SlotClick, may
  // name another slot.
  if (FromClient() && number != CallSender()) {
    Refuse("RemovePlayer", "player " + std::to_string(player) + " is not itself");
    return;
  }
  if (Logic().mServer) SendToClients("RemovePlayer", Param(player));
  GetConsole().AddLine("Player Removed");
  // Player records exist once a level has been loaded, so the first branch handles leaving a match
  // and the second leaving the set-up.
  if (!mPlayers.empty()) {
    KillPlayer(number);
  } else if (Logic().mServer && mSlots[number].state == SlotInfo::kHuman && number != mLocalPlayer) {
    // A client that leaves the set-up frees its slot for the next.
    SlotInfo freed = mSlots[number];
    freed.state = SlotInfo::kOpen;
    freed.name = "Open";
    SetPlayerInfo(freed.Pack(), freed.name);
  }
  if (number == mLocalPlayer) NetDisconnect();
}

void GameController::KillPlayer(int32_t player) {
  auto record = mPlayers.find(player);
  // A number without a record in this match has no units, so nothing happens.
  if (record == mPlayers.end()) return;
  for (const auto& [id, unit] : record->second.units) {
    // Enough to kill every boid, also of a unit above its capacity.
    const int32_t boids = std::max(unit->mMaxBoids, unit->GetBoidCount());
    // A unit with room for 50 boids that holds 60 takes 10 * 60 = 600 damage; with 20 left it
    // takes 10 * 50 = 500.
    unit->AddDamage(kLeaverDamage * static_cast<float>(boids), 0);
  }
  GetConsole().AddLine("Player Killed");
}

void GameController::NetDisconnect() {
  // Whichever way this prompt is answered, PromptYes and PromptNo both lead to ResetGame. Until
  // then the frame timer is paused, so the match stands still behind it.
  if (MenuController* menu = Menu()) menu->ShowPrompt("You were disconnected", "", "OK", kPromptEnd);
  if (NetController* net = Net()) net->Reset();
  CoreEngine::Instance()->GetFrameTimer().SetPaused(true);
}

void GameController::PromptYes(int32_t prompt) {
  // A kPromptNotice prompt matches neither case here nor in PromptNo, so answering it has no
  // further effect.
  if (prompt == kPromptEnd) {
    ResetGame();
  } else if (prompt == kPromptSearch) {
    NoServerFound();
  }
}

void GameController::PromptNo(int32_t prompt) {
  if (prompt == kPromptEnd) {
    ResetGame();
  } else if (prompt == kPromptSearch) {
    NoServerFound();
    if (NetController* net = Net()) net->StopSearch();
    if (MenuController* menu = Menu()) menu->mainmenu();
  }
}
