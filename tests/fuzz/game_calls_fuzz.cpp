// Named functions from other machines into the game controller: each input
// is a run of calls, as a single-player game, a server or a client, from a
// chosen peer, with blocks of any size and bytes. The game controller must
// refuse what does not fit, never end the program, and keep its tables to
// living cogs.
//
// Input: records of [function (1 byte)] [role (1 byte)] [sender (1 byte)]
// [value count (1 byte)] [length (1 byte)] [block].

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "ai/AIZaxel.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "physics/PhysicsZaxel.h"
#include "support/StubModules.h"
#include "zaxel/CoreEngine.h"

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

struct World {
  World() {
    if (chdir(QV_DATA_DIR) != 0) std::abort();
    factories.physics = &CreatePhysicsZaxel;
    factories.ai = &CreateAIZaxel;
    factories.network = &CreateNetworkZaxel;
    factories.logic = &CreateLogicZaxel;
    core = new CoreEngine(nullptr, &factories);
    core->StartCore();
    // Not set up: it opens no socket, and it tells the handlers who called.
    net = static_cast<NetController*>(core->GetCogControl().CreateCog("NetController"));
  }
  ModuleFactories factories = test::StubModules();
  CoreEngine* core = nullptr;
  NetController* net = nullptr;
};

World& TheWorld() {
  static World* world = new World();
  return *world;
}

void SetRole(uint8_t role) {
  LogicZaxel& logic = *LogicZaxel::Instance();
  logic.mMultiplayer = role % 3 != 0;
  logic.mServer = role % 3 == 1;
  logic.mInMenu = (role & 4) != 0;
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
  World& world = TheWorld();
  size_t at = 0;
  int calls = 0;
  while (size - at >= 5 && calls++ < 32) {
    const char* function = kFunctions[data[at] % kFunctionCount];
    SetRole(data[at + 1]);
    world.net->SetCallSender(data[at + 2] % 10);
    const uint32_t count = data[at + 3] % 4;
    const size_t length = std::min<size_t>(data[at + 4], size - at - 5);
    Param block = Param::FromNetwork(data + at + 5, count, static_cast<uint32_t>(length));
    world.core->CallFunction("Game", function, block);
    world.net->SetCallSender(0);
    at += 5 + length;
    world.core->GetCogControl().FlushDestroyed();
    CheckTables(world.core->GetCogControl());
  }
  // The next input starts from an empty match.
  SetRole(0);
  world.core->CallFunction("Game", "ResetGame");
  world.core->RunFrame();
  return 0;
}
