// What the Network Controller takes from other machines: named functions
// (50), update requests (75), object updates (85) and connection
// information (250), each only from the sender and in the role it belongs to,
// and on the server a client's calls and requests only within its budget.

#include "network/support/ControllerFixture.h"

namespace {

using test::Address;
using test::U32Bytes;

// Plays other machines to the network controller: a test takes a role with ServeWithPeers or
// ConnectAsClient, queues messages from chosen addresses, and calls Step to have them processed.
// What the controller ran is read from recorder->calls, and what it answered from the sent
// messages. NetMessagesTest supplies the list of allowed functions and the payload builders;
// ObjectUpdateTest adds a registered object, and CallBudgetTest adds floods of calls that are
// counted by peer. Peers of a server have ids that match the last number of their address here,
// and a client's server has id 1.
class NetMessagesTest : public test::ControllerTest {
 protected:
  // The directions matter to the tests: NetSelect is accepted by a server alone and
  // GotConnectionInfo by clients alone, so each can be sent the wrong way. RemovePlayer is left
  // out on purpose, as a real function that is not on the list.
  void AllowTestFunctions() {
    NetFunctionList& list = net.Network().GetNetFunctions();
    list.Allow("Input", "NetSelect", NetDirection::kToServer);
    list.Allow("Game", "NetTestText", NetDirection::kBoth);
    list.Allow("Game", "NetTestReset", NetDirection::kBoth);
    list.Allow("Game", "NetTestSender", NetDirection::kBoth);
    list.Allow("Game", "GotConnectionInfo", NetDirection::kToClients);
  }
  static std::string Ints(int32_t a, int32_t b) {
    return U32Bytes(static_cast<uint32_t>(a)) + U32Bytes(static_cast<uint32_t>(b));
  }
  // Builds a one-byte bool and a 20-byte text field. The text is cut to 19 characters, so the
  // field always ends in a zero: "hello" becomes five letters and fifteen zeros, 21 bytes with the
  // bool.
  static std::string TextBlock(bool flag, const std::string& text) {
    std::string field = text.substr(0, 19);
    field.resize(20, '\0');
    return std::string(1, flag ? '\1' : '\0') + field;
  }
};

// The calls are the exact list the recorder must hold after the message; an empty list means that
// it was refused or dropped.
struct CallCase {
  const char* label;
  std::string payload;
  const char* from;
  std::vector<std::string> calls;
};

TEST_F(NetMessagesTest, TheServerRunsOnlyAllowedWellFormedCallsFromPeers) {
  AllowTestFunctions();
  // Console commands cannot even be put on the list, so a mistaken Allow does not open them to
  // other machines.
  EXPECT_FALSE(net.Network().GetNetFunctions().Allow("Console", "quit", NetDirection::kBoth));
  ServeWithPeers({"10.0.0.2"});
  // The malformed entries each break one rule. The unended text fills its 20 bytes with no zero
  // and is read as 19 characters. The unended name gives its length, 15, explicitly, because a
  // plain literal would stop at the zero inside it, and this length leaves out the zero after
  // NetSelect.
  const CallCase cases[] = {
      {"allowed pair",
       FunctionPayload("Input", "NetSelect", 2, Ints(4, 9)),
       "10.0.0.2",
       {"NetSelect 4 9"}},
      {"bool and text",
       FunctionPayload("Game", "NetTestText", 2, TextBlock(true, "hello")),
       "10.0.0.2",
       {"NetTestText 1 hello"}},
      {"any byte as a bool",
       FunctionPayload("Game", "NetTestText", 2, "\x91" + TextBlock(true, "odd").substr(1)),
       "10.0.0.2",
       {"NetTestText 1 odd"}},
      {"unended text field",
       FunctionPayload("Game", "NetTestText", 2, "\x01" + std::string(20, 'z')),
       "10.0.0.2",
       {"NetTestText 1 " + std::string(19, 'z')}},
      {"wrong block", FunctionPayload("Game", "NetTestText", 1, Ints(1, 2)), "10.0.0.2", {}},
      {"not on the list", FunctionPayload("Game", "RemovePlayer", 1, U32Bytes(2)), "10.0.0.2", {}},
      {"console", FunctionPayload("Console", "quit", 1, std::string(20, '\0')), "10.0.0.2", {}},
      {"wrong way", FunctionPayload("Game", "GotConnectionInfo", 2, Ints(1, 1)), "10.0.0.2", {}},
      {"not a peer", FunctionPayload("Input", "NetSelect", 2, Ints(4, 9)), "10.0.0.9", {}},
      {"block too large",
       FunctionPayload("Input", "NetSelect", 2, std::string(300, 'x')),
       "10.0.0.2",
       {}},
      {"data cut short",
       FunctionPayload("Input", "NetSelect", 2, Ints(4, 9)).substr(0, 30),
       "10.0.0.2",
       {}},
      {"unended name", std::string("Input\0NetSelect", 15), "10.0.0.2", {}},
  };
  for (const CallCase& entry : cases) {
    // Cleared for each entry, so a call that slips through is charged to the case that sent it.
    recorder->calls.clear();
    ArriveGame(kNetFunctionCall, entry.payload, entry.from);
    Step(16);
    EXPECT_EQ(recorder->calls, entry.calls) << entry.label;
  }
  EXPECT_TRUE(net.ConsoleHas("Network call refused: Console quit"));
  EXPECT_TRUE(
      net.ConsoleHas("Network call dropped: parameter block does not match (1 values, 8 bytes)"));
}

// The senders a value check saw; it refuses what peer 3 sends.
std::vector<int32_t> gCheckedSenders;
// A plain function, since the check is passed by address. It cannot capture the test's objects, so
// it reaches the controller through the global instance and notes the senders in a global list,
// which the test must clear first. Returning false refuses the call.
bool RefuseFromThree(const Param&) {
  const int32_t sender = NetworkZaxel::Instance()->GetNetController()->GetCallSender();
  gCheckedSenders.push_back(sender);
  return sender != 3;
}

TEST_F(NetMessagesTest, AValueCheckRunsOnTheArrivingCallBeforeItsHandler) {
  AllowTestFunctions();
  gCheckedSenders.clear();
  // The same pair was allowed above without a check; this second call adds one.
  net.Network().GetNetFunctions().Allow("Game", "NetTestSender", NetDirection::kBoth, &RefuseFromThree);
  ServeWithPeers({"10.0.0.2", "10.0.0.3"});
  ArriveGame(kNetFunctionCall, FunctionPayload("Game", "NetTestSender", 0, ""), "10.0.0.3");
  ArriveGame(kNetFunctionCall, FunctionPayload("Game", "NetTestSender", 0, ""), "10.0.0.2");
  Step(16);
  // The check saw both calls in the order they arrived, while the handler ran for peer 2 alone.
  EXPECT_EQ(gCheckedSenders, (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"NetTestSender 2"});
  // A local call is the machine's own: no check.
  CoreEngine::Instance()->CallFunction("Game", "NetTestSender");
  // The size is still two, so the local call did not go through the check.
  EXPECT_EQ(gCheckedSenders.size(), 2u);
}

TEST_F(NetMessagesTest, AHandlerLearnsWhichPeerSentItsCall) {
  AllowTestFunctions();
  ServeWithPeers({"10.0.0.2", "10.0.0.3"});
  ArriveGame(kNetFunctionCall, FunctionPayload("Game", "NetTestSender", 0, ""), "10.0.0.3");
  ArriveGame(kNetFunctionCall, FunctionPayload("Game", "NetTestSender", 0, ""), "10.0.0.2");
  Step(16);
  // A local call comes from no peer.
  CoreEngine::Instance()->CallFunction("Game", "NetTestSender");
  // The last entry is the local call: its sender is 0, so the id of peer 2 did not linger after
  // the received messages.
  EXPECT_EQ(recorder->calls,
            (std::vector<std::string>{"NetTestSender 3", "NetTestSender 2", "NetTestSender 0"}));
}

TEST_F(NetMessagesTest, AClientRunsCallsFromItsServerOnly) {
  AllowTestFunctions();
  ConnectAsClient("10.0.0.2");
  // Connecting records calls of its own, such as NowConnected, which would spoil the exact
  // comparison below.
  recorder->calls.clear();
  // Comes from the right machine but is allowed towards a server only, so the client must refuse
  // it.
  ArriveGame(kNetFunctionCall, FunctionPayload("Input", "NetSelect", 2, Ints(1, 2)), "10.0.0.2");
  ArriveGame(kNetFunctionCall, FunctionPayload("Game", "NetTestText", 2, TextBlock(false, "hi")),
             "10.0.0.2");
  ArriveGame(kNetFunctionCall, FunctionPayload("Game", "NetTestText", 2, TextBlock(false, "x")),
             "10.0.0.7");
  Step(16);
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"NetTestText 0 hi"});
}

// The server's first messages reach a new client together with the
// connection information, before the server is its peer: they are taken
// once and in order, resends or not.
TEST_F(NetMessagesTest, CallsThatCameWithTheConnectionInformationAreTakenOnce) {
  AllowTestFunctions();
  controller->StartSearch(NetController::kDefaultSearchTimeout);
  ArriveAdvert("10.0.0.2", test::kGamePort, test::kPresencePort);
  Step(16);
  // Sequence 0 carries the own id 3 and the server's id 1; the call that follows has sequence 1.
  NetMessage info =
      test::MakeMessage(kNetConnectionInfo, true, 0, 1, -1, U32Bytes(3) + U32Bytes(1));
  NetMessage call =
      test::MakeMessage(kNetFunctionCall, true, 1, 1, -1,
                        FunctionPayload("Game", "NetTestText", 2, TextBlock(true, "once")));
  // The first pass delivers both messages before a single step, and the other two repeat them with
  // the same sequence numbers, as resends would.
  for (int pass = 0; pass < 3; ++pass) {
    Arrive(info, "10.0.0.2");
    Arrive(call, "10.0.0.2");
    Step(16);
  }
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"NowConnected", "GotConnectionInfo 3 1",
                                                       "NetTestText 1 once"}));
}

TEST_F(NetMessagesTest, AResetInsideACalledFunctionEndsTheWalk) {
  AllowTestFunctions();
  ServeWithPeers({"10.0.0.2"});
  ArriveGame(kNetFunctionCall, FunctionPayload("Game", "NetTestReset", 0, ""), "10.0.0.2");
  // Already waiting when the first call resets the network. It must be discarded, and a walk that
  // went on over the cleared messages would be reading freed entries.
  ArriveGame(kNetFunctionCall, FunctionPayload("Game", "NetTestText", 2, TextBlock(true, "late")),
             "10.0.0.2");
  Step(16);
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"NetTestReset"});
  EXPECT_FALSE(controller->GetUDP().HasReceived());
}

TEST_F(NetMessagesTest, NamedFunctionsTravelAsChannelNameAndBlock) {
  ConnectAsClient("10.0.0.2");
  // Two integers, which travel as a count of 2 and 8 bytes of data.
  Param block(4, 9);
  controller->SendFunction("Input", "NetSelect", block, true);
  std::vector<std::pair<NetMessage, SocketAddress>> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  const NetMessage& message = sent[0].first;
  EXPECT_EQ(message.mId, kNetFunctionCall);
  EXPECT_EQ(message.mReliable, 1);
  EXPECT_EQ(AddressKey(sent[0].second), AddressKey(Address("10.0.0.2", 0)));
  // The length is given because the payload contains zeros, at which a C string would end.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(message.mPayload.Data()), message.mSize),
            FunctionPayload("Input", "NetSelect", 2, Ints(4, 9)));

  // A channel name of 480 characters is too long for a message, so nothing is sent, not even a
  // shortened call.
  controller->SendFunction(std::string(480, 'c'), "NetSelect", block, true);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(NetMessagesTest, ConnectionInformationComesOnceFromTheConnectedServer) {
  controller->StartSearch(NetController::kDefaultSearchTimeout);
  ArriveAdvert("10.0.0.2", test::kGamePort, test::kPresencePort);
  Step(16);
  // Every message reuses sequence 0 and names server 1, so the tries differ only in the own id and
  // the sender.
  auto info = [&](uint32_t own, const char* from) {
    Arrive(test::MakeMessage(kNetConnectionInfo, true, 0, 1, -1, U32Bytes(own) + U32Bytes(1)),
           from);
    Step(16);
  };
  // This machine did not send the advert, so its information must not connect the client.
  info(5, "10.0.0.9");
  EXPECT_FALSE(controller->IsConnected());
  info(3, "10.0.0.2");
  // A second message from the right server changes nothing: the own id stays 3.
  info(4, "10.0.0.2");
  // Matched by the start of the text, so a call with the ids of the second message would be
  // counted too.
  EXPECT_EQ(std::count_if(
                recorder->calls.begin(), recorder->calls.end(),
                [](const std::string& call) { return call.rfind("GotConnectionInfo", 0) == 0; }),
            1);
  EXPECT_TRUE(Called("GotConnectionInfo 3 1"));
  EXPECT_EQ(controller->GetOwnID(), 3);
  EXPECT_EQ(controller->GetServerID(), 1);
  EXPECT_EQ(controller->GetUDP().GetPeers().count(1), 1u);
}

TEST_F(NetMessagesTest, AServerIgnoresConnectionInformation) {
  ServeWithPeers({"10.0.0.2"});
  Arrive(test::MakeMessage(kNetConnectionInfo, true, 0, 1, -1, U32Bytes(3) + U32Bytes(1)),
         "10.0.0.2");
  Step(16);
  // The server keeps id 1, although the message tried to make it 3.
  EXPECT_EQ(controller->GetOwnID(), 1);
  EXPECT_TRUE(recorder->calls.empty());
}

class ObjectUpdateTest : public NetMessagesTest {
 protected:
  void SetUp() override {
    NetMessagesTest::SetUp();
    unit = net.host.core->GetCogControl().CreateAndSetup("GameRecorder");
    // The owner is set before the update object, because updates are looked up by the id of the
    // owning cog.
    component.SetOwner(unit);
    component.SetNetUpdate(&object);
    object.state = 0xCAFE;
  }
  // Takes the pointer to the object back before the fixture's members are destroyed.
  void TearDown() override { component.SetNetUpdate(nullptr); }

  Cog* unit = nullptr;
  test::UpdatedObject object;
  NetUpdateComp component;
};

TEST_F(ObjectUpdateTest, ARequestFromAPeerIsAnsweredToEveryClient) {
  ServeWithPeers({"10.0.0.2", "10.0.0.3"});
  ArriveGame(kNetUpdateRequest, U32Bytes(unit->GetID()), "10.0.0.2");
  Step(16);
  std::vector<NetMessage> updates = SentWithId(kNetObjectUpdate);
  // One request, two updates: the answer goes to both clients and not just to the one that asked.
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(updates[0].mPayload.Data()), updates[0].mSize),
      U32Bytes(unit->GetID()) + U32Bytes(0xCAFE));

  // Three requests that get no answer: from a machine that is not a peer, for an id that does not
  // exist, and with no id in the payload.
  ArriveGame(kNetUpdateRequest, U32Bytes(unit->GetID()), "10.0.0.9");
  ArriveGame(kNetUpdateRequest, U32Bytes(unit->GetID() + 100), "10.0.0.2");
  ArriveGame(kNetUpdateRequest, "", "10.0.0.3");
  Step(16);
  EXPECT_TRUE(SentWithId(kNetObjectUpdate).empty());
}

// A client's calls and update requests on the server, each client with a
// budget of its own.
class CallBudgetTest : public ObjectUpdateTest {
 protected:
  void SetUp() override {
    ObjectUpdateTest::SetUp();
    AllowTestFunctions();
  }
  // NetTestSender takes no parameters and records the id of its sender, which lets TakeRun count
  // by peer.
  void Calls(const char* from, int count) {
    for (int i = 0; i < count; ++i)
      ArriveGame(kNetFunctionCall, FunctionPayload("Game", "NetTestSender", 0, ""), from);
  }
  void Requests(const char* from, int count) {
    for (int i = 0; i < count; ++i) ArriveGame(kNetUpdateRequest, U32Bytes(unit->GetID()), from);
  }
  // The calls from the peer that were run, since the last count.
  size_t TakeRun(int32_t peer) {
    const std::string call = "NetTestSender " + std::to_string(peer);
    auto& calls = recorder->calls;
    const size_t before = calls.size();
    // Removes the peer's entries and leaves those of others for a later count. With 40 calls of
    // peer 2 and 60 of peer 3, asking for peer 2 returns 100 - 60 = 40.
    calls.erase(std::remove(calls.begin(), calls.end(), call), calls.end());
    return before - calls.size();
  }
  // The rate lines of the address among the console's last lines.
  std::vector<std::string> RateLines(const std::string& address) {
    // Lines can still be queued at this point, so they are moved to the console before it is
    // searched.
    net.GetConsole().FlushQueued();
    std::vector<std::string> lines;
    for (const std::string& line : net.GetConsole().GetLines()) {
      if (line.rfind("Peer " + address + " sent too many calls: ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(CallBudgetTest, CallsAndRequestsShareABucketOfSixtyThatRefillsTwentyASecond) {
  ServeWithPeers({"10.0.0.2", "10.0.0.3"});
  Calls("10.0.0.2", 40);
  // The calls took 40 of the 60, so 20 requests pass, and each is answered to two clients: 40
  // updates.
  Requests("10.0.0.2", 40);
  Calls("10.0.0.3", 60);  // a budget of its own
  Step(16);
  EXPECT_EQ(TakeRun(2), 40u);
  EXPECT_EQ(SentWithId(kNetObjectUpdate).size(), 2u * 20u) << "20 requests answered to both clients";
  EXPECT_EQ(TakeRun(3), 60u);

  // Half a second at twenty a second gives 10, so half of the next 20 calls pass.
  Step(500);  // 10 more
  Calls("10.0.0.2", 20);
  Step(16);
  EXPECT_EQ(TakeRun(2), 10u);
  // Ten seconds would give 200, but the bucket stops at 60.
  Step(10000);  // full again, and no fuller
  Calls("10.0.0.2", 100);
  Step(16);
  EXPECT_EQ(TakeRun(2), 60u);
  // Going over the budget a few times costs calls, not the connection.
  EXPECT_EQ(controller->GetUDP().GetPeers().size(), 2u);
}

// A resend that fills a gap delivers at once what waited behind it: what
// was sent within the budget is all taken.
TEST_F(CallBudgetTest, WhatWaitedBehindAGapIsTakenWithinTheBudgetOfItsTime) {
  ServeWithPeers({"10.0.0.2"});
  const std::string call = FunctionPayload("Game", "NetTestSender", 0, "");
  // Sequence 0 is missing, so these 100 messages have to wait. They arrive over five seconds,
  // which earns 100 calls at twenty a second.
  for (int32_t seq = 1; seq <= 100; ++seq) {
    Arrive(test::MakeMessage(kNetFunctionCall, true, seq, 1, -1, call), "10.0.0.2");
    Step(50);  // twenty a second
  }
  // Fills the gap, and 101 messages come through in one step. A bucket capped at 60 would drop 41
  // of them, so the allowance must have kept growing while they waited.
  Arrive(test::MakeMessage(kNetFunctionCall, true, 0, 1, -1, call), "10.0.0.2");
  Step(16);
  EXPECT_EQ(TakeRun(2), 101u);
  EXPECT_TRUE(RateLines("10.0.0.2").empty());
  // Once nothing waits, the bucket is back to its capacity.
  nextSeq[AddressKey(Address("10.0.0.2", 0))] = 101;
  // The messages above were numbered by hand, so the fixture's own counter was moved to 101 first;
  // otherwise the next calls would look like resends.
  Step(10000);
  Calls("10.0.0.2", 100);
  Step(16);
  EXPECT_EQ(TakeRun(2), 60u);
}

TEST_F(CallBudgetTest, DropsAreReportedOnceASecondWithTheirCount) {
  ServeWithPeers({"10.0.0.2"});
  Calls("10.0.0.2", 100);
  // Only 625 ms have passed, so the one-second window is still open and nothing is reported yet.
  Step(625);  // 60 taken, 40 dropped
  EXPECT_EQ(TakeRun(2), 60u);
  EXPECT_TRUE(RateLines("10.0.0.2").empty());
  Calls("10.0.0.2", 52);
  // 625 ms at twenty a second earns 12.5, so 12 of the 52 calls pass. The window ends with 40 + 40
  // = 80 drops in a single line.
  Step(625);  // 12 taken, 40 dropped: the window ends
  EXPECT_EQ(TakeRun(2), 12u);
  EXPECT_EQ(RateLines("10.0.0.2"), std::vector<std::string>{"Peer 10.0.0.2 sent too many calls: 80 dropped"});
  // A steady flood: one line a second.
  for (int step = 0; step < 35; ++step) {
    Calls("10.0.0.2", 10);
    Step(100);
  }
  // The flood lasted 3.5 seconds, which closes three more windows after the first line.
  EXPECT_EQ(RateLines("10.0.0.2").size(), 4u);
  // Within the budget: the window the flood ended in is the last reported.
  for (int step = 0; step < 30; ++step) {
    // Ten calls a second is half of the refill rate, so nothing more is dropped. One line is still
    // due for the flood's last window, and the quiet windows after it add none.
    Calls("10.0.0.2", 1);
    Step(100);
  }
  EXPECT_EQ(RateLines("10.0.0.2").size(), 5u);
}

TEST_F(CallBudgetTest, AClientWithDropsInTenWindowsInARowIsRemovedAsALostOne) {
  ServeWithPeers({"10.0.0.2", "10.0.0.3"});
  // One round is a window: 1001 ms is just over a second. Peer 3 sends five calls each time and
  // serves as the well-behaved client.
  auto windows = [&](int count, int calls) {
    for (int i = 0; i < count; ++i) {
      Calls("10.0.0.2", calls);
      Calls("10.0.0.3", 5);
      Step(1001);
    }
  };
  windows(9, 100);
  windows(1, 0);  // a window without drops starts the count again
  // Eighteen windows with drops by now, but never more than nine in a row, so the peer must still
  // be there.
  windows(9, 100);
  EXPECT_FALSE(net.ConsoleHas("Peer 10.0.0.2 removed: too many calls"));
  EXPECT_FALSE(Called("RemovePlayer 2"));
  windows(1, 100);
  EXPECT_TRUE(net.ConsoleHas("Peer 10.0.0.2 removed: too many calls"));
  // Counted and not just found, so the removal must have been announced exactly once.
  EXPECT_EQ(std::count(recorder->calls.begin(), recorder->calls.end(), "RemovePlayer 2"), 1);
  EXPECT_EQ(controller->GetUDP().GetPeers().count(2), 0u);
  // The peer has to be gone from the network as well as from the controller's UDP component.
  EXPECT_EQ(net.Network().FindPeer(AddressKey(Address("10.0.0.2", 0))), nullptr);
  // The other client, within its budget all along, stays.
  EXPECT_EQ(controller->GetUDP().GetPeers().count(3), 1u);
  EXPECT_FALSE(net.ConsoleHas("Peer 10.0.0.3 removed: too many calls"));
  EXPECT_TRUE(RateLines("10.0.0.3").empty());
}

// A client limits nothing: a level's load comes as one call per unit.
TEST_F(CallBudgetTest, MessagesFromTheServerHaveNoLimit) {
  ConnectAsClient("10.0.0.2");
  recorder->calls.clear();
  Calls("10.0.0.2", 1000);
  Step(16);
  // Goes well past one window, so a rate line would have appeared by now if drops were being
  // counted.
  Step(2000);
  // The sender is peer 1, the server.
  EXPECT_EQ(TakeRun(1), 1000u);
  EXPECT_TRUE(RateLines("10.0.0.2").empty());
  EXPECT_TRUE(controller->IsConnected());
}

TEST_F(ObjectUpdateTest, AClientAppliesUpdatesFromItsServerOnly) {
  ConnectAsClient("10.0.0.2");
  ArriveGame(kNetObjectUpdate, U32Bytes(unit->GetID()) + U32Bytes(7), "10.0.0.2");
  Step(16);
  EXPECT_EQ(object.applied, 1);
  EXPECT_EQ(object.state, 7u);
  // Neither of these may reach the object: the first comes from a stranger, the second names an
  // unknown id, which is reported on the console.
  ArriveGame(kNetObjectUpdate, U32Bytes(unit->GetID()) + U32Bytes(8), "10.0.0.5");
  ArriveGame(kNetObjectUpdate, U32Bytes(unit->GetID() + 100) + U32Bytes(8), "10.0.0.2");
  Step(16);
  EXPECT_EQ(object.applied, 1);
  EXPECT_TRUE(net.ConsoleHas("Unknown Object requesting Net Update"));
}

TEST_F(ObjectUpdateTest, ASecondRegistrationForOneObjectKeepsTheFirst) {
  test::UpdatedObject other;
  NetUpdateComp second;
  second.SetOwner(unit);
  second.SetNetUpdate(&other);
  EXPECT_TRUE(net.ConsoleHas("Error - Multiple Net Updates for existing object!"));
  // The first number read is already the state; the id that goes in front of it in a sent update
  // is not part of this packet. 0xCAFE belongs to the fixture's object, so the later registration
  // did not replace it.
  NetBuffer packet = net.Network().GetNetUpdate(unit->GetID());
  uint32_t state = 0;
  packet.ReadU32(state);
  EXPECT_EQ(state, 0xCAFEu);
}

}  // namespace
