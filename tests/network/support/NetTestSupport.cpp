/*
 * Supplies what network tests need to be repeatable: a clock that moves only when told, random
 * draws from a script, XML for socket components, and conversion between messages and wire bytes.
 * NetHost starts a core with the real network module and plugs the clock and draws into it. Both
 * are global to the process, so each new NetHost resets them, also for any other host still alive.
 */
#include "network/support/NetTestSupport.h"

#include <cstring>

#include "zaxel/XMLLoader.h"

namespace test {
namespace {

int64_t gFakeNanoseconds = 0;

// Every module is a stub except the network one.
ModuleFactories NetworkOnly() {
  ModuleFactories factories = StubModules();
  factories.network = &CreateNetworkZaxel;
  return factories;
}

}  // namespace

static CogTypeRegistrar<NetTestCog> sRegistrar("NetTestCog");

// The counter is in nanoseconds: 16 ms is stored as 16000000.
void SetFakeTimeMs(int64_t milliseconds) { gFakeNanoseconds = milliseconds * 1000000; }
void AdvanceFakeTimeMs(int64_t milliseconds) { gFakeNanoseconds += milliseconds * 1000000; }
int64_t FakeCounter() { return gFakeNanoseconds; }

std::deque<float>& ScriptedDraws() {
  static std::deque<float> draws;
  return draws;
}

// Draws are used up in the order they were pushed; with none left the result is 1.
float ScriptedDraw() {
  if (ScriptedDraws().empty()) return 1.0f;
  float draw = ScriptedDraws().front();
  ScriptedDraws().pop_front();
  return draw;
}

// The name "c" in the XML and in Read must agree, or the component is not found.
void ReadComponent(Component& component, const std::string& inner) {
  XMLReader reader;
  reader.OpenBuffer("<?xml version=\"1.0\"?><Stream><comp name=\"c\">" + inner + "</comp></Stream>",
                    "test component");
  reader.Read("c", component);
}

// Text goes into the XML unescaped, so callback names must not contain characters such as < or &.
std::string UDPSocketXML(int port, const std::string& receiveCallback, bool receive,
                         bool connected) {
  auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
  return "<int name=\"PortNumber\">" + std::to_string(port) +
         "</int><bool name=\"SendAtStart\">false</bool><bool name=\"RecvAtStart\">" +
         flag(receive) + "</bool><bool name=\"ConnectedSocket\">" + flag(connected) +
         "</bool><string name=\"ReceiveCallback\">" + receiveCallback + "</string>";
}

std::string TCPSocketXML(int port, const std::string& receiveCallback,
                         const std::string& acceptingCallback) {
  return "<int name=\"PortNumber\">" + std::to_string(port) +
         "</int><string name=\"ReceiveCallback\">" + receiveCallback +
         "</string><string name=\"AcceptingCallback\">" + acceptingCallback +
         "</string><string name=\"ConnectingCallback\"></string>";
}

void NetTestCog::Register(CogClass& type) {
  type.AddComponent<&NetTestCog::mUDP>(UDPSocketComp::kCompID);
  type.AddComponent<&NetTestCog::mTCP>(TCPSocketComp::kCompID);
  type.AddFunction("Received", &NetTestCog::Received);
  type.AddFunction("Accepted", &NetTestCog::Accepted);
  type.AddFunction("TCPConnectionLost", &NetTestCog::TCPConnectionLost);
}

void NetTestCog::Received() {
  ++receiveCalls;
  for (auto message = mUDP.Begin(); message != mUDP.End(); ++message) received.push_back(*message);
  // The port changes inside the callback, but only after the loop over the messages is done.
  if (portOnReceive != 0) mUDP.SetPort(portOnReceive);
}

NetHost::NetHost() : host(NetworkOnly()) {
  host.Start();
  // Clears what an earlier test left in the global clock and script.
  SetFakeTimeMs(0);
  ScriptedDraws().clear();
  Network().SetClock(&FakeCounter);
  Network().SetRandomSource(&ScriptedDraw);
}

bool NetHost::ConsoleHas(const std::string& line) {
  // Lines still queued would otherwise be missed by the search.
  GetConsole().FlushQueued();
  for (const std::string& text : GetConsole().GetLines()) {
    if (text == line) return true;
  }
  return false;
}

// The components must have their XML before Setup runs.
NetTestCog* NetHost::MakeCog(const std::string& udpXML, const std::string& tcpXML) {
  auto* cog = static_cast<NetTestCog*>(host.core->GetCogControl().CreateCog("NetTestCog"));
  ReadComponent(cog->mUDP, udpXML);
  ReadComponent(cog->mTCP, tcpXML);
  cog->Setup(0);
  return cog;
}

SocketAddress Address(const char* dottedQuad, int port) {
  return MakeSocketAddress(dottedQuad, port);
}

NetMessage MakeMessage(int32_t id, bool reliable, int32_t seq, uint32_t time, int32_t ack,
                       const std::string& payload) {
  NetMessage message;
  message.mId = id;
  message.mReliable = reliable ? 1 : 0;
  message.mSeq = seq;
  message.mTime = time;
  message.mAck = ack;
  message.mSystem = 0;
  // The size is passed along, so zero bytes within the payload survive.
  message.AppendBytes(payload.data(), static_cast<uint32_t>(payload.size()));
  return message;
}

NetMessage Arriving(NetMessage message, const SocketAddress& from) {
  message.mSource = from;
  return message;
}

std::string WireBytes(const NetMessage& message) {
  NetBuffer wire;
  message.Serialize(wire);
  return std::string(reinterpret_cast<const char*>(wire.Data()), wire.Length());
}

// Parse takes the header off the front of the buffer; the bytes left over replace the payload.
NetMessage ParseWire(const std::string& bytes) {
  NetBuffer wire;
  wire.AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  NetMessage message;
  message.Parse(wire);
  NetBuffer rest = wire.Rest();
  message.mPayload.Clear();
  message.mPayload.AppendBytes(rest.Data(), rest.Length());
  return message;
}

std::vector<uint32_t> Numbers(const std::vector<NetMessage>& messages) {
  std::vector<uint32_t> numbers;
  // Each message is copied, so reading the number leaves the caller's payload untouched.
  for (NetMessage message : messages) {
    uint32_t number = 0;
    message.mPayload.ReadU32(number);
    numbers.push_back(number);
  }
  return numbers;
}

// Lowest byte first, whatever the machine's own order: 5551 is 0x15AF and gives AF 15 00 00. The
// explicit length keeps the zero bytes.
std::string U32Bytes(uint32_t value) {
  char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                   static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
  return std::string(bytes, 4);
}

}  // namespace test
