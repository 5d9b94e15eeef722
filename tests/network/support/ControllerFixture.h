#pragma once
// A Network Controller over the fake socket layer, with a cog on the
// channels "Game", "Input" and "Console" that records the calls it gets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Network/NetAdvertise.h"
#include "Network/NetController.h"
#include "Network/NetUpdateComp.h"
#include "network/support/NetTestSupport.h"

namespace test {

constexpr int kGamePort = 5551;
constexpr int kPresencePort = 5552;
constexpr int kDiscoveryPort = 5553;

// Records the calls of the game's channels as "Name value value".
class GameRecorder : public CogOf<GameRecorder, PlainCog> {
 public:
  static void Register(CogClass& type);
  void Init(uint32_t) override;

  void NoServerFound() { calls.push_back("NoServerFound"); }
  void NowConnected() { calls.push_back("NowConnected"); }
  void NewConnection();
  void GotConnectionInfo(uint32_t own, uint32_t server);
  void NetDisconnect(int32_t id) { calls.push_back("NetDisconnect " + std::to_string(id)); }
  void RemovePlayer(int32_t id) { calls.push_back("RemovePlayer " + std::to_string(id)); }
  void NetSelect(int32_t a, int32_t b);
  void NetTestText(bool flag, std::string text);
  void NetTestReset();
  // Records which peer the call came from, as the controller tells it.
  void NetTestSender();
  void Quit(std::string argument) { calls.push_back("quit " + argument); }

  std::vector<std::string> calls;
  // The id "NewConnection" accepts, or -1 to leave the connection pending.
  int32_t acceptAs = -1;
};

// An object that takes part in network updates.
class UpdatedObject : public NetUpdateInterface {
 public:
  NetBuffer GetNetUpdate() override {
    NetBuffer packet;
    packet.AppendU32(state);
    return packet;
  }
  void SetNetUpdate(NetBuffer& packet) override {
    ++applied;
    packet.ReadU32(state);
  }
  uint32_t state = 0;
  int applied = 0;
};

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Advances the clock and runs the module's update (the controller's last).
  void Step(int64_t milliseconds);
  // A message from another machine to one of our ports.
  void Arrive(const NetMessage& message, const char* from, int localPort = kGamePort);
  // A game message (reliable, numbered per sender) from a machine.
  void ArriveGame(int32_t id, const std::string& payload, const char* from);
  void ArriveAdvert(const char* from, uint32_t udpPort, uint32_t tcpPort);
  // Messages sent since the last call, with their destinations.
  std::vector<std::pair<NetMessage, SocketAddress>> Sent();
  std::vector<NetMessage> SentWithId(int32_t id);
  // Searches, hears the server at the address and connects to it.
  void ConnectAsClient(const char* server);
  // Starts a server and makes the machines its peers 2, 3, ...
  void ServeWithPeers(std::vector<const char*> clients);
  static std::string FunctionPayload(const std::string& channel, const std::string& function,
                                     uint32_t count, const std::string& data);
  bool Called(const std::string& call) const;

  NetHost net;
  NetController* controller = nullptr;
  GameRecorder* recorder = nullptr;
  std::map<uint32_t, int32_t> nextSeq;
};

}  // namespace test
