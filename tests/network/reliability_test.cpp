// Reliable delivery, duplicates, resends, simulated loss and ping, on the
// fake socket layer with the test's clock and loss draw.

#include <gtest/gtest.h>

#include <numeric>

#include "Network/NetController.h"
#include "network/support/NetTestSupport.h"

namespace {

using test::Address;
using test::Arriving;
using test::MakeMessage;
using test::U32Bytes;

constexpr int kPort = 5551;
constexpr uint32_t kPeerId = 2;

class ReliabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cog =
        net.MakeCog(test::UDPSocketXML(kPort, "Received", false), test::TCPSocketXML(5552, "", ""));
    cog->mUDP.AddPeer(kPeerId, peer);
  }

  // A reliable message numbered n from the peer, stamped at the given time.
  void Arrive(int32_t seq, uint32_t time, int32_t ack = -1) {
    // The sequence number doubles as the payload, so the numbers read back from the cog are the
    // sequence numbers delivered.
    NetMessage message = Arriving(MakeMessage(50, true, seq, time, ack, U32Bytes(seq)), peer);
    net.Network().AddRecvMessage(message, false);
  }

  // Runs one update, then returns everything the cog has received so far, not just what is new.
  // Tests that want a fresh list clear cog->received first.
  std::vector<uint32_t> Delivered() {
    net.Network().Update();
    return test::Numbers(cog->received);
  }

  // The number is payload only; the network assigns the sequence number itself, counting from 0
  // for a new peer.
  void SendReliable(uint32_t number) {
    NetBuffer payload;
    payload.AppendU32(number);
    cog->mUDP.SendTo(payload, kPeerId, true, 50);
  }

  // Empties the fake socket's list of sent datagrams, so a call whose result is ignored discards
  // earlier traffic before the part under test.
  std::vector<NetMessage> SentMessages() {
    std::vector<NetMessage> messages;
    for (const auto& datagram : net.sockets.TakeSent())
      messages.push_back(test::ParseWire(datagram.bytes));
    return messages;
  }

  // Dereferences without a null check, so the peer must still have its record; tests in which it
  // could have been dropped check FindPeer first.
  const PeerRecord& Record() { return *net.Network().FindPeer(AddressKey(peer)); }

  test::NetHost net;
  SocketAddress peer = Address("10.0.0.2", kPort);
  test::NetTestCog* cog = nullptr;
};

TEST_F(ReliabilityTest, FirstReliableMessageToANewPeerIsNumberedZero) {
  SendReliable(7);
  auto sent = net.sockets.TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(AddressKey(sent[0].to), AddressKey(peer));
  EXPECT_EQ(PortOf(sent[0].to), kPort);
  NetMessage wire = test::ParseWire(sent[0].bytes);
  EXPECT_EQ(wire.mSeq, 0);
  // An acknowledgement of -1 says that nothing reliable has arrived from the peer yet, since 0
  // would already confirm its first message.
  EXPECT_EQ(wire.mAck, -1);
  EXPECT_EQ(wire.mReliable, 1);
  EXPECT_EQ(wire.mSystem, 0);

  Arrive(0, 5);
  EXPECT_EQ(Delivered(), std::vector<uint32_t>{0});
}

// Arrivals are sequence numbers in the order they come in. The other two lists are everything
// delivered before the last arrival and after it, which shows that later numbers were held back
// until the gap closed.
struct OrderCase {
  std::vector<int32_t> arrivals;
  std::vector<uint32_t> beforeLast;
  std::vector<uint32_t> atEnd;
};

TEST_F(ReliabilityTest, ReliableMessagesAreDeliveredOnceAndInOrder) {
  // In the second case 0 is delivered at once, 3 and 2 wait, and 1 then releases them as 1, 2, 3.
  // The third and fourth repeat numbers, both already delivered and still waiting, and each must
  // come out once.
  const OrderCase cases[] = {
      {{0, 2, 1}, {0}, {0, 1, 2}},
      {{0, 3, 2, 1}, {0}, {0, 1, 2, 3}},
      {{0, 0, 1, 1, 0}, {0, 1}, {0, 1}},
      {{0, 2, 2, 1}, {0}, {0, 1, 2}},
  };
  for (const OrderCase& order : cases) {
    // Adding the peer anew gives it a fresh record that expects number 0 again; with the old
    // record, the next case's 0 would count as a duplicate.
    cog->mUDP.RemovePeer(kPeerId);
    cog->mUDP.AddPeer(kPeerId, peer);
    cog->received.clear();
    for (size_t i = 0; i < order.arrivals.size(); ++i) {
      if (i + 1 == order.arrivals.size()) {
        EXPECT_EQ(Delivered(), order.beforeLast);
      }
      Arrive(order.arrivals[i], 10u * static_cast<uint32_t>(order.arrivals[i]));
    }
    EXPECT_EQ(Delivered(), order.atEnd);
    EXPECT_TRUE(Record().outOfOrder.empty());
  }
}

// The resent message carries a later stamp than the ones it releases from
// the out-of-order list; delivery must still keep their numbers' order.
TEST_F(ReliabilityTest, AResentMessageIsNotOvertakenByTheOnesItReleases) {
  Arrive(0, 0);
  Arrive(2, 20);
  Arrive(3, 30);
  Arrive(1, 1500);
  // Stamped 25, between messages 2 and 3, this stranger's message tempts a plain sort by time to
  // break up the peer's run. Where it lands is left open; it only has to be delivered as well.
  NetMessage other =
      Arriving(MakeMessage(50, false, -1, 25, -1, U32Bytes(99)), Address("10.0.0.9", kPort));
  net.Network().AddRecvMessage(other, false);
  std::vector<uint32_t> delivered = Delivered();
  std::vector<uint32_t> fromPeer;
  for (uint32_t number : delivered) {
    if (number != 99) fromPeer.push_back(number);
  }
  EXPECT_EQ(fromPeer, (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(delivered.size(), 5u);
}

TEST_F(ReliabilityTest, UnreliableMessagesMustBeNewerThanAnythingSeenFromThePeer) {
  // Both messages carry stamp 5, so the second is not newer and is dropped. The stranger below
  // sends the same pair and gets both through, because no record of earlier stamps is kept for an
  // address that is not a peer.
  for (int i = 0; i < 2; ++i) {
    NetMessage message = Arriving(MakeMessage(50, false, -1, 5, -1, U32Bytes(i)), peer);
    net.Network().AddRecvMessage(message, false);
  }
  EXPECT_EQ(Delivered(), std::vector<uint32_t>{0});

  cog->received.clear();
  SocketAddress stranger = Address("10.0.0.8", kPort);
  for (int i = 0; i < 2; ++i) {
    NetMessage message = Arriving(MakeMessage(50, false, -1, 5, -1, U32Bytes(i)), stranger);
    net.Network().AddRecvMessage(message, false);
  }
  EXPECT_EQ(Delivered(), (std::vector<uint32_t>{0, 1}));
}

TEST_F(ReliabilityTest, ReliableMessageToAnAddressWithoutRecordIsRefused) {
  NetMessage message = MakeMessage(50, true, -1, 0);
  message.mAddress = Address("10.0.0.77", kPort);
  EXPECT_FALSE(net.Network().SendUDP(message));
  EXPECT_EQ(net.sockets.SentCount(), 0u);
  // The refused send must not create a record for the address as a side effect.
  EXPECT_EQ(net.Network().FindPeer(AddressKey(message.mAddress)), nullptr);

  NetMessage tooLarge;
  std::string payload(NetMessage::kMaxPayload + 1, 'x');
  tooLarge.mPayload.AppendBytes(payload.data(), static_cast<uint32_t>(payload.size()));
  tooLarge.mSize = static_cast<uint32_t>(payload.size());
  tooLarge.mAddress = peer;
  EXPECT_FALSE(net.Network().SendUDP(tooLarge));

  // The peer's address is known, but no UDP port 6123 has been claimed here, so there is nothing
  // to send from.
  NetMessage noPort = MakeMessage(50, false, -1, 0);
  noPort.mAddress = Address("10.0.0.2", 6123);
  EXPECT_FALSE(net.Network().SendUDP(noPort));
  EXPECT_EQ(net.sockets.SentCount(), 0u);
}

TEST_F(ReliabilityTest, OnlyMessagesOlderThanOneSecondAreResent) {
  SendReliable(0);
  // The clock starts at 0, so at the resend it reads 1200: message 0 is then 1200 ms old and
  // message 1 only 10 ms.
  test::AdvanceFakeTimeMs(1190);
  SendReliable(1);
  test::AdvanceFakeTimeMs(10);
  // Arrives after both sends, so the resent copy can carry 0 where the original carried -1. This
  // shows that a resend refreshes the acknowledgement as well as the stamp.
  Arrive(0, 3);
  SentMessages();

  net.Network().Resend(peer, 5);
  std::vector<NetMessage> resent = SentMessages();
  ASSERT_EQ(resent.size(), 1u);
  EXPECT_EQ(resent[0].mSeq, 0);
  EXPECT_EQ(resent[0].mTime, 1200u);
  EXPECT_EQ(resent[0].mAck, 0);  // what has arrived from the peer since
}

TEST_F(ReliabilityTest, AResendPassResendsAtMostItsMaximum) {
  for (uint32_t i = 0; i < 6; ++i) SendReliable(i);
  SentMessages();
  test::AdvanceFakeTimeMs(1500);
  net.Network().Resend(peer, 5);
  std::vector<NetMessage> first = SentMessages();
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first.front().mSeq, 0);
  EXPECT_EQ(first.back().mSeq, 4);

  Arrive(0, 10, 4);  // the peer has the first five now
  // Confirmed messages are removed from the unconfirmed list by the update. The acknowledgement of
  // 4 covers 0 to 4, which leaves message 5.
  net.Network().Update();
  EXPECT_EQ(Record().unconfirmed.size(), 1u);
  test::AdvanceFakeTimeMs(5000);
  net.Network().Resend(peer, 5);
  std::vector<NetMessage> second = SentMessages();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].mSeq, 5);
}

TEST_F(ReliabilityTest, MessagesTheLossSimulationDropsAreReportedSentAndResentLater) {
  net.Network().SetPacketLoss(1, NetworkZaxel::kDefaultLossRate);
  // The draws 0.1 and 0.2 fall below the loss rate and lose messages 0 and 2, while 0.3 and 0.9
  // let 1 and 3 through. SendUDP still returns true for the lost ones and keeps them as
  // unconfirmed, which is what lets a resend repair the loss.
  test::ScriptedDraws() = {0.1f, 0.3f, 0.2f, 0.9f};
  for (uint32_t i = 0; i < 4; ++i) {
    NetMessage message = MakeMessage(50, true, -1, 0, -1, U32Bytes(i));
    message.mAddress = peer;
    EXPECT_TRUE(net.Network().SendUDP(message));
  }
  std::vector<NetMessage> sent = SentMessages();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].mSeq, 1);
  EXPECT_EQ(sent[1].mSeq, 3);
  EXPECT_EQ(Record().unconfirmed.size(), 4u);

  // Seq 0 never arrived, so the peer acknowledges nothing: every one goes again.
  test::AdvanceFakeTimeMs(1500);
  net.Network().Resend(peer, 5);
  std::vector<int32_t> resent;
  for (const NetMessage& message : SentMessages()) resent.push_back(message.mSeq);
  EXPECT_EQ(resent, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(ReliabilityTest, AcknowledgementsAboveWhatWasSentAreIgnored) {
  SendReliable(0);
  SendReliable(1);
  // Only 0 and 1 have been sent, so an acknowledgement of 50 is impossible. Accepting it would
  // mark messages as confirmed that the peer never had.
  Arrive(0, 5, 50);
  EXPECT_EQ(Record().peerAck, -1);
  Arrive(1, 6, 0);
  EXPECT_EQ(Record().peerAck, 0);
  net.Network().Update();
  EXPECT_EQ(Record().unconfirmed.size(), 1u);
}

TEST_F(ReliabilityTest, TheOutOfOrderListHoldsOnlyTheWindowAhead) {
  // A new peer is expected to start at 0, so both numbers are ahead of their turn: one past the
  // window is discarded, one inside it is kept. The window value itself is not tested.
  Arrive(NetworkZaxel::kOutOfOrderWindow + 1, 1);
  EXPECT_TRUE(Record().outOfOrder.empty());
  Arrive(NetworkZaxel::kOutOfOrderWindow - 1, 2);
  EXPECT_EQ(Record().outOfOrder.size(), 1u);
}

TEST_F(ReliabilityTest, PingIsAnsweredAtOnceWithTheEchoedTimeAndOurAcknowledgement) {
  Arrive(0, 3);
  SentMessages();
  NetMessage ping = MakeMessage(kNetPing, false, -1, 77, -1);
  ping.mSystem = 1;
  NetMessage arriving = Arriving(ping, peer);
  net.Network().AddRecvMessage(arriving, false);
  // No update has run since the ping came in, so the answer must have been sent from within
  // AddRecvMessage.
  auto sent = net.sockets.TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(AddressKey(sent[0].to), AddressKey(peer));
  NetMessage answer = test::ParseWire(sent[0].bytes);
  EXPECT_EQ(answer.mId, kNetPingAnswer);
  EXPECT_EQ(answer.mSystem, 1);
  EXPECT_EQ(answer.mTime, 77u);
  EXPECT_EQ(answer.mAck, 0);
}

TEST_F(ReliabilityTest, PingAnswersSetTheAcknowledgementAndRoundTripOfPeersOnly) {
  for (uint32_t i = 0; i < 3; ++i) SendReliable(i);
  auto answer = [&](const SocketAddress& from, int32_t ack, uint32_t echoed) {
    NetMessage message = MakeMessage(kNetPingAnswer, false, -1, echoed, ack);
    message.mSystem = 1;
    NetMessage arriving = Arriving(message, from);
    net.Network().AddRecvMessage(arriving, false);
  };
  test::AdvanceFakeTimeMs(40);
  SendReliable(3);  // samples the clock: now is 40
  // The round trip is the current time less the echoed stamp, 40 - 15 = 25 ms. The acknowledgement
  // of 2 lets the next update trim messages 0 to 2 of the four sent.
  answer(peer, 2, 15);
  EXPECT_EQ(Record().peerAck, 2);
  EXPECT_EQ(net.Network().GetRoundTrip(AddressKey(peer)), 25u);
  net.Network().Update();
  EXPECT_EQ(Record().unconfirmed.size(), 1u);

  answer(peer, 0, 15);  // an older acknowledgement lowers it; trimmed entries stay trimmed
  EXPECT_EQ(Record().peerAck, 0);
  EXPECT_EQ(Record().unconfirmed.size(), 1u);

  size_t before = net.Network().RoundTripCount();
  // An answer from an address that is not a peer must not add a round trip entry, or strangers
  // could make that table grow.
  answer(Address("10.0.0.50", kPort), -1, 15);
  EXPECT_EQ(net.Network().RoundTripCount(), before);
}

// One message a second for 75 s to a peer that confirms all it has only
// every 25 s: within the limit, so the peer is kept and every message goes
// out, first in its number's order, waits in order and is confirmed.
TEST_F(ReliabilityTest, APeerThatAcknowledgesAfterTwentyFiveSecondsKeepsEveryMessageInOrder) {
  std::vector<int32_t> firstSent;
  for (int32_t second = 0; second < 75; ++second) {
    SendReliable(static_cast<uint32_t>(second));
    test::AdvanceFakeTimeMs(1000);
    if (second % 5 == 4) net.Network().Resend(peer, NetController::kResendsPerPass);
    if (second % 25 == 24) {
      ASSERT_NE(net.Network().FindPeer(AddressKey(peer)), nullptr) << "dropped at " << second;
      std::vector<int32_t> waiting;
      for (const NetMessage& message : Record().unconfirmed) waiting.push_back(message.mSeq);
      // At second 24 the messages 0 to 24 are waiting, at second 49 those from 25 to 49, each time
      // with the oldest having waited 25 s.
      std::vector<int32_t> expected(25);
      std::iota(expected.begin(), expected.end(), second - 24);
      EXPECT_EQ(waiting, expected);
      // The division numbers the peer's own messages 0, 1 and 2, so each arrives in turn, and each
      // confirms everything sent up to this second.
      Arrive(second / 25, 0, second);
    }
    net.Network().Update();
    for (const NetMessage& message : SentMessages()) {
      // Resent copies have numbers at or below the highest already seen and are skipped, so the
      // list records first sendings only.
      if (firstSent.empty() || message.mSeq > firstSent.back()) firstSent.push_back(message.mSeq);
    }
  }
  EXPECT_FALSE(net.ConsoleHas("Peer 10.0.0.2 stopped acknowledging"));
  ASSERT_NE(net.Network().FindPeer(AddressKey(peer)), nullptr);
  EXPECT_TRUE(Record().unconfirmed.empty());
  std::vector<int32_t> all(75);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(firstSent, all);
}

// Forty seconds between two updates is this machine's own stall (a level
// loading): the peer, neither pinged nor heard meanwhile, is not blamed.
TEST_F(ReliabilityTest, AStallOfThisMachineIsNotHeldAgainstThePeer) {
  SendReliable(0);
  net.Network().Update();
  test::AdvanceFakeTimeMs(40000);
  // Message 0 has now gone 40 s without confirmation, yet this update has to keep the peer,
  // because no update ran in between.
  net.Network().Update();
  ASSERT_NE(net.Network().FindPeer(AddressKey(peer)), nullptr);
  Arrive(0, 0, 0);  // its acknowledgement, which waited for this machine
  net.Network().Update();
  EXPECT_TRUE(Record().unconfirmed.empty());
  EXPECT_FALSE(net.ConsoleHas("Peer 10.0.0.2 stopped acknowledging"));
}

// A port holds a bounded number of messages between two updates. A
// reliable message that finds it full is not taken, so the peer's resend
// brings it; an unreliable one is gone.
TEST_F(ReliabilityTest, AFullPortLeavesAReliableMessageToItsResend) {
  const int32_t full = static_cast<int32_t>(NetworkZaxel::kMaxQueuedPerPort);
  for (int32_t seq = 0; seq < full; ++seq) Arrive(seq, static_cast<uint32_t>(seq));
  Arrive(full, static_cast<uint32_t>(full));
  NetMessage unreliable = Arriving(MakeMessage(50, false, -1, 999999, -1, U32Bytes(999999)), peer);
  net.Network().AddRecvMessage(unreliable, false);
  // The refused message must not advance the in-order number. That number is what this side
  // acknowledges, so the peer would otherwise take the message as received and not resend it.
  EXPECT_EQ(Record().lastInOrder, full - 1);
  EXPECT_EQ(Delivered().size(), static_cast<size_t>(full));

  cog->received.clear();
  // The update has emptied the port, so the same number is now accepted. Only this one is
  // delivered, which shows that the unreliable message was not kept for later.
  Arrive(full, 2000000);
  EXPECT_EQ(Delivered(), std::vector<uint32_t>{static_cast<uint32_t>(full)});
}

}  // namespace
