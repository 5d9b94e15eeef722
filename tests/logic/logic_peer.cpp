// A test machine for the game controller's network play: the core with the
// real graphics, physics, AI, network and logic modules and the game's
// genesis stream, run as the server or a client of a two-player match on
// the loopback test addresses. The server creates the game, waits for the
// client's slot and starts the match; both then write their slots and the
// units of the match (id, kind, player, variant) to a file, and the client
// forges two set-up calls for the server to refuse. SIGTERM ends it.
//
//   logic_peer server|client FILE

#include <fstream>
#include <string>

#include "logic/PeerProgram.h"

namespace {

// Frames a machine waits after its level is complete before it writes.
constexpr int kSettleFrames = 60;

// Hears the server's word that the level is complete.
class PeerProbe : public CogOf<PeerProbe, PlainCog> {
 public:
  static void Register(CogClass& type) { type.AddFunction("NetDoneLoading", &PeerProbe::NetDoneLoading); }
  void Init(uint32_t) override { CoreEngine::Instance()->Subscribe("Game", this); }
  void NetDoneLoading() { done = true; }
  bool done = false;
};
CogTypeRegistrar<PeerProbe> sProbe("PeerProbe");

using peer::Game;

void WriteMatch(const std::string& file) {
  std::ofstream out(file);
  for (int32_t i = GameController::kFirstSlot; i <= GameController::kLastSlot; ++i) {
    const SlotInfo& slot = Game().GetSlots()[i];
    out << "slot " << slot.slot << " " << slot.state << " " << slot.colour << " " << slot.start << " "
        << slot.queen << " " << slot.name << "\n";
  }
  for (const auto& [id, select] : Game().GetUnits()) {
    out << "unit " << id << " " << select->kind << " " << select->player << " "
        << peer::VariantOf(select->GetOwner(), select->kind) << "\n";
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
  bool server = false;
  if (!peer::ReadCommandLine(argc, argv, "logic_peer", server)) return 2;
  const std::string file = argv[2];

  test::HeadlessPlatform platform;
  platform.echo = true;
  ModuleFactories factories = test::MatchModules();
  CoreEngine core(&platform, &factories);
  core.StartCore();
  core.GetStreamLoader().Load("Config/genesis.xml");
  auto* probe = static_cast<PeerProbe*>(core.GetCogControl().CreateAndSetup("PeerProbe"));

  peer::JoinMatch(core, server);
  bool started = false;
  int settled = -1;
  peer::RunFrames(core, [&] {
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
  });
  return 0;
}
