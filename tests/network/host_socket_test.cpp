// Socket threads: the receive loop's checks on datagrams, the send queue,
// stopping threads and the lifetime of what a thread uses.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "Network/HostSocket.h"
#include "network/support/NetTestSupport.h"
#include "platform/win32/Win32.h"

namespace {

using test::Address;
using test::MakeMessage;

// Records what sockets hand over.
class RecordingSink : public SocketSink {
 public:
  void AddRecvMessage(NetMessage& message, bool) override {
    std::lock_guard<std::mutex> guard(lock);
    messages.push_back(message);
  }
  void AddLostConnection(const SocketAddress& address) override {
    std::lock_guard<std::mutex> guard(lock);
    lost.push_back(address);
  }
  void AddPendingAccept(winsock::SOCKET socket, const SocketAddress& address) override {
    std::lock_guard<std::mutex> guard(lock);
    accepted.emplace_back(socket, address);
  }
  size_t MessageCount() {
    std::lock_guard<std::mutex> guard(lock);
    return messages.size();
  }

  std::mutex lock;
  std::vector<NetMessage> messages;
  std::vector<SocketAddress> lost;
  std::vector<std::pair<winsock::SOCKET, SocketAddress>> accepted;
};

template <class Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return condition();
}

class HostSocketTest : public ::testing::Test {
 protected:
  void SetUp() override { winsock::WSAStartup(winsock::MAKEWORD(2, 0), &data); }
  void TearDown() override { winsock::WSACleanup(); }

  winsock::WSADATA data;
};

// A header announcing a payload size, followed by some payload bytes.
std::string Datagram(uint32_t announced, size_t payloadBytes, uint32_t number) {
  std::string bytes = test::WireBytes(MakeMessage(50, false, -1, number));
  bytes.replace(10, 4, test::U32Bytes(announced));
  return bytes + std::string(payloadBytes, 'p');
}

TEST_F(HostSocketTest, MalformedDatagramsAreDroppedAndTheLoopGoesOn) {
  test::FakeSocketLayer fake;
  RecordingSink sink;
  HostSocket socket(false, &sink);
  ASSERT_TRUE(socket.Bind(Address("0.0.0.0", 6010)));
  ASSERT_TRUE(socket.StartUDPReceive());
  SocketAddress from = Address("10.0.0.2", 40000);
  struct Case {
    std::string bytes;
    bool delivered;
    uint32_t payload;
  };
  const Case cases[] = {
      {std::string(), false, 0},         {std::string(10, 'x'), false, 0},
      {Datagram(491, 0, 1), false, 0},   {Datagram(10, 4, 2), false, 0},
      {std::string(600, 'x'), false, 0}, {Datagram(490, 490, 3), true, 490},
      {Datagram(4, 10, 4), true, 4},  // trailing bytes are read with it
      {Datagram(0, 0, 5), true, 0},
  };
  size_t expected = 0;
  for (const Case& entry : cases) {
    fake.Inject(socket.GetSocket(), entry.bytes, from);
    if (entry.delivered) ++expected;
  }
  ASSERT_TRUE(WaitFor([&] { return sink.MessageCount() == expected; }));
  EXPECT_TRUE(socket.IsRunning());
  std::vector<uint32_t> sizes;
  for (const NetMessage& message : sink.messages) sizes.push_back(message.mSize);
  EXPECT_EQ(sizes, (std::vector<uint32_t>{490, 4, 0}));
  const NetMessage& last = sink.messages.back();
  EXPECT_EQ(AddressKey(last.mSource), AddressKey(from));
  EXPECT_EQ(PortOf(last.mSource), 6010);  // the local port, for filing
  EXPECT_EQ(winsock::ntohs(last.mSenderPort), 40000);
}

TEST_F(HostSocketTest, PingsGoOutAheadOfWhatIsQueued) {
  test::FakeSocketLayer fake;
  RecordingSink sink;
  HostSocket socket(false, &sink);
  socket.SetAddress(Address("0.0.0.0", 6011));
  for (int32_t id : {1, 2}) {
    NetMessage message = MakeMessage(id, false, -1, 0);
    message.mAddress = Address("10.0.0.2", 6011);
    socket.Enqueue(message);
  }
  NetMessage ping = MakeMessage(kNetPing, false, -1, 0);
  ping.mAddress = Address("10.0.0.2", 6011);
  socket.EnqueueFront(ping);
  socket.SendPending();
  std::vector<int32_t> ids;
  for (const auto& datagram : fake.TakeSent()) ids.push_back(test::ParseWire(datagram.bytes).mId);
  EXPECT_EQ(ids, (std::vector<int32_t>{kNetPing, 1, 2}));
  EXPECT_EQ(socket.QueuedCount(), 0u);
}

TEST_F(HostSocketTest, AClosedConnectionIsReportedOnceAndEndsItsThread) {
  test::FakeSocketLayer fake;
  RecordingSink sink;
  HostSocket connection(true, &sink);
  ASSERT_TRUE(connection.Connect(Address("10.0.0.2", 5552)));
  ASSERT_TRUE(connection.StartTCPReceive());
  fake.Inject(connection.GetSocket(), "stray bytes", Address("10.0.0.2", 5552));
  fake.CloseFromPeer(connection.GetSocket());
  ASSERT_TRUE(WaitFor([&] { return connection.GetState() == 0; }));
  EXPECT_EQ(sink.lost.size(), 1u);
  EXPECT_TRUE(sink.messages.empty());  // TCP bytes are discarded, never filed
}

TEST_F(HostSocketTest, StoppingAReceivingThreadInSelectReturnsWithinASecond) {
  RecordingSink sink;
  HostSocket socket(false, &sink);
  ASSERT_TRUE(socket.Bind(Address("127.0.0.1", 0)));
  ASSERT_TRUE(socket.StartUDPReceive());
  ASSERT_TRUE(WaitFor([&] { return socket.GetState() == 2; }));
  auto start = std::chrono::steady_clock::now();
  socket.Stop();
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(socket.GetState(), 0);
  EXPECT_LT(waited, std::chrono::milliseconds(1500));
}

void PrintStates(void* user) {
  HostSocket** both = static_cast<HostSocket**>(user);
  std::fprintf(stderr, "states at exit %d %d\n", both[0]->GetState(), both[1]->GetState());
}

void ReceiveOnTwoSocketsAndExit() {
  RecordingSink sink;
  HostSocket first(false, &sink);
  HostSocket second(false, &sink);
  HostSocket* sockets[2] = {&first, &second};
  // Registered before the threads start, so it runs after their hooks.
  win32::AddExitHooks(sockets, nullptr, &PrintStates);
  for (HostSocket* socket : sockets) {
    if (!socket->Bind(Address("127.0.0.1", 0)) || !socket->StartUDPReceive()) std::abort();
  }
  WaitFor([&] { return first.GetState() == 2 && second.GetState() == 2; });
  auto start = std::chrono::steady_clock::now();
  win32::RunExitHooks();
  if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(1500)) {
    std::fprintf(stderr, "the threads were waited for one by one\n");
  }
  win32::ExitProcess(3);
}

// A process that ends with threads running (a failed assertion never reaches
// the sockets' destructors) stops and joins them first: all are asked before
// any is waited for, so that the waits in select overlap.
TEST_F(HostSocketTest, ExitingTheProcessStopsEveryRunningSocketThreadFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ReceiveOnTwoSocketsAndExit(), ::testing::ExitedWithCode(3), "^states at exit 0 0\n$");
}

// A thread that Stop gives up on keeps its socket, buffer and queue: they
// go only when it ends, long after the socket object (under ASan, a use of
// freed memory would fail here).
TEST_F(HostSocketTest, AThreadThatWasLetGoStillOwnsWhatItUses) {
  test::FakeSocketLayer fake;
  RecordingSink sink;
  auto socket = std::make_unique<HostSocket>(false, &sink);
  ASSERT_TRUE(socket->Bind(Address("0.0.0.0", 6012)));
  winsock::SOCKET handle = socket->GetSocket();
  fake.SetReadsBlocked(true);
  fake.Inject(handle, Datagram(4, 4, 1), Address("10.0.0.2", 6012));
  ASSERT_TRUE(socket->StartUDPReceive());
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // now waiting inside the read
  socket->SetStopTimeout(0.05f);
  socket.reset();
  EXPECT_TRUE(fake.IsOpen(handle));
  fake.SetReadsBlocked(false);
  EXPECT_TRUE(WaitFor([&] { return !fake.IsOpen(handle); }));
  EXPECT_EQ(sink.MessageCount(), 0u);  // a stopped thread hands nothing over
}

}  // namespace
