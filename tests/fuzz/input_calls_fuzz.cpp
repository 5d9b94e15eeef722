// Named functions from other machines into the input controller: orders
// ("NetDoAction"), selections ("NetSelect", "NetDeselect") and chat lines
// ("NetText" on "Menu"), as a single-player game, a server or a client,
// from a chosen peer, with blocks of any size and bytes, over a few units
// of three players. The controller must refuse what does not fit, never end
// the program, and leave on the select channels only living cogs.
//
// Input: records of [function (1 byte)] [role (1 byte)] [sender (1 byte)]
// [value count (1 byte)] [length (1 byte)] [block], the function one of
// kCalls.

#include <cstdint>
#include <string>

#include "NetCallFuzzing.h"
#include "logic/SpawnInfo.h"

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

netcallfuzz::World& TheWorld() {
  static auto* world = [] {
    auto* made = new netcallfuzz::World();
    made->core->GetCogControl().CreateAndSetup("InputController");
    return made;
  }();
  return *world;
}

// A queen and a base of players 1 to 3 and a resource, as a match has them.
void MakeUnits(CoreEngine& core) {
  netcallfuzz::SetRole(0);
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
  netcallfuzz::World& world = TheWorld();
  MakeUnits(*world.core);
  netcallfuzz::RunCallRecords(
      world, data, size,
      [&](uint8_t function, Param& block) {
        const Call& call = kCalls[function % kCallCount];
        world.core->CallFunction(call.channel, call.function, block);
      },
      [&] { CheckChannels(*world.core); });
  netcallfuzz::EndInput(world);
  CheckChannels(*world.core);
  return 0;
}
