// Named functions from other machines into the game controller: each input
// is a run of calls, as a single-player game, a server or a client, from a
// chosen peer, with blocks of any size and bytes. The game controller must
// refuse what does not fit, never end the program, and keep its tables to
// living cogs.
//
// Input: records of [function (1 byte)] [role (1 byte)] [sender (1 byte)]
// [value count (1 byte)] [length (1 byte)] [block], the function one of
// kFunctions.

#include <cstdint>

#include "NetCallFuzzing.h"
#include "logic/GameController.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"

namespace {

// The calls other machines may make, and the local ones that take the same
// values (a level is never built here: there is no device).
const char* const kFunctions[] = {
    "SetPlayerInfo",  "GetPlayerInfo",     "GetGameInfo", "RemovePlayer", "SetMapName",  "SetMapTiles",
    "SetGameOptions", "NetDoneLoading",    "NetCreate",   "NetRemove",    "AttachToRes", "Create",
    "Remove",         "GotConnectionInfo", "SlotClick",   "StartQueen",   "gUp",         "gDown",
    "AddPlayerBoids", "KillPlayerBoids",   "Spawn",       "NetUpdate",
};
constexpr size_t kFunctionCount = sizeof(kFunctions) / sizeof(kFunctions[0]);

netcallfuzz::World& TheWorld() {
  static auto* world = new netcallfuzz::World();
  return *world;
}

// Every unit the tables name is a living cog with the component they hold.
void CheckTables(CogControl& cogs) {
  GameController& game = *LogicZaxel::Instance()->mGame;
  for (const auto& [id, select] : game.GetUnits()) {
    Cog* cog = cogs.AccessCog(id);
    if (!cog || cog->GetComponent(SelectComp::kCompID) != select) std::abort();
  }
  for (const auto& [number, player] : game.GetPlayers()) {
    for (const auto& [id, unit] : player.units) {
      Cog* cog = cogs.AccessCog(id);
      if (!cog || cog->GetComponent(UnitComp::kCompID) != unit) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  netcallfuzz::World& world = TheWorld();
  netcallfuzz::RunCallRecords(
      world, data, size,
      [&](uint8_t function, Param& block) {
        world.core->CallFunction("Game", kFunctions[function % kFunctionCount], block);
      },
      [&] { CheckTables(world.core->GetCogControl()); });
  netcallfuzz::EndInput(world);
  return 0;
}
