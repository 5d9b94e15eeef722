// The game controller's frame during a match: the clock and its time
// limit, the units' updates, the destruction of removed cogs, the end of
// the match and the server's one network update per frame; and the reset
// that ends a match or a set-up.

#include <vector>

#include "Network/NetController.h"
#include "ai/AIZaxel.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/input/InputController.h"
#include "logic/screens/MenuController.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"

namespace {

LogicZaxel& Logic() { return *LogicZaxel::Instance(); }
CogControl& Cogs() { return CoreEngine::Instance()->GetCogControl(); }

// The machine that decides: a single-player game or the server.
bool OwnsTheGame() { return !Logic().mMultiplayer || Logic().mServer; }

std::string TimeLimitText(float elapsed, int32_t limit) {
  const int32_t minutes = static_cast<int32_t>(elapsed / 60.0f);
  const int32_t seconds = static_cast<int32_t>(elapsed - 60.0f * static_cast<float>(minutes));
  return "Time Limit: " + std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") +
         std::to_string(seconds) + " / " + std::to_string(limit) + ":00";
}

}  // namespace

void GameController::Update() {
  if (Logic().mInMenu) {
    UpdateIntro();
    return;
  }
  if (!GetLevel()) return;
  UpdateMatch();
}

void GameController::UpdateMatch() {
  PruneDestroyed();
  mElapsed += Logic().mFrameTime;
  if (mSettings.mTimeLimit != 0) {
    CoreEngine::Instance()->GetConsole().AddScreenText(TimeLimitText(mElapsed, mSettings.mTimeLimit));
  }
  if (mHudUpdates) {
    RefreshHud();
    DrawMiniMap();
  }
  if (mUnitUpdates) UpdateUnits();
  DestroyRemoved();
  if (OwnsTheGame() && TestEnd()) {
    CoreEngine::Instance()->GetFrameTimer().SetPaused(true);
    Logic().mInMenu = true;
  }
  if (mNetUpdates && Logic().mMultiplayer && Logic().mServer) NetUpdate();
}

// Units a console command destroyed outside the match's own removal leave
// the tables before anything reads them.
void GameController::PruneDestroyed() {
  CogControl& cogs = Cogs();
  std::erase_if(mUnits, [&](const auto& entry) { return !cogs.AccessCog(entry.first); });
  for (auto& [number, player] : mPlayers) {
    std::erase_if(player.units, [&](const auto& entry) { return !cogs.AccessCog(entry.first); });
  }
  std::erase_if(mResSpawners, [](const auto& entry) { return !entry.second.IsValid(); });
  std::erase_if(mCreepSpawns, [](const CogHandle& spawn) { return !spawn.IsValid(); });
}

void GameController::UpdateUnits() {
  if (OwnsTheGame()) {
    for (const CogHandle& spawn : std::vector<CogHandle>(mCreepSpawns)) {
      if (Cog* cog = spawn.Get()) cog->Update();
    }
  }
  // By id, so a unit made or removed during an update changes no walk.
  for (const auto& [number, player] : mPlayers) {
    std::vector<uint32_t> ids;
    for (const auto& [id, unit] : player.units) ids.push_back(id);
    for (uint32_t id : ids) {
      auto record = mPlayers.find(number);
      if (record == mPlayers.end()) break;
      auto unit = record->second.units.find(id);
      if (unit != record->second.units.end()) unit->second->Update();
    }
  }
  std::vector<CogHandle> spawners;
  for (const auto& [id, spawner] : mResSpawners) spawners.push_back(spawner);
  for (const CogHandle& spawner : spawners) {
    if (Cog* cog = spawner.Get()) cog->CallFunction("Update");
  }
}

void GameController::DestroyRemoved() {
  CogControl& cogs = Cogs();
  for (uint32_t id : mPendingRemoval) {
    Cog* cog = cogs.AccessCog(id);
    if (!cog) continue;
    if (cog->GetComponent(UnitComp::kCompID)) {
      for (auto& [number, player] : mPlayers) player.units.erase(id);
    }
    cogs.DestroyCog(cog);
  }
  mPendingRemoval.clear();
}

bool GameController::TestEnd() {
  MenuController* menu = Logic().mMenu;
  auto prompt = [menu](const char* message) {
    if (menu) menu->ShowPrompt(message, "", "OK", kPromptEnd);
    return true;
  };
  if (mSettings.mTimeLimit != 0 && mElapsed > static_cast<float>(mSettings.mTimeLimit) * 60.0f) {
    return prompt("Times Up!");
  }
  auto local = mPlayers.find(mLocalPlayer);
  if (local == mPlayers.end() || local->second.units.empty()) return prompt("You have Lost!");
  for (const auto& [number, player] : mPlayers) {
    if (number != 0 && number != mLocalPlayer && !player.units.empty()) return false;
  }
  return prompt("You have Won!");
}

void GameController::NetUpdate() {
  if (!Logic().mMultiplayer || !Logic().mServer || mUnits.empty()) return;
  auto next = mUnits.upper_bound(mNetUpdatePos);
  if (next == mUnits.end()) next = mUnits.begin();
  mNetUpdatePos = next->first;
  if (NetController* net = Net()) net->SendNetUpdate(mNetUpdatePos);
}

void GameController::ResetGame() {
  CoreEngine* core = CoreEngine::Instance();
  CogControl& cogs = Cogs();
  mResSpawners.clear();
  mElapsed = 0.0f;
  if (NetController* net = Net()) net->Reset();
  InputController* input = Logic().mInput;
  if (input) input->Deselect();
  for (const auto& [id, select] : mUnits) cogs.DestroyCog(select->GetOwner());
  mUnits.clear();
  mNetUpdatePos = 0;
  if (AIZaxel* ai = AIZaxel::Instance()) ai->DeleteBots();
  for (const CogHandle& spawn : mCreepSpawns) cogs.DestroyCog(spawn.Get());
  mCreepSpawns.clear();
  for (uint32_t id : mPendingRemoval) cogs.DestroyCog(cogs.AccessCog(id));
  mPendingRemoval.clear();
  mPlayers.clear();
  if (input) input->ForgetLevel();
  if (mLevelLoaded && mLevel.IsValid()) {
    cogs.DestroyCog(mLevel.Get());
    if (input) input->ForgetLevel();
    mLevel = CogHandle();
    mLevelLoaded = false;
  }
  // The camera would still look down at where the match was: with the
  // level gone that is the floor of the sky cube, a grey screen behind the
  // menus. The menus look at the horizon, as after the intro.
  if (input) input->ResetCamera();
  if (MenuController* menu = Logic().mMenu) menu->mainmenu();
  mIntroState = kIntroOver;
  Logic().mInMenu = true;
  Logic().mServer = false;
  cogs.UseReservedIDs(false);
  FrameTimer& timer = core->GetFrameTimer();
  // Resumed from the current count: the paused span is not counted.
  if (timer.IsPaused()) timer.TogglePause();
}
