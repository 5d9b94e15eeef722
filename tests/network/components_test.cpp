// The UDP and TCP socket components over the fake socket layer.

#include <gtest/gtest.h>

#include "network/support/NetTestSupport.h"

namespace {

using test::Address;

// Drives the UDP and TCP components of a test cog against fake sockets, then checks both what the
// component reports and what the socket layer holds, so a socket left open shows up.
// SocketComponentTest covers claiming, changing and sharing ports. ConnectionTest builds on it
// with a listening cog: Accept injects a connection and waits until the cog hears of it, after
// which the connection stays pending until BindPending gives it an id or turns it away.
class SocketComponentTest : public ::testing::Test {
 protected:
  // Two cogs in one test need different TCP ports as well, or they would also clash on 5552; hence
  // the last parameter.
  test::NetTestCog* MakeCog(int udpPort, bool receive, int tcpPort = 5552) {
    return net.MakeCog(test::UDPSocketXML(udpPort, "Received", receive),
                       test::TCPSocketXML(tcpPort, "", "Accepted"));
  }

  test::NetHost net;
};

TEST_F(SocketComponentTest, SendsGoToTheComponentsOwnPortAtTheAddress) {
  test::NetTestCog* cog = MakeCog(5551, false);
  NetBuffer payload;
  payload.AppendU32(3);
  // The address carries port 9999, which the component must replace with its own 5551.
  cog->mUDP.Send(payload, Address("10.0.0.7", 9999), false, 85);
  auto sent = net.sockets.TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  // The address key leaves the port out, so the port needs its own check on the next line.
  EXPECT_EQ(AddressKey(sent[0].to), AddressKey(Address("10.0.0.7", 0)));
  EXPECT_EQ(PortOf(sent[0].to), 5551);
  EXPECT_EQ(test::ParseWire(sent[0].bytes).mId, 85);
}

TEST_F(SocketComponentTest, APortReceivesOnlyOnceReceivingIsOn) {
  test::NetTestCog* cog = MakeCog(5551, false);
  // Claiming a port does not bind a socket. The second argument selects TCP when true and UDP when
  // false.
  EXPECT_EQ(net.sockets.FindBound(5551, false), winsock::INVALID_SOCKET);
  cog->mUDP.SetReceive(true);
  winsock::SOCKET receiving = net.sockets.FindBound(5551, false);
  ASSERT_NE(receiving, winsock::INVALID_SOCKET);
  NetMessage message = test::MakeMessage(50, false, -1, 1, -1, test::U32Bytes(8));
  net.sockets.Inject(receiving, test::WireBytes(message), Address("10.0.0.2", 41000));
  // Delivery is not immediate, so updates run until the callback has been counted.
  ASSERT_TRUE(net.UpdateUntil([&] { return cog->receiveCalls == 1; }));
  EXPECT_EQ(test::Numbers(cog->received), std::vector<uint32_t>{8});
}

TEST_F(SocketComponentTest, ChangingThePortReleasesTheOldOne) {
  test::NetTestCog* cog = MakeCog(5551, false);
  // Setting the port it already holds must not make the component lose its claim.
  cog->mUDP.SetPort(5551);
  EXPECT_TRUE(net.Network().HasUDPPort(5551));
  cog->mUDP.SetPort(5561);
  EXPECT_FALSE(net.Network().HasUDPPort(5551));
  EXPECT_TRUE(net.Network().HasUDPPort(5561));
}

// The second claim fails; that component must neither send through the
// first one's port nor release it when it goes.
TEST_F(SocketComponentTest, AComponentWithoutItsPortLeavesTheOwnersPortAlone) {
  // The TCP ports differ so that the UDP port is the one thing the two cogs compete for.
  test::NetTestCog* first = MakeCog(5551, false, 5552);
  test::NetTestCog* second = MakeCog(5551, false, 5562);
  EXPECT_TRUE(net.ConsoleHas("Attemped to create Socket on used Port"));
  EXPECT_FALSE(second->mUDP.HoldsPort());
  NetBuffer payload;
  second->mUDP.Send(payload, Address("10.0.0.2", 0), false, 50);
  EXPECT_EQ(net.sockets.SentCount(), 0u);
  net.host.core->GetCogControl().DestroyCog(second);
  // Destroyed cogs are flushed before the port check, so that the second component is really gone
  // by then.
  net.host.core->GetCogControl().FlushDestroyed();
  EXPECT_TRUE(net.Network().HasUDPPort(5551));
  // The same send from the owner goes out, which shows that the zero above came from the missing
  // port and not from the empty payload.
  first->mUDP.Send(payload, Address("10.0.0.2", 0), false, 50);
  EXPECT_EQ(net.sockets.SentCount(), 1u);
}

// Listens before each test and keeps the listening socket, since connections are injected into it.
class ConnectionTest : public SocketComponentTest {
 protected:
  void SetUp() override {
    cog = MakeCog(5551, false);
    cog->mTCP.Listen();
    listening = net.sockets.FindBound(5552, true);
    ASSERT_NE(listening, winsock::INVALID_SOCKET);
  }
  // A machine connects; returns once the owner heard of it.
  void Accept(const char* from) {
    // The count is compared with its earlier value, so a test can accept several connections one
    // after another.
    int before = cog->accepts;
    net.sockets.InjectConnection(listening, Address(from, 45000));
    ASSERT_TRUE(net.UpdateUntil([&] { return cog->accepts == before + 1; }));
  }
  uint32_t Key(const char* address) { return AddressKey(Address(address, 0)); }

  test::NetTestCog* cog = nullptr;
  winsock::SOCKET listening = winsock::INVALID_SOCKET;
};

TEST_F(ConnectionTest, ANewerAcceptReplacesThePendingOneAndClosesIt) {
  Accept("10.0.0.2");
  Accept("10.0.0.3");
  EXPECT_EQ(AddressKey(cog->mTCP.GetPendingAddress()), Key("10.0.0.3"));
  // One connection left open means that the replaced one was closed and not just forgotten.
  EXPECT_EQ(net.sockets.OpenConnections().size(), 1u);
  cog->mTCP.BindPending(true, 3);
  EXPECT_EQ(cog->mTCP.GetConnections().size(), 1u);
  EXPECT_EQ(AddressKey(cog->mTCP.GetConnections().at(3)), Key("10.0.0.3"));
  // The stored address has the component's port 5552, not the 45000 the connection came from.
  EXPECT_EQ(PortOf(cog->mTCP.GetConnections().at(3)), 5552);
}

TEST_F(ConnectionTest, BindingAnIdTwiceNamesTheNewerConnection) {
  Accept("10.0.0.2");
  cog->mTCP.BindPending(true, 3);
  Accept("10.0.0.3");
  cog->mTCP.BindPending(true, 3);
  EXPECT_TRUE(net.ConsoleHas("Mapping New TCP Connection over existing Connection!"));
  // Id 3 must now lead to the second machine, and the checks below show that the first connection
  // was closed on both levels.
  EXPECT_EQ(AddressKey(cog->mTCP.GetConnections().at(3)), Key("10.0.0.3"));
  EXPECT_EQ(net.sockets.OpenConnections().size(), 1u);
  EXPECT_EQ(net.Network().ConnectionCount(5552), 1u);
}

TEST_F(ConnectionTest, ASecondConnectionFromOneAddressClosesTheFirst) {
  Accept("10.0.0.2");
  cog->mTCP.BindPending(true, 2);
  Accept("10.0.0.2");
  // The second connection is still pending here, so the bound one was closed on arrival and not by
  // a bind.
  EXPECT_EQ(net.sockets.OpenConnections().size(), 1u);
  EXPECT_EQ(net.Network().ConnectionCount(5552), 1u);
}

TEST_F(ConnectionTest, ARejectedConnectionIsClosed) {
  Accept("10.0.0.2");
  // False turns the pending connection away, which has to close its socket as well as clear the
  // pending slot.
  cog->mTCP.BindPending(false, 2);
  EXPECT_FALSE(cog->mTCP.HasPending());
  EXPECT_TRUE(net.sockets.OpenConnections().empty());
}

TEST_F(ConnectionTest, ALostConnectionIsReportedOnceWithItsId) {
  Accept("10.0.0.2");
  cog->mTCP.BindPending(true, 3);
  std::vector<winsock::SOCKET> open = net.sockets.OpenConnections();
  ASSERT_EQ(open.size(), 1u);
  net.sockets.CloseFromPeer(open[0]);
  ASSERT_TRUE(net.UpdateUntil([&] { return !cog->lost.empty(); }));
  // Further updates give a repeated report the chance to appear; the list must still hold a single
  // 3.
  for (int i = 0; i < 5; ++i) net.Network().Update();
  EXPECT_EQ(cog->lost, std::vector<int32_t>{3});
  EXPECT_TRUE(cog->mTCP.GetConnections().empty());
  EXPECT_EQ(net.Network().ConnectionCount(5552), 0u);
  EXPECT_TRUE(net.ConsoleHas(" OK - TCP Lost "));
}

TEST_F(ConnectionTest, LosingOneConnectionLeavesThePendingOne) {
  Accept("10.0.0.2");
  cog->mTCP.BindPending(true, 4);
  Accept("10.0.0.5");
  std::vector<winsock::SOCKET> open = net.sockets.OpenConnections();
  ASSERT_EQ(open.size(), 2u);
  // Relies on open connections being listed oldest first: entry 0 is the one bound to id 4, and
  // entry 1 is still pending.
  net.sockets.CloseFromPeer(open[0]);
  ASSERT_TRUE(net.UpdateUntil([&] { return !cog->lost.empty(); }));
  EXPECT_EQ(cog->lost, std::vector<int32_t>{4});
  EXPECT_TRUE(cog->mTCP.HasPending());
}

}  // namespace
