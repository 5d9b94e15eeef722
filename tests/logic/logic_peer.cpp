// A test machine for the game controller's network play: the core with the
// real graphics, physics, AI, network and logic modules and the game's
// genesis stream, run as the server or a client of a two-player match on
// the loopback test addresses. The server creates the game, waits for the
// client's slot and starts the match; both then write their slots and the
// units of the match (id, kind, player, variant) to a file, and the client
// forges two set-up calls for the server to refuse. SIGTERM ends it.
//
//   logic_peer server|client FILE

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "ai/AIZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/Gatherable.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "physics/PhysicsZaxel.h"
#include "platform/win32/Win32.h"
#include "support/StubModules.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"

namespace {

volatile std::sig_atomic_t gQuit = 0;
void OnTerminate(int) { gQuit = 1; }

// Frames a machine waits after its level is complete before it writes.
constexpr int kSettleFrames = 60;
constexpr float kPatientSearch = 240.0f;

// Hears the server's word that the level is complete.
class PeerProbe : public CogOf<PeerProbe, PlainCog> {
 public:
  static void Register(CogClass& type) { type.AddFunction("NetDoneLoading", &PeerProbe::NetDoneLoading); }
  void Init(uint32_t) override { CoreEngine::Instance()->Subscribe("Game", this); }
  void NetDoneLoading() { done = true; }
  bool done = false;
};
CogTypeRegistrar<PeerProbe> sProbe("PeerProbe");

GameController& Game() { return *LogicZaxel::Instance()->mGame; }

int32_t VariantOf(Cog* cog, int32_t kind) {
  if (kind == SelectComp::kQueen) {
    return static_cast<UnitComp*>(cog->GetComponent(UnitComp::kCompID))->mUnitClass - 1;
  }
  if (kind == SelectComp::kResource) {
    return static_cast<Gatherable*>(cog->GetComponent(Gatherable::kCompID))->colour;
  }
  return -1;
}

void WriteMatch(const std::string& file) {
  std::ofstream out(file);
  for (int32_t i = GameController::kFirstSlot; i <= GameController::kLastSlot; ++i) {
    const SlotInfo& slot = Game().GetSlots()[i];
    out << "slot " << slot.slot << " " << slot.state << " " << slot.colour << " " << slot.start << " "
        << slot.queen << " " << slot.name << "\n";
  }
  for (const auto& [id, select] : Game().GetUnits()) {
    out << "unit " << id << " " << select->kind << " " << select->player << " "
        << VariantOf(select->GetOwner(), select->kind) << "\n";
  }
  GetConsole().AddLine("Match written: " + std::to_string(Game().GetUnits().size()) + " units");
}

void Forge() {
  NetController* net = NetworkZaxel::Instance()->GetNetController();
  Param remove(uint32_t{1});
  net->SendFunction("Game", "RemovePlayer", remove, true);
  Param slot(SlotInfo::Packed{1, SlotInfo::kHuman, 1, 1, 0}, std::string("Forged"));
  net->SendFunction("Game", "SetPlayerInfo", slot, true);
  // The console is no call another machine may make.
  Param none;
  net->SendFunction("Console", "exit", none, true);
  GetConsole().AddLine("Forged calls sent");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "server" && std::string(argv[1]) != "client")) {
    std::fprintf(stderr, "usage: logic_peer server|client FILE\n");
    return 2;
  }
  const bool server = std::string(argv[1]) == "server";
  const std::string file = argv[2];
  std::signal(SIGTERM, OnTerminate);

  test::HeadlessPlatform platform;
  platform.echo = true;
  ModuleFactories factories = test::StubModules();
  factories.graphics = &CreateGraphicsZaxel;
  factories.physics = &CreatePhysicsZaxel;
  factories.ai = &CreateAIZaxel;
  factories.network = &CreateNetworkZaxel;
  factories.logic = &CreateLogicZaxel;
  CoreEngine core(&platform, &factories);
  core.StartCore();
  core.GetStreamLoader().Load("Config/genesis.xml");
  auto* probe = static_cast<PeerProbe*>(core.GetCogControl().CreateAndSetup("PeerProbe"));

  core.CallFunction("Game", "MultiPlayer");
  if (server) {
    core.CallFunction("Game", "NoServerFound");
    GetConsole().AddLine("Serving");
  } else {
    // A patient player: on a loaded machine the first advert may come later
    // than the game's ten seconds, after which the client would serve.
    NetworkZaxel::Instance()->GetNetController()->StartSearch(kPatientSearch);
  }
  bool started = false;
  int settled = -1;
  while (!gQuit) {
    win32::PumpMessage();
    core.RunFrame();
    if (server && !started && Game().GetSlots()[2].state == SlotInfo::kHuman) {
      core.CallFunction("Game", "StartGame");
      started = true;
    }
    const bool complete = server ? started : probe->done;
    if (complete && settled < 0) settled = 0;
    if (settled >= 0 && ++settled == kSettleFrames) {
      WriteMatch(file);
      if (!server) Forge();
    }
    win32::Sleep(2);
  }
  return 0;
}
