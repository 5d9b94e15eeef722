// A test machine for the units' network update: the core with the real
// graphics, physics, AI, network and logic modules and the game's genesis
// stream, the server or the client of a two-player match on the loopback
// test addresses. The server starts the match as soon as the client has
// joined, removes the resource spawners (so nothing new flies) and waits
// until its resources lie still; no unit regenerates. Then it moves its
// bases aside and gives its units boids, so the client can
// learn them only from the server's packets, writes its units (id, kind,
// player, colour or type, position, boids) and tells the client, which
// writes its own after a cycle of updates; the server writes FILE.late
// after that. SIGTERM ends it.
//
//   units_peer server|client FILE

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Network/NetFunctionList.h"
#include "ai/FlockController.h"
#include "logic/PeerProgram.h"
#include "logic/units/UnitInterface.h"

namespace {

// The most frames the server waits for its resources to come to rest.
constexpr int kMostRestFrames = 1500;
constexpr float kStill = 1e-4f;
constexpr int kStillFrames = 40;
constexpr float kShift = 1.5f;
constexpr int32_t kExtraBoids = 5;

using peer::Game;

// Hears that the level is complete and, on the client, when to write.
class UnitsProbe : public CogOf<UnitsProbe, PlainCog> {
 public:
  static void Register(CogClass& type) {
    type.AddFunction("NetDoneLoading", &UnitsProbe::NetDoneLoading);
    type.AddFunction("TakeSnapshot", &UnitsProbe::TakeSnapshot);
  }
  void Init(uint32_t) override {
    CoreEngine::Instance()->Subscribe("Game", this);
    CoreEngine::Instance()->Subscribe("Probe", this);
  }
  void NetDoneLoading() { loaded = true; }
  void TakeSnapshot(uint32_t frames) { snapshotIn = static_cast<int>(frames); }
  bool loaded = false;
  int snapshotIn = -1;
};
CogTypeRegistrar<UnitsProbe> sProbe("UnitsProbe");

void WriteSnapshot(const std::string& file) {
  std::ofstream out(file);
  for (const auto& [id, select] : Game().GetUnits()) {
    Cog* cog = select->GetOwner();
    const Vector3& at = cog->GetPositional()->Position;
    auto* flock = static_cast<FlockController*>(cog->GetComponent(FlockController::kCompID));
    char line[200];
    std::snprintf(line, sizeof(line), "unit %u %d %d %d %.3f %.3f %.3f %d\n", id, select->kind,
                  select->player, peer::VariantOf(cog, select->kind), at.x, at.y, at.z,
                  flock ? flock->GetNumBoids() : -1);
    out << line;
  }
  GetConsole().AddLine("Snapshot written: " + std::to_string(Game().GetUnits().size()) + " units");
}

// What only the server changes, so the client can learn it only from the
// packets: every base moves aside (a base has no physics to move it back),
// every unit with a flock gains boids.
void ChangeOnTheServer() {
  for (const auto& [id, select] : Game().GetUnits()) {
    Cog* cog = select->GetOwner();
    if (select->kind == SelectComp::kBase) {
      cog->GetPositional()->Position += Vector3(kShift, 0.0f, kShift);
    }
    auto* unit = static_cast<UnitComp*>(cog->GetComponent(UnitComp::kCompID));
    if (unit && unit->mUnitInterface) unit->mUnitInterface->AddBoids(kExtraBoids);
  }
}

void RemoveSpawners(CoreEngine& core) {
  std::vector<uint32_t> spawners;
  for (const auto& [id, select] : Game().GetUnits()) {
    if (select->kind == SelectComp::kResourceSpawner) spawners.push_back(id);
  }
  for (uint32_t id : spawners) {
    Param block(id);
    core.CallFunction("Game", "Remove", block);
  }
}

// Resting bodies settle by tiny steps: still is moving less than that since
// the last frame.
bool ResourcesAtRest(std::map<uint32_t, Vector3>& last) {
  bool still = true;
  for (const auto& [id, select] : Game().GetUnits()) {
    if (select->kind != SelectComp::kResource) continue;
    const Vector3& at = select->GetOwner()->GetPositional()->Position;
    auto seen = last.find(id);
    still = still && seen != last.end() && (seen->second - at).LengthSquared() < kStill;
    last[id] = at;
  }
  return still;
}

// Idle units: no regeneration, so a boid count changes only by the
// server's packets.
void HoldBoidCounts() {
  for (const auto& [number, player] : Game().GetPlayers()) {
    for (const auto& [id, unit] : player.units) unit->mMaxBoids = 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool server = false;
  if (!peer::ReadCommandLine(argc, argv, "units_peer", server)) return 2;
  const std::string file = argv[2];

  test::HeadlessPlatform platform;
  ModuleFactories factories = test::MatchModules();
  CoreEngine core(&platform, &factories);
  core.StartCore();
  core.GetStreamLoader().Load("Config/genesis.xml");
  auto* probe = static_cast<UnitsProbe*>(core.GetCogControl().CreateAndSetup("UnitsProbe"));
  // The test's own word between the machines.
  NetworkZaxel::Instance()->GetNetFunctions().Allow("Probe", "TakeSnapshot", NetDirection::kToClients);

  peer::JoinMatch(core, server);
  bool started = false;
  int restFrames = -1;
  int stillFrames = 0;
  int lateIn = -1;
  std::map<uint32_t, Vector3> lastPlaces;
  peer::RunFrames(core, &HoldBoidCounts, [&] {
    if (server && !started && Game().GetSlots()[2].state == SlotInfo::kHuman) {
      core.CallFunction("Game", "StartGame");
      RemoveSpawners(core);
      started = true;
      restFrames = 0;
    }
    // Still for a while since the match began, not just made.
    stillFrames = started && ResourcesAtRest(lastPlaces) ? stillFrames + 1 : 0;
    if (server && restFrames >= 0 && (stillFrames > kStillFrames || ++restFrames > kMostRestFrames)) {
      restFrames = -1;
      ChangeOnTheServer();
      WriteSnapshot(file);
      // One cycle sends every unit once, one a frame; the client waits for
      // three of its own frames a unit (the machines' frames differ), and
      // the server writes again later, for the test to see which units kept
      // still.
      const auto cycle = static_cast<uint32_t>(Game().GetUnits().size());
      Param block(3 * cycle + 30);
      NetworkZaxel::Instance()->GetNetController()->SendFunction("Probe", "TakeSnapshot", block, false);
      lateIn = static_cast<int>(6 * cycle + 60);
    }
    if (!server && probe->snapshotIn >= 0 && probe->snapshotIn-- == 0) WriteSnapshot(file);
    if (server && lateIn >= 0 && lateIn-- == 0) WriteSnapshot(file + ".late");  // "Snapshot written" again
  });
  return 0;
}
