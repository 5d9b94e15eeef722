#pragma once
// What the fuzz targets of named functions from other machines share: a
// core with the real physics, AI, network and logic modules and the game's
// text data (no device, so no level is ever built), the role the local
// machine plays, and the walk over an input's call records.
//
// A record: [function (1 byte)] [role (1 byte)] [sender (1 byte)]
// [value count (1 byte)] [length (1 byte)] [block]. At most 32 records of
// an input are called.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "ai/AIZaxel.h"
#include "logic/LogicZaxel.h"
#include "physics/PhysicsZaxel.h"
#include "support/StubModules.h"
#include "zaxel/CoreEngine.h"

namespace netcallfuzz {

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

// A single-player game (role % 3 == 0), a server (1) or a client (2); in
// the menus when bit 2 is set.
inline void SetRole(uint8_t role) {
  LogicZaxel& logic = *LogicZaxel::Instance();
  logic.mMultiplayer = role % 3 != 0;
  logic.mServer = role % 3 == 1;
  logic.mInMenu = (role & 4) != 0;
}

// Makes each record's call, call(function byte, block), as its role and
// from its sender, then flushes the destroyed cogs and runs check().
template <class Call, class Check>
void RunCallRecords(World& world, const uint8_t* data, size_t size, Call call, Check check) {
  size_t at = 0;
  int calls = 0;
  while (size - at >= 5 && calls++ < 32) {
    SetRole(data[at + 1]);
    world.net->SetCallSender(data[at + 2] % 10);
    const uint32_t count = data[at + 3] % 4;
    const size_t length = std::min<size_t>(data[at + 4], size - at - 5);
    Param block = Param::FromNetwork(data + at + 5, count, static_cast<uint32_t>(length));
    call(data[at], block);
    world.net->SetCallSender(0);
    at += 5 + length;
    world.core->GetCogControl().FlushDestroyed();
    check();
  }
}

// The next input starts from an empty match.
inline void EndInput(World& world) {
  SetRole(0);
  world.core->CallFunction("Game", "ResetGame");
  world.core->RunFrame();
}

}  // namespace netcallfuzz
