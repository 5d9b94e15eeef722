// The Network Controller: discovery, connecting, accepting, pings and lost
// connections.

#include <algorithm>
#include <set>

#include "network/support/ControllerFixture.h"

namespace {

using test::Address;
using test::kDiscoveryPort;
using test::kGamePort;
using test::kPresencePort;

// Drives the controller over a fake socket layer and a clock that moves only by the milliseconds
// given to Step. A test injects adverts, datagrams or connections, steps, then checks three views
// of the outcome: what was sent, which calls the recorder logged, and which peers, connections and
// records remain. Connections are taken up over several updates, so those tests poll with
// UpdateUntil before they assert. SendToPlayerThree and ExpectPlayerThreeDroppedOnce rely on
// ServePlayerThree having run first.
class NetControllerTest : public test::ControllerTest {
 protected:
  // A server whose player 3 (10.0.0.3) is connected; its connection
  // information waits unconfirmed from now on.
  void ServePlayerThree() {
    // Set before the connection is injected, so that the id is ready when the controller reports
    // the newcomer.
    recorder->acceptAs = 3;
    controller->StartServer(1);
    net.sockets.InjectConnection(net.sockets.FindBound(kPresencePort, true), Address("10.0.0.3", 45000));
    ASSERT_TRUE(net.UpdateUntil([&] { return controller->IsConnected(); }));
    ASSERT_EQ(net.sockets.OpenConnections().size(), 1u);
  }

  // Nothing here answers for player 3, so each call leaves `count` more reliable messages
  // unconfirmed, on top of the connection information.
  void SendToPlayerThree(int count) {
    Param block(7);
    for (int i = 0; i < count; ++i) controller->SendFunctionTo("Game", "NetSelect", block, 3);
  }

  size_t CallCount(const std::string& call) const {
    return static_cast<size_t>(std::count(recorder->calls.begin(), recorder->calls.end(), call));
  }

  // Dropped once: the line, the player removed, the record and the
  // connection gone, and nothing more in later frames.
  void ExpectPlayerThreeDroppedOnce() {
    EXPECT_TRUE(net.ConsoleHas("Peer 10.0.0.3 stopped acknowledging"));
    EXPECT_EQ(CallCount("RemovePlayer 3"), 1u);
    // The lookup uses port 0 because records go by IP address alone; the client's port 45000 plays
    // no part.
    EXPECT_EQ(net.Network().FindPeer(AddressKey(Address("10.0.0.3", 0))), nullptr);
    EXPECT_EQ(controller->GetUDP().GetPeers().count(3), 0u);
    EXPECT_TRUE(net.sockets.OpenConnections().empty());
    // Sending to the removed player must not bring its record back. The three steps of 40 s each
    // exceed the 30 s age limit, so a message still filed for player 3 would cause a second
    // RemovePlayer.
    SendToPlayerThree(1);
    for (int i = 0; i < 3; ++i) Step(40000);
    EXPECT_EQ(CallCount("RemovePlayer 3"), 1u);
  }
};

TEST_F(NetControllerTest, AServerAdvertisesItsPortsEveryFiveSeconds) {
  Step(0);
  Step(6000);
  EXPECT_TRUE(SentWithId(kNetAdvert).empty());
  controller->StartServer(1);
  Step(16);
  // Sent hands over what has gone out since the last look, so the later checks see new adverts
  // only.
  std::vector<std::pair<NetMessage, SocketAddress>> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  const NetMessage& advert = sent[0].first;
  EXPECT_EQ(advert.mId, kNetAdvert);
  EXPECT_EQ(AddressKey(sent[0].second), winsock::INADDR_BROADCAST);
  EXPECT_EQ(PortOf(sent[0].second), kDiscoveryPort);
  // The payload is two little-endian 32-bit ports, UDP first and then TCP: AF 15 00 00 is 0x15AF,
  // or 5551, and the next four bytes are 5552. The length 8 is given because the string would
  // otherwise end at the first zero byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(advert.mPayload.Data()), advert.mSize),
            std::string("\xAF\x15\x00\x00\xB0\x15\x00\x00", 8));
  // 4 s after the first advert nothing is due; the next step completes the 5 s.
  Step(4000);
  EXPECT_TRUE(SentWithId(kNetAdvert).empty());
  Step(1000);
  EXPECT_EQ(SentWithId(kNetAdvert).size(), 1u);
}

TEST_F(NetControllerTest, ASearchWithoutAdvertsGivesUpOnceAfterItsTimeOut) {
  controller->StartSearch(NetController::kDefaultSearchTimeout);
  // Thirteen seconds must outlast the default time-out. The exact count of one matters, because a
  // search that stayed on could report again.
  for (int second = 0; second < 13; ++second) Step(1000);
  EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "NoServerFound"), 1);
  EXPECT_FALSE(controller->IsSearching());
}

TEST_F(NetControllerTest, TheAdvertTableKeepsTheLatestAdvertOfEachServer) {
  NetAdvertise* advertiser = controller->GetAdvertiser();
  advertiser->ReceiveOn();
  ArriveAdvert("192.168.0.5", 5551, 5552);
  ArriveAdvert("192.168.0.5", 6001, 6002);
  ArriveAdvert("192.168.0.6", 0, 5552);
  ArriveAdvert("192.168.0.7", 5551, 70000);
  Arrive(test::MakeMessage(kNetAdvert, false, -1, 1, -1, "short"), "192.168.0.8", kDiscoveryPort);
  Step(16);
  const auto& found = advertiser->GetFoundServers();
  ASSERT_EQ(found.size(), 1u);
  const ServerInfo& server = found.begin()->second;
  EXPECT_EQ(AddressKey(server.address), AddressKey(Address("192.168.0.5", 0)));
  EXPECT_EQ(server.udpPort, 6001u);
  EXPECT_EQ(server.tcpPort, 6002u);
}

// A socket on the discovery port hears its own broadcast.
TEST_F(NetControllerTest, TheAdvertiserIgnoresItsOwnAdverts) {
  controller->GetAdvertiser()->ReceiveOn();
  controller->StartServer(1);
  Step(6000);
  auto sent = net.sockets.TakeSent();
  ASSERT_FALSE(sent.empty());
  NetMessage echo = test::MakeMessage(kNetAdvert, false, -1, 1, -1,
                                      test::U32Bytes(kGamePort) + test::U32Bytes(kPresencePort));
  echo.mSource = MakeSocketAddress(test::FakeSocketLayer::kOwnAddress, kDiscoveryPort);
  // The sender's port stays in network byte order, as copied from the socket address; hence the
  // htons on 1234 below.
  echo.mSenderPort = sent.back().from.sin_port;
  net.Network().AddRecvMessage(echo, false);
  echo.mSenderPort = winsock::htons(1234);
  net.Network().AddRecvMessage(echo, false);
  Step(16);
  // Only the second echo counts: it has our address but another sender port, as from another
  // program on this machine. Address and port must both match for an advert to be taken as our
  // own.
  EXPECT_EQ(controller->GetAdvertiser()->GetFoundServers().size(), 1u);
  echo.mSenderPort = sent.back().from.sin_port;
  echo.mSource = Address("10.0.0.2", kDiscoveryPort);
  net.Network().AddRecvMessage(echo, false);
  Step(16);
  // The reverse case: our sender port at a different address is a different server.
  EXPECT_EQ(controller->GetAdvertiser()->GetFoundServers().size(), 2u);
}

TEST_F(NetControllerTest, AClientConnectsToTheFirstServerInAddressOrderWithItsPort) {
  controller->StartSearch(NetController::kDefaultSearchTimeout);
  ArriveAdvert("10.0.0.3", kGamePort, kPresencePort);
  ArriveAdvert("11.0.0.1", 6000, kPresencePort);
  ArriveAdvert("10.0.0.2", kGamePort, kPresencePort);
  Step(16);
  std::vector<winsock::SOCKADDR_IN> targets = net.sockets.ConnectTargets();
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(AddressKey(targets[0]), AddressKey(Address("10.0.0.2", 0)));
  EXPECT_EQ(PortOf(targets[0]), kPresencePort);
  EXPECT_TRUE(Called("NowConnected"));
  EXPECT_FALSE(controller->IsSearching());
  EXPECT_FALSE(controller->GetAdvertiser()->GetSocket().IsReceiving());
  // The TCP connection alone raises NowConnected but does not yet make a client count as
  // connected.
  EXPECT_FALSE(controller->IsConnected());
}

TEST_F(NetControllerTest, AFailedConnectKeepsSearchingAndTriesTheNextAdvert) {
  net.sockets.SetConnectResult(false);
  controller->StartSearch(NetController::kDefaultSearchTimeout);
  ArriveAdvert("10.0.0.2", kGamePort, kPresencePort);
  Step(16);
  EXPECT_TRUE(controller->IsSearching());
  // A server that could not be reached leaves the table, so it is not tried again until it
  // advertises anew, as it does below.
  EXPECT_TRUE(controller->GetAdvertiser()->GetFoundServers().empty());
  net.sockets.SetConnectResult(true);
  ArriveAdvert("10.0.0.2", kGamePort, kPresencePort);
  Step(16);
  EXPECT_TRUE(Called("NowConnected"));
}

TEST_F(NetControllerTest, AnAcceptedClientIsPingedAndToldItsId) {
  recorder->acceptAs = 3;
  controller->StartServer(1);
  winsock::SOCKET listening = net.sockets.FindBound(kPresencePort, true);
  net.sockets.InjectConnection(listening, Address("10.0.0.3", 45000));
  ASSERT_TRUE(net.UpdateUntil([&] { return Called("NewConnection"); }));
  EXPECT_TRUE(controller->IsConnected());
  std::vector<std::pair<NetMessage, SocketAddress>> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  // The ping leaves ahead of the connection information, although both are sent for the same new
  // connection.
  EXPECT_EQ(sent[0].first.mId, kNetPing);
  EXPECT_EQ(sent[1].first.mId, kNetConnectionInfo);
  EXPECT_EQ(AddressKey(sent[1].second), AddressKey(Address("10.0.0.3", 0)));
  // The information goes by UDP to the client's game port, not to port 45000 its TCP connection
  // came from.
  EXPECT_EQ(PortOf(sent[1].second), kGamePort);
  // Numbering of reliable messages to a new peer starts at 0.
  EXPECT_EQ(sent[1].first.mSeq, 0);
  // The client's own id comes first, then the server's.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[1].first.mPayload.Data()), 8),
            test::U32Bytes(3) + test::U32Bytes(1));
}

TEST_F(NetControllerTest, PeersArePingedAfterTrafficAndAfterEachResendPass) {
  ServeWithPeers({"10.0.0.2", "10.0.0.3"});
  recorder->acceptAs = 4;
  net.sockets.InjectConnection(net.sockets.FindBound(kPresencePort, true),
                               Address("10.0.0.4", 45000));
  ASSERT_TRUE(net.UpdateUntil([&] { return controller->IsConnected(); }));
  Step(16);
  // Discards the pings and information caused by the accept, so that the counts below start from
  // nothing.
  Sent();
  ArriveGame(kNetAdvert + 1, "", "10.0.0.2");
  Step(16);
  Step(16);
  EXPECT_EQ(SentWithId(kNetPing).size(), 3u);
  Step(4000);
  EXPECT_TRUE(SentWithId(kNetPing).empty());
  Step(1100);  // the resend pass
  Step(16);
  EXPECT_EQ(SentWithId(kNetPing).size(), 3u);
}

TEST_F(NetControllerTest, LosingAPlayersConnectionRemovesThePlayer) {
  recorder->acceptAs = 3;
  controller->StartServer(1);
  net.sockets.InjectConnection(net.sockets.FindBound(kPresencePort, true),
                               Address("10.0.0.3", 45000));
  ASSERT_TRUE(net.UpdateUntil([&] { return controller->IsConnected(); }));
  std::vector<winsock::SOCKET> open = net.sockets.OpenConnections();
  ASSERT_EQ(open.size(), 1u);
  // The client's end closes. The loss must reach all three places that know the player: the UDP
  // peers, the TCP connections and the network's record.
  net.sockets.CloseFromPeer(open[0]);
  ASSERT_TRUE(net.UpdateUntil([&] { return Called("RemovePlayer 3"); }));
  EXPECT_EQ(controller->GetUDP().GetPeers().count(3), 0u);
  EXPECT_EQ(controller->GetTCP().GetConnections().count(3), 0u);
  EXPECT_EQ(net.Network().FindPeer(AddressKey(Address("10.0.0.3", 0))), nullptr);
}

TEST_F(NetControllerTest, AClientThatLosesItsServerDisconnects) {
  ConnectAsClient("10.0.0.2");
  std::vector<winsock::SOCKET> open = net.sockets.OpenConnections();
  ASSERT_EQ(open.size(), 1u);
  net.sockets.CloseFromPeer(open[0]);
  ASSERT_TRUE(net.UpdateUntil([&] { return Called("NetDisconnect 1"); }));
}

// The age counts from a message's first sending: the resend passes that
// stamp it anew on its way out do not make it younger.
TEST_F(NetControllerTest, APlayerWhoseOldestMessageWaitsOverThirtySecondsIsRemovedOnce) {
  ServePlayerThree();
  // The 29 steps reach 29 s, each adding a younger message, so only the connection information is
  // old enough to decide. The thirty waiting messages must stay within kMaxUnconfirmed, or that
  // limit would drop the player first.
  for (int second = 1; second < 30; ++second) {
    Step(1000);
    SendToPlayerThree(1);
  }
  Step(1000);  // 30 s exactly
  EXPECT_EQ(CallCount("RemovePlayer 3"), 0u);
  EXPECT_NE(net.Network().FindPeer(AddressKey(Address("10.0.0.3", 0))), nullptr);
  // An age of exactly 30 s is still allowed; 30,001 ms is the first that is not.
  Step(1);
  ExpectPlayerThreeDroppedOnce();
}

TEST_F(NetControllerTest, APlayerWithMoreThanTheCountUnconfirmedIsRemovedOnce) {
  ServePlayerThree();
  SendToPlayerThree(static_cast<int>(NetworkZaxel::kMaxUnconfirmed) - 1);  // with the information
  Step(16);
  EXPECT_EQ(CallCount("RemovePlayer 3"), 0u);
  // Reaching kMaxUnconfirmed is allowed; this message is the one beyond it. Hardly any time has
  // passed, so age cannot be the cause.
  SendToPlayerThree(1);
  Step(16);
  ExpectPlayerThreeDroppedOnce();
}

// A quarter of the datagrams lost both ways for a minute while the game
// sends twenty reliable messages a second: the resends keep up, so the
// player is never taken for silent, and once the loss ends every message
// is confirmed within seconds.
TEST_F(NetControllerTest, UnderAQuarterLossTheResendsKeepUpWithTwentyMessagesASecond) {
  ServePlayerThree();
  int32_t inOrder = -1;  // what player 3 holds in order, and ahead of a gap
  std::set<int32_t> ahead;
  int datagram = 0;
  uint32_t time = 1;
  // Plays player 3 for one step: takes what was sent, then answers with the highest number held
  // without a gap. Each answer covers all earlier numbers, so a later one makes up for one that
  // was lost.
  auto exchange = [&](bool lossy) {
    for (const auto& [message, to] : Sent()) {
      // Unreliable messages are skipped before the counter moves. Reliable messages and answers
      // share it, and each fourth one is lost, so every run loses the same datagrams.
      if (!message.mReliable || (lossy && ++datagram % 4 == 0)) continue;
      if (message.mSeq > inOrder) ahead.insert(message.mSeq);
      // Closes gaps: holding up to 4 with 6 ahead, the arrival of 5 moves inOrder to 5 and then to
      // 6.
      while (!ahead.empty() && *ahead.begin() <= inOrder + 1) {
        inOrder = std::max(inOrder, *ahead.begin());
        ahead.erase(ahead.begin());
      }
    }
    if (lossy && ++datagram % 4 == 0) return;
    NetMessage answer = test::MakeMessage(kNetPingAnswer, false, -1, time++, inOrder);
    answer.mSystem = 1;
    Arrive(answer, "10.0.0.3");
  };
  // 600 steps of 100 ms make the minute, and two messages a step make twenty a second, 1200 in
  // all.
  for (int step = 0; step < 600; ++step) {
    SendToPlayerThree(2);
    Step(100);
    exchange(true);
  }
  EXPECT_FALSE(net.ConsoleHas("Peer 10.0.0.3 stopped acknowledging"));
  ASSERT_EQ(CallCount("RemovePlayer 3"), 0u);
  // Five seconds without loss or new messages, for the resends to fill the last gaps.
  for (int step = 0; step < 50; ++step) {
    Step(100);
    exchange(false);
  }
  const PeerRecord* record = net.Network().FindPeer(AddressKey(Address("10.0.0.3", 0)));
  ASSERT_NE(record, nullptr);
  // The last exchange queued its answer after its own step, so one more frame is needed to take it
  // in.
  Step(16);
  EXPECT_TRUE(record->unconfirmed.empty()) << record->unconfirmed.size() << " unconfirmed";
}

TEST_F(NetControllerTest, AClientWhoseServerStopsAcknowledgingDisconnects) {
  ConnectAsClient("10.0.0.2");
  ASSERT_EQ(net.sockets.OpenConnections().size(), 1u);
  // This one unanswered reliable message starts the 30 s; the client side follows the same age
  // limit as the server.
  controller->SendFunction("Game", "NetSelect", Param(7), true);
  for (int second = 0; second < 30; ++second) Step(1000);
  Step(1);
  EXPECT_TRUE(net.ConsoleHas("Peer 10.0.0.2 stopped acknowledging"));
  EXPECT_TRUE(Called("NetDisconnect 1"));
  EXPECT_EQ(net.Network().FindPeer(AddressKey(Address("10.0.0.2", 0))), nullptr);
  EXPECT_TRUE(controller->GetUDP().GetPeers().empty());
  EXPECT_TRUE(net.sockets.OpenConnections().empty());
  // What the server still sends is a stranger's: taken once, not filed again.
  ArriveGame(kNetFunctionCall, FunctionPayload("Game", "NetSelect", 2, test::U32Bytes(1) + test::U32Bytes(2)),
             "10.0.0.2");
  Step(16);
  Step(16);
  EXPECT_EQ(net.Network().QueuedMessageCount(), 0u);
}

}  // namespace
