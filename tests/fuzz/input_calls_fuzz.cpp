// Named functions from other machines into the input controller: orders
// ("NetDoAction"), selections ("NetSelect", "NetDeselect") and chat lines
// ("NetText" on "Menu"), as a single-player game, a server or a client,
// from a chosen peer, with blocks of any size and bytes, over a few units
// of three players. The controller must refuse what does not fit, never end
// the program, and leave on the select channels only living cogs.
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
#include "logic/SpawnInfo.h"
#include "physics/PhysicsZaxel.h"
#include "support/StubModules.h"
#include "zaxel/CoreEngine.h"

namespace {

struct Call {
  const char* channel;
  const char* function;
};

constexpr Call kCalls[] = {
    {"Input", "NetDoAction"}, {"Input", "NetSelect"}, {"Input", "NetDeselect"}, {"Menu", "NetText"},
    {"Input", "NetDoAction"},  // orders are the richest form: twice as often
};
constexpr size_t kCallCount = sizeof(kCalls) / sizeof(kCalls[0]);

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
    core->GetCogControl().CreateAndSetup("InputController");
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

// A queen and a base of players 1 to 3 and a resource, as a match has them.
void MakeUnits(CoreEngine& core) {
  SetRole(0);
  for (int32_t player = 1; player <= 3; ++player) {
    const float x = 100.0f * static_cast<float>(player);
    Param queen(SpawnInfo(SpawnInfo::kQueen, Vector3(x, 0, 100), player, 10, player - 1));
    core.CallFunction("Game", "Create", queen);
    Param base(SpawnInfo(SpawnInfo::kBase, Vector3(x, 0, 200), player, 0, -1));
    core.CallFunction("Game", "Create", base);
  }
  Param resource(SpawnInfo(SpawnInfo::kResource, Vector3(50, 0, 50), 0, 0, 1));
  core.CallFunction("Game", "Create", resource);
}

// What a select channel holds is a living cog.
void CheckChannels(CoreEngine& core) {
  for (int32_t player = 0; player <= 9; ++player) {
    const auto* members = core.GetChannel("Select" + std::to_string(player));
    if (!members) continue;
    for (const auto& [id, cog] : *members) {
      if (core.GetCogControl().AccessCog(id) != cog) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& world = TheWorld();
  MakeUnits(*world.core);
  size_t at = 0;
  int calls = 0;
  while (size - at >= 5 && calls++ < 32) {
    const Call& call = kCalls[data[at] % kCallCount];
    SetRole(data[at + 1]);
    world.net->SetCallSender(data[at + 2] % 10);
    const uint32_t count = data[at + 3] % 4;
    const size_t length = std::min<size_t>(data[at + 4], size - at - 5);
    Param block = Param::FromNetwork(data + at + 5, count, static_cast<uint32_t>(length));
    world.core->CallFunction(call.channel, call.function, block);
    world.net->SetCallSender(0);
    at += 5 + length;
    world.core->GetCogControl().FlushDestroyed();
    CheckChannels(*world.core);
  }
  // The next input starts from an empty match.
  SetRole(0);
  world.core->CallFunction("Game", "ResetGame");
  world.core->RunFrame();
  CheckChannels(*world.core);
  return 0;
}
