// The units' network update packets from the server: each input is one
// packet, given to a queen, a base, a resource, a resource spawner, a creep
// spawn and a base point of the local game in turn. A packet that does not
// fit is ignored whole; one that fits moves the unit and, held to its range,
// the boid count of a queen or base, which the player's record must follow.
// No packet leaves a unit somewhere that is not a number.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "ai/AIZaxel.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/Base.h"
#include "logic/units/BasePoint.h"
#include "logic/units/CreepSpawn.h"
#include "logic/units/Queen.h"
#include "logic/units/ResSpawner.h"
#include "logic/units/Resource.h"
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
    base = Make<Base>("Base");
    base->Create(SpawnInfo(SpawnInfo::kBase, Vector3(), 2, 0, 0));
    resource = Make<Resource>("Resource");
    resource->Create(SpawnInfo(SpawnInfo::kResource, Vector3(), 0, 25, 1));
    spawner = Make<ResSpawner>("ResSpawner");
    creeps = Make<CreepSpawn>("CreepSpawn");
    point = Make<BasePoint>("BasePoint");
  }
  template <class T>
  T* Make(const char* type) {
    return static_cast<T*>(core->GetCogControl().CreateAndSetup(type));
  }
  ModuleFactories factories = test::StubModules();
  CoreEngine* core = nullptr;
  Queen* queen = nullptr;
  Base* base = nullptr;
  Resource* resource = nullptr;
  ResSpawner* spawner = nullptr;
  CreepSpawn* creeps = nullptr;
  BasePoint* point = nullptr;
};

bool Finite(const PositionalCog& cog) {
  const Vector3& p = cog.Position;
  const Vector3& v = cog.Velocity;
  const Quaternion& q = cog.Orientation;
  for (float value : {p.x, p.y, p.z, v.x, v.y, v.z, q.x, q.y, q.z, q.w}) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

// A flocked unit's count stays in range, its player's record follows it,
// and its own packet reads back as what it holds.
template <class T>
void CheckBoids(T& unit, int32_t player) {
  const int32_t boids = unit.mFlock.GetNumBoids();
  if (boids < 0 || boids > kMaxPacketBoids) std::abort();
  if (LogicZaxel::Instance()->mGame->GetPlayer(player).boids != boids) std::abort();
  NetBuffer own = unit.GetNetUpdate();
  UnitPlacement placement;
  int32_t count = 0;
  if (!ReadUnitPacket(own, placement, count) || count != boids) std::abort();
  // A frame's physics lets the killed boids fall for DeadFrames steps and
  // then frees them; no frame runs here, so each input frees them itself.
  // Kept, they would pile up across inputs without limit.
  unit.mFlock.ClearDeadBoids();
}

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
  // Each reader gets its own copy: reading moves the buffer's cursor.
  NetBuffer forBase = packet, forResource = packet, forSpawner = packet, forCreeps = packet,
            forPoint = packet;
  queen.SetNetUpdate(packet);
  CheckBoids(queen, 1);
  world.base->SetNetUpdate(forBase);
  CheckBoids(*world.base, 2);
  world.resource->SetNetUpdate(forResource);
  world.spawner->SetNetUpdate(forSpawner);
  world.creeps->SetNetUpdate(forCreeps);
  world.point->SetNetUpdate(forPoint);
  for (const PositionalCog* cog :
       {static_cast<const PositionalCog*>(&queen), static_cast<const PositionalCog*>(world.base),
        static_cast<const PositionalCog*>(world.resource), static_cast<const PositionalCog*>(world.spawner),
        static_cast<const PositionalCog*>(world.creeps), static_cast<const PositionalCog*>(world.point)}) {
    if (!Finite(*cog)) std::abort();
  }
  return 0;
}
