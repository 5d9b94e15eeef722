/*
 * Builds a controller whose sockets are fake, feeds it hand-made messages and reads back what it
 * sends and which calls it makes. SetUp creates the controller and the recorder. A test then
 * queues messages with Arrive or its variants, runs them through with Step, and checks the
 * recorder's calls or the messages from Sent. Reading Sent empties it, which ConnectAsClient and
 * ServeWithPeers use to drop their own traffic.
 */
#include "network/support/ControllerFixture.h"

#include <unistd.h>

#include <fstream>

#include "zaxel/CoreEngine.h"
#include "zaxel/XMLLoader.h"

namespace test {

static CogTypeRegistrar<GameRecorder> sRegistrar("GameRecorder");

void GameRecorder::Register(CogClass& type) {
  type.AddFunction("NoServerFound", &GameRecorder::NoServerFound);
  type.AddFunction("NowConnected", &GameRecorder::NowConnected);
  type.AddFunction("NewConnection", &GameRecorder::NewConnection);
  type.AddFunction("GotConnectionInfo", &GameRecorder::GotConnectionInfo);
  type.AddFunction("NetDisconnect", &GameRecorder::NetDisconnect);
  type.AddFunction("RemovePlayer", &GameRecorder::RemovePlayer);
  type.AddFunction("NetSelect", &GameRecorder::NetSelect);
  type.AddFunction("NetTestText", &GameRecorder::NetTestText);
  type.AddFunction("NetTestReset", &GameRecorder::NetTestReset);
  type.AddFunction("NetTestSender", &GameRecorder::NetTestSender);
  type.AddFunction("quit", &GameRecorder::Quit);
}

void GameRecorder::Init(uint32_t) {
  for (const char* channel : {"Game", "Input", "Console"})
    CoreEngine::Instance()->Subscribe(channel, this);
}

// The call is recorded before the accept, so it stands ahead of any call the accept causes. Zero
// counts as an id; negative values accept nothing.
void GameRecorder::NewConnection() {
  calls.push_back("NewConnection");
  if (acceptAs >= 0) NetworkZaxel::Instance()->GetNetController()->AcceptConnection(acceptAs);
}

void GameRecorder::GotConnectionInfo(uint32_t own, uint32_t server) {
  calls.push_back("GotConnectionInfo " + std::to_string(own) + " " + std::to_string(server));
}

void GameRecorder::NetSelect(int32_t a, int32_t b) {
  calls.push_back("NetSelect " + std::to_string(a) + " " + std::to_string(b));
}

// The flag is written as a number: true and "hi" give "NetTestText 1 hi".
void GameRecorder::NetTestText(bool flag, std::string text) {
  calls.push_back("NetTestText " + std::to_string(flag) + " " + text);
}

void GameRecorder::NetTestSender() {
  calls.push_back("NetTestSender " +
                  std::to_string(NetworkZaxel::Instance()->GetNetController()->GetCallSender()));
}

void GameRecorder::NetTestReset() {
  calls.push_back("NetTestReset");
  NetworkZaxel::Instance()->GetNetController()->Reset();
}

void ControllerTest::SetUp() {
  // Test name and process id keep the file apart from those of tests running in parallel: test
  // "Foo" in process 42 writes NetAd_Foo_42.xml.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string advertFile =
      ::testing::TempDir() + "NetAd_" + name + "_" + std::to_string(getpid()) + ".xml";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the controller is given its path.
  std::ofstream(advertFile) << "<?xml version=\"1.0\"?><Stream><cog CogID=\"NetAdvertise\">"
                               "<comp name=\"mAdThread\" CompID=\"70\" Version=\"0\">" +
                                   UDPSocketXML(kDiscoveryPort, "RecvCallback", false) +
                                   "</comp></cog></Stream>";
  CogControl& cogs = net.host.core->GetCogControl();
  controller = static_cast<NetController*>(cogs.CreateCog("NetController"));
  XMLReader reader;
  reader.OpenBuffer("<?xml version=\"1.0\"?><Stream><string name=\"NetAd_XMLFile\">" + advertFile +
                        "</string><comp name=\"mUDP\" CompID=\"70\" Version=\"0\">" +
                        UDPSocketXML(kGamePort, "RecvCallback", false) +
                        "</comp><comp name=\"mTCP\" CompID=\"71\" Version=\"0\">" +
                        TCPSocketXML(kPresencePort, "", "AcceptCallback") + "</comp></Stream>",
                    "controller");
  // The XML must be read before Setup, which is why the controller is not made with CreateAndSetup
  // as the recorder is.
  controller->ReadXML(reader);
  controller->Setup(0);
  // The same counter drives the module's clock, so one Step moves both.
  controller->SetFrameCounter(&FakeCounter);
  // A failure here leaves recorder null, but GoogleTest then skips the test body.
  ASSERT_NE(controller->GetAdvertiser(), nullptr);
  recorder = static_cast<GameRecorder*>(cogs.CreateAndSetup("GameRecorder"));
}

void ControllerTest::Step(int64_t milliseconds) {
  // The clock moves first, so the update already sees the new time.
  AdvanceFakeTimeMs(milliseconds);
  net.Network().Update();
}

void ControllerTest::Arrive(const NetMessage& message, const char* from, int localPort) {
  NetMessage arriving = Arriving(message, Address(from, localPort));
  net.Network().AddRecvMessage(arriving, false);
}

void ControllerTest::ArriveGame(int32_t id, const std::string& payload, const char* from) {
  // Port 0 makes the key the same as in ConnectAsClient. A sender not seen before starts at 0,
  // then gets 1, 2 and so on.
  int32_t& seq = nextSeq[AddressKey(Address(from, 0))];
  Arrive(MakeMessage(id, true, seq++, 1, -1, payload), from);
}

void ControllerTest::ArriveAdvert(const char* from, uint32_t udpPort, uint32_t tcpPort) {
  Arrive(MakeMessage(kNetAdvert, false, -1, 1, -1, U32Bytes(udpPort) + U32Bytes(tcpPort)), from,
         kDiscoveryPort);
}

std::vector<std::pair<NetMessage, SocketAddress>> ControllerTest::Sent() {
  std::vector<std::pair<NetMessage, SocketAddress>> sent;
  for (const auto& datagram : net.sockets.TakeSent())
    sent.emplace_back(ParseWire(datagram.bytes), datagram.to);
  return sent;
}

// Messages with other ids are taken and dropped too. To check two ids from one step, call Sent
// once and sort through its result.
std::vector<NetMessage> ControllerTest::SentWithId(int32_t id) {
  std::vector<NetMessage> matching;
  for (auto& [message, to] : Sent()) {
    if (message.mId == id) matching.push_back(message);
  }
  return matching;
}

// A failed ASSERT leaves only this function; the calling test runs on unless it checks for the
// failure.
void ControllerTest::ConnectAsClient(const char* server) {
  controller->StartSearch(NetController::kDefaultSearchTimeout);
  ArriveAdvert(server, kGamePort, kPresencePort);
  Step(16);
  ASSERT_TRUE(Called("NowConnected"));
  NetMessage info = MakeMessage(kNetConnectionInfo, true, 0, 1, -1, U32Bytes(3) + U32Bytes(1));
  Arrive(info, server);
  Step(16);
  ASSERT_TRUE(controller->IsConnected());
  // The server was no peer when its first message came: its resend of it
  // starts the numbering of the new record.
  Arrive(info, server);
  Step(16);
  // The info message used number 0. Without this line ArriveGame would start at 0 again and repeat
  // it.
  nextSeq[AddressKey(Address(server, 0))] = 1;
  Sent();
}

// Peers are added directly, with no handshake. They get kGamePort, the port Arrive uses by
// default, so messages from these addresses match them.
void ControllerTest::ServeWithPeers(std::vector<const char*> clients) {
  controller->StartServer(1);
  uint32_t id = 2;
  for (const char* client : clients) controller->GetUDP().AddPeer(id++, Address(client, kGamePort));
  Sent();
}

// Both names end in a zero byte, then come count, data size and data. "Game", "quit", 1 and "ab"
// make 5 + 5 + 4 + 4 + 2 = 20 bytes.
std::string ControllerTest::FunctionPayload(const std::string& channel, const std::string& function,
                                            uint32_t count, const std::string& data) {
  return channel + std::string(1, '\0') + function + std::string(1, '\0') + U32Bytes(count) +
         U32Bytes(static_cast<uint32_t>(data.size())) + data;
}

// The whole text must match, values included: "NetDisconnect" does not find "NetDisconnect 2".
bool ControllerTest::Called(const std::string& call) const {
  for (const std::string& made : recorder->calls) {
    if (made == call) return true;
  }
  return false;
}

}  // namespace test
