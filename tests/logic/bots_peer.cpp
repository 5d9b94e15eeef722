// A test machine for bots in a network game: the core with the real
// graphics, physics, AI, network and logic modules and the game's genesis
// stream, run as the server or a client on the loopback test addresses.
// The server waits for two clients, puts bots in slots 4 to 6, closes the
// rest and starts a match with the time limit (QV_BOT_MINUTES, default 1)
// at the speed (QV_BOT_SPEED, default 4). When the match is over it stops
// its bots, waits until every message to the clients is confirmed, writes
// the orders its bots gave and the units of the match, and tells the
// clients to write the orders they heard on "BotList" and their units.
// SIGTERM ends it.
//
//   bots_peer server|client FILE

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "Network/NetAddress.h"
#include "Network/NetFunctionList.h"
#include "logic/PeerProgram.h"
#include "logic/controllers/BotController.h"

namespace {

const char* const kClients[] = {"127.0.0.3", "127.0.0.4"};
const char* const kOrders[] = {"Gather", "Attack", "Consume", "Transfer"};

using peer::Game;

// Counts the orders heard from the server and hears when to write.
class BotsProbe : public CogOf<BotsProbe, PlainCog> {
 public:
  static void Register(CogClass& type) {
    type.AddFunction("DoAction", &BotsProbe::DoAction);
    type.AddFunction("WriteCounts", &BotsProbe::WriteCounts);
  }
  void Init(uint32_t) override {
    CoreEngine::Instance()->Subscribe("BotList", this);
    CoreEngine::Instance()->Subscribe("Probe", this);
  }
  void DoAction(std::string name, BotOrder) { ++heard[name]; }
  void WriteCounts() { write = true; }
  std::map<std::string, uint32_t> heard;
  bool write = false;
};
CogTypeRegistrar<BotsProbe> sProbe("BotsProbe");

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : fallback;
}

void SetSlot(int32_t slot, int32_t state) {
  for (int click = 0; click < 3 && Game().GetSlots()[slot].state != state; ++click)
    Game().SlotClick(slot - 1);
}

bool AllConfirmed() {
  NetworkZaxel* network = NetworkZaxel::Instance();
  for (const char* client : kClients) {
    const PeerRecord* peer = network->FindPeer(AddressKey(MakeSocketAddress(client, 0)));
    if (peer && !peer->unconfirmed.empty()) return false;
  }
  return true;
}

void WriteCounts(const std::string& file, const std::map<std::string, uint32_t>& orders) {
  std::ofstream out(file);
  for (const char* name : kOrders) {
    auto found = orders.find(name);
    out << "orders " << name << " " << (found == orders.end() ? 0 : found->second) << "\n";
  }
  for (const auto& [id, select] : Game().GetUnits()) {
    out << "unit " << id << " " << select->kind << " " << select->player << "\n";
  }
  GetConsole().AddLine("Counts written: " + std::to_string(Game().GetUnits().size()) + " units");
}

std::map<std::string, uint32_t> SentOrders() {
  std::map<std::string, uint32_t> sent;
  const BotController* bots = LogicZaxel::Instance()->mBots;
  for (const char* name : kOrders) {
    for (uint32_t player = 1; player <= GameController::kLastSlot; ++player) {
      sent[name] += bots ? bots->SentCount(player, name) : 0;
    }
  }
  return sent;
}

}  // namespace

int main(int argc, char** argv) {
  bool server = false;
  if (!peer::ReadCommandLine(argc, argv, "bots_peer", server)) return 2;
  const std::string file = argv[2];

  test::HeadlessPlatform platform;
  ModuleFactories factories = test::MatchModules();
  CoreEngine core(&platform, &factories);
  core.StartCore();
  core.GetStreamLoader().Load("Config/genesis.xml");
  auto* probe = static_cast<BotsProbe*>(core.GetCogControl().CreateAndSetup("BotsProbe"));
  // The test's own word between the machines.
  NetworkZaxel::Instance()->GetNetFunctions().Allow("Probe", "WriteCounts", NetDirection::kToClients);

  peer::JoinMatch(core, server);
  bool started = false;
  bool playing = false;
  bool stopping = false;
  bool written = false;
  peer::RunFrames(core, [&] {
    if (server && !started && Game().GetSlots()[2].state == SlotInfo::kHuman &&
        Game().GetSlots()[3].state == SlotInfo::kHuman) {
      for (int32_t slot = 4; slot <= GameController::kLastSlot; ++slot) {
        SetSlot(slot, slot <= 6 ? SlotInfo::kBot : SlotInfo::kClosed);
      }
      Game().mSettings.mSpeed = static_cast<float>(EnvInt("QV_BOT_SPEED", 4));
      Game().mSettings.mTimeLimit = EnvInt("QV_BOT_MINUTES", 1);
      // Stepping the mode twice leaves it and sends the options to the clients.
      Game().gUp(2);
      Game().gUp(2);
      core.CallFunction("Game", "StartGame");
      started = true;
      GetConsole().AddLine("Match started");
    }
    // Over: in the menus again after the match ran.
    playing = playing || (started && !LogicZaxel::Instance()->mInMenu);
    if (server && playing && !stopping && LogicZaxel::Instance()->mInMenu) {
      AIZaxel::Instance()->RunBots = false;
      stopping = true;
    }
    if (server && stopping && !written && AllConfirmed()) {
      WriteCounts(file, SentOrders());
      NetworkZaxel::Instance()->GetNetController()->SendFunction("Probe", "WriteCounts", Param(), false);
      written = true;
    }
    if (!server && probe->write && !written) {
      WriteCounts(file, probe->heard);
      written = true;
    }
  });
  return 0;
}
