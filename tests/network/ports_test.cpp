// The module's port tables, the delivery to the ports' owners and the
// per-peer status texts.

#include <gtest/gtest.h>

#include "network/support/NetTestSupport.h"

namespace {

using test::Address;
using test::Arriving;
using test::MakeMessage;
using test::U32Bytes;

// The claims go straight to the network's port tables, with the cog merely lending its two
// components as owners. Its own ports are 5541 and 5542, so they don't collide with the numbers
// tried below.
TEST(PortTableTest, APortNumberIsClaimedOnce) {
  test::NetHost net;
  test::NetTestCog* cog =
      net.MakeCog(test::UDPSocketXML(5541, "", false), test::TCPSocketXML(5542, "", ""));
  NetworkZaxel& network = net.Network();
  struct Claim {
    bool udp;
    int port;
    bool claimed;
  };
  // The rows run in order against one network, so each result depends on the claims before it. The
  // two tables are not symmetrical: UDP 5552 is refused because TCP already holds that number, yet
  // TCP 5553 is granted after UDP took it. The last three rows lie outside 1 to 65535.
  const Claim claims[] = {
      {true, 5551, true},   {true, 5551, false}, {false, 5552, true}, {true, 5552, false},
      {false, 5552, false}, {true, 5553, true},  {false, 5553, true}, {true, 0, false},
      {true, 65536, false}, {false, -1, false},
  };
  for (const Claim& claim : claims) {
    bool claimed = claim.udp ? network.AddUDPPort(claim.port, &cog->mUDP, false)
                             : network.AddTCPPort(claim.port, &cog->mTCP);
    EXPECT_EQ(claimed, claim.claimed) << (claim.udp ? "UDP " : "TCP ") << claim.port;
  }
  EXPECT_TRUE(network.RemoveUDPPort(5551));
  EXPECT_FALSE(network.RemoveUDPPort(5551));
  // Results are ignored here because some of these pairs were never claimed, TCP 5551 for one.
  for (int port : {5551, 5552, 5553}) {
    network.RemoveUDPPort(port);
    network.RemoveTCPPort(port);
  }
}

class DeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cog =
        net.MakeCog(test::UDPSocketXML(5551, "Received", false), test::TCPSocketXML(5552, "", ""));
  }
  // Hands the message directly to the network, bypassing the sockets; it then waits in its port's
  // queue until the next Update. The port in the sender's address selects that queue, so it has to
  // be 5551 to reach the cog.
  void Arrive(uint32_t time, uint32_t number, const SocketAddress& from) {
    NetMessage message = Arriving(MakeMessage(50, false, -1, time, -1, U32Bytes(number)), from);
    net.Network().AddRecvMessage(message, false);
  }

  test::NetHost net;
  test::NetTestCog* cog = nullptr;
  SocketAddress stranger = Address("10.0.0.4", 5551);
};

TEST_F(DeliveryTest, APortsMessagesReachItsOwnerInTimeOrderInOneCall) {
  net.Network().Update();
  EXPECT_EQ(cog->receiveCalls, 0);
  Arrive(30, 30, stranger);
  Arrive(10, 10, stranger);
  Arrive(20, 20, stranger);
  net.Network().Update();
  EXPECT_EQ(cog->receiveCalls, 1);
  EXPECT_EQ(test::Numbers(cog->received), (std::vector<uint32_t>{10, 20, 30}));
  EXPECT_FALSE(cog->mUDP.HasReceived());
  // With nothing queued, an update must not call the owner again.
  net.Network().Update();
  EXPECT_EQ(cog->receiveCalls, 1);
}

TEST_F(DeliveryTest, MessagesForAPortNobodyClaimedAreDropped) {
  Arrive(1, 1, Address("10.0.0.4", 6000));
  // The error is reported on arrival, before any update runs.
  EXPECT_TRUE(net.ConsoleHas("Weird Network UDP Error - Recieved on Bad Port"));
  net.Network().Update();
  EXPECT_EQ(cog->receiveCalls, 0);
}

TEST_F(DeliveryTest, APortHoldsABoundedNumberOfMessagesFromStrangers) {
  const uint32_t sent = NetworkZaxel::kMaxQueuedFromStrangers + 50;
  for (uint32_t i = 0; i < sent; ++i) Arrive(i, i, stranger);
  EXPECT_EQ(net.Network().QueuedMessageCount(), NetworkZaxel::kMaxQueuedFromStrangers);
  cog->mUDP.AddPeer(4, stranger);
  // The same address is now a peer, so its messages are taken although the queue already stands at
  // the strangers' limit. Their stamps keep rising because a peer's unreliable message is dropped
  // unless it is newer than the last one seen.
  for (uint32_t i = 0; i < 50; ++i) Arrive(sent + i, i, stranger);
  EXPECT_EQ(net.Network().QueuedMessageCount(), NetworkZaxel::kMaxQueuedFromStrangers + 50);
}

TEST_F(DeliveryTest, EachPeerShowsItsStatusEveryFrameInPeerTableOrder) {
  cog->mUDP.AddPeer(3, Address("10.0.0.2", 5551));
  cog->mUDP.AddPeer(2, Address("11.0.0.1", 5551));
  NetBuffer payload;
  payload.AppendU32(1);
  cog->mUDP.SendTo(payload, 3, true, 50);
  net.GetConsole().ClearScreenTexts();
  net.Network().Update();
  // Peer 3 holds the one unconfirmed message and was added first, yet its text comes second: the
  // order is not that of adding.
  EXPECT_EQ(net.GetConsole().GetScreenTexts(),
            (std::vector<std::string>{"Ping: 0 Unconfirmed: 0 Out of Order: 0",
                                      "Ping: 0 Unconfirmed: 1 Out of Order: 0"}));
}

// A callback that releases its own port must leave the walk with neither a
// released entry nor the component holding the walk's list.
TEST_F(DeliveryTest, AnOwnerMayReleaseItsPortInsideItsCallback) {
  cog->portOnReceive = 5561;
  test::NetTestCog* second =
      net.MakeCog(test::UDPSocketXML(5571, "Received", false), test::TCPSocketXML(5572, "", ""));
  Arrive(1, 1, stranger);
  // A message for the second cog gives the walk another owner to serve in the same update in which
  // the first one changes the port table.
  NetMessage other =
      Arriving(MakeMessage(50, false, -1, 1, -1, U32Bytes(2)), Address("10.0.0.4", 5571));
  net.Network().AddRecvMessage(other, false);
  net.Network().Update();
  EXPECT_TRUE(net.Network().HasUDPPort(5561));
  EXPECT_FALSE(net.Network().HasUDPPort(5551));
  EXPECT_FALSE(cog->mUDP.HasReceived());
  EXPECT_EQ(cog->receiveCalls, 1);
  EXPECT_EQ(second->receiveCalls, 1);
}

}  // namespace
