#pragma once
// What the network tests share: an engine with the real network module over
// the fake socket layer, a clock and a loss draw the test drives, a test cog
// with socket components that records what reaches it, and builders for
// messages and their wire bytes.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Network/NetMessage.h"
#include "Network/NetworkZaxel.h"
#include "Network/TCPSocketComp.h"
#include "Network/UDPSocketComp.h"
#include "network/support/FakeSocketLayer.h"
#include "support/EngineHost.h"
#include "zaxel/Cog.h"

namespace test {

// ---- the clock and the loss draw ----
void SetFakeTimeMs(int64_t milliseconds);
void AdvanceFakeTimeMs(int64_t milliseconds);
int64_t FakeCounter();
// Draws of the loss simulation, taken in turn; 1.0 (never lost) when none is left.
std::deque<float>& ScriptedDraws();
float ScriptedDraw();

// A component read from the inner elements of its XML form.
void ReadComponent(Component& component, const std::string& inner);
std::string UDPSocketXML(int port, const std::string& receiveCallback, bool receive,
                         bool connected = true);
std::string TCPSocketXML(int port, const std::string& receiveCallback,
                         const std::string& acceptingCallback);

// A cog with one UDP and one TCP socket that records its callbacks.
class NetTestCog : public CogOf<NetTestCog, PlainCog> {
 public:
  static void Register(CogClass& type);

  void Received();
  void Accepted() { ++accepts; }
  void TCPConnectionLost(int32_t id) { lost.push_back(id); }

  UDPSocketComp mUDP;
  TCPSocketComp mTCP;
  std::vector<NetMessage> received;
  int receiveCalls = 0;
  int accepts = 0;
  std::vector<int32_t> lost;
  // When set, the receive callback moves the UDP socket to this port.
  int portOnReceive = 0;
};

// An engine whose network module is real and runs over the fake layer.
class NetHost {
 public:
  NetHost();
  NetworkZaxel& Network() { return *NetworkZaxel::Instance(); }
  Console& GetConsole() { return host.core->GetConsole(); }
  bool ConsoleHas(const std::string& line);
  // A test cog whose sockets take the given XML forms, set up.
  NetTestCog* MakeCog(const std::string& udpXML, const std::string& tcpXML);
  // Updates the module until the condition holds or about two seconds pass.
  template <class Condition>
  bool UpdateUntil(Condition condition);

  FakeSocketLayer sockets;
  EngineHost host;
};

template <class Condition>
bool NetHost::UpdateUntil(Condition condition) {
  for (int i = 0; i < 400; ++i) {
    Network().Update();
    if (condition()) return true;
    win32::Sleep(5);
  }
  return false;
}

SocketAddress Address(const char* dottedQuad, int port);

// A message as another machine sends it (mSystem 0).
NetMessage MakeMessage(int32_t id, bool reliable, int32_t seq, uint32_t time, int32_t ack = -1,
                       const std::string& payload = std::string());
// The same as it arrives here: from the address, on the local port.
NetMessage Arriving(NetMessage message, const SocketAddress& from);
std::string WireBytes(const NetMessage& message);
// The header fields and payload parsed back from sent bytes.
NetMessage ParseWire(const std::string& bytes);
// The first u32 of each payload: tests number their messages so.
std::vector<uint32_t> Numbers(const std::vector<NetMessage>& messages);
std::string U32Bytes(uint32_t value);

}  // namespace test
