// The units' network update packets from the server: each input is one
// packet for a queen of the local game. A packet that does not fit is
// ignored whole; one that fits moves the queen and, held to its range, its
// boid count, which the player's record must follow.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "ai/AIZaxel.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/Queen.h"
#include "logic/units/UnitPacket.h"
#include "support/StubModules.h"
#include "zaxel/CoreEngine.h"

namespace {

struct World {
  World() {
    if (chdir(QV_DATA_DIR) != 0) std::abort();
    factories.ai = &CreateAIZaxel;
    factories.logic = &CreateLogicZaxel;
    core = new CoreEngine(nullptr, &factories);
    core->StartCore();
    queen = static_cast<Queen*>(core->GetCogControl().CreateAndSetup("Queen"));
    queen->Create(SpawnInfo(SpawnInfo::kQueen, Vector3(), 1, 0, Queen::kDefensive));
  }
  ModuleFactories factories = test::StubModules();
  CoreEngine* core = nullptr;
  Queen* queen = nullptr;
};

World& TheWorld() {
  static World* world = new World();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& world = TheWorld();
  Queen& queen = *world.queen;
  NetBuffer packet;
  if (!packet.AppendBytes(data, static_cast<uint32_t>(std::min<size_t>(size, NetBuffer::kCapacity))))
    return 0;
  queen.SetNetUpdate(packet);
  const int32_t boids = queen.mFlock.GetNumBoids();
  if (boids < 0 || boids > kMaxPacketBoids) std::abort();
  if (LogicZaxel::Instance()->mGame->GetPlayer(1).boids != boids) std::abort();
  // The queen's own packet reads back as what it holds.
  NetBuffer own = queen.GetNetUpdate();
  UnitPlacement placement;
  int32_t count = 0;
  if (!ReadUnitPacket(own, placement, count) || count != boids) std::abort();
  return 0;
}
