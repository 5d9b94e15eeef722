// Throughput of reliable delivery: two endpoints, on 127.0.0.2 (sender) and
// 127.0.0.3 (receiver, a child process), exchange N reliable messages of 64
// payload bytes through the network module, then N datagrams of the same
// size through a plain sendto/recvfrom loop over the same socket layer. Both
// keep at most a window of messages in flight. Prints the medians of the
// runs as its last line:
//   reliable_msgs_per_s=... raw_msgs_per_s=... reliable_over_raw=... lost=... out_of_order=...
//
//   net_bench [--messages N] [--runs R]

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Network/NamedMutexLock.h"
#include "Network/NetworkZaxel.h"
#include "Network/UDPSocketComp.h"
#include "platform/win32/Win32.h"
#include "support/StubModules.h"
#include "zaxel/Cog.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/XMLLoader.h"

namespace {

using Clock = std::chrono::steady_clock;

// The module's socket stays open through the raw rounds, so the raw loop has a port of its own and
// neither side picks up the other's datagrams.
constexpr int kReliablePort = 5751;
constexpr int kRawPort = 5752;
constexpr uint32_t kPayloadBytes = 64;
// The reliable sender stops at 128 messages in flight and drains to 64. The raw receiver reports
// every 64 datagrams, so its sender normally hears of half a window before the window is used up.
constexpr int32_t kWindow = 128;
constexpr uint32_t kSenderId = 1;
constexpr uint32_t kReceiverId = 2;
const char kSenderAddress[] = "127.0.0.2";
const char kReceiverAddress[] = "127.0.0.3";
constexpr auto kRoundLimit = std::chrono::seconds(120);
constexpr auto kRawQuietEnd = std::chrono::seconds(2);

struct Options {
  uint32_t messages = 100000;
  int runs = 3;
};

// The receiving end: counts each round's messages and checks their order.
class NetBenchCog : public CogOf<NetBenchCog, PlainCog> {
 public:
  static void Register(CogClass& type) {
    // "Received" must match the ReceiveCallback name in the XML that Endpoint feeds to mUDP.
    type.AddComponent<&NetBenchCog::mUDP>(UDPSocketComp::kCompID);
    type.AddFunction("Received", &NetBenchCog::Received);
  }
  // Walks the messages held by mUDP and counts the unbroken run of sequence numbers from 0. If 0,
  // 2, 1 arrive, 0 moves mExpected to 1, 2 counts as out of order, and 1 moves mExpected to 2. A
  // message too short for both numbers is skipped.
  void Received() {
    for (auto message = mUDP.Begin(); message != mUDP.End(); ++message) {
      uint32_t round = 0;
      uint32_t seq = 0;
      if (!message->mPayload.ReadU32(round) || !message->mPayload.ReadU32(seq)) continue;
      // The first message of another round restarts the counters. Rounds are numbered from 1, so
      // the initial 0 stands for no round yet.
      if (round != mRound) {
        mRound = round;
        mExpected = 0;
        mOutOfOrder = 0;
      }
      if (seq == mExpected) {
        ++mExpected;
      } else {
        ++mOutOfOrder;
      }
    }
  }

  UDPSocketComp mUDP;
  uint32_t mRound = 0;
  // The next number wanted, which is also how many came in order. A number that never arrives
  // holds it there for the rest of the round.
  uint32_t mExpected = 0;
  uint32_t mOutOfOrder = 0;
};
CogTypeRegistrar<NetBenchCog> sRegistrar("NetBenchCog");

struct Endpoint {
  Endpoint() : core(nullptr, &factories) {
    core.StartCore();
    cog = static_cast<NetBenchCog*>(core.GetCogControl().CreateCog("NetBenchCog"));
    XMLReader reader;
    // The settings go into mUDP before Setup(0) runs. Both processes use this same text and port,
    // and differ only in the address put in ZAXEL_NET_BIND.
    reader.OpenBuffer(
        "<?xml version=\"1.0\"?><Stream><comp name=\"mUDP\" CompID=\"70\" Version=\"0\">"
        "<int name=\"PortNumber\">" +
            std::to_string(kReliablePort) +
            "</int><bool name=\"SendAtStart\">false</bool><bool name=\"RecvAtStart\">true</bool>"
            "<bool name=\"ConnectedSocket\">true</bool><string "
            "name=\"ReceiveCallback\">Received</string>"
            "</comp></Stream>",
        "bench socket");
    reader.Read("mUDP", cog->mUDP);
    cog->Setup(0);
  }
  NetworkZaxel& Network() { return *NetworkZaxel::Instance(); }

  // Declared ahead of core because core's constructor is given its address, and members are built
  // in declaration order. Only the network module is real; the others are stubs.
  ModuleFactories factories = [] {
    ModuleFactories modules = test::StubModules();
    modules.network = &CreateNetworkZaxel;
    return modules;
  }();
  CoreEngine core;
  NetBenchCog* cog = nullptr;
};

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

// ---- the reliable rounds ----

struct RoundResult {
  double seconds = 0.0;
  uint32_t delivered = 0;
  uint32_t outOfOrder = 0;
};

// Sends one round and waits until the receiver has acknowledged all of it.
double SendReliableRound(Endpoint& sender, uint32_t round, uint32_t messages) {
  SocketAddress receiver = MakeSocketAddress(kReceiverAddress, kReliablePort);
  NetworkZaxel& network = sender.Network();
  // Messages sent but not yet acknowledged by the peer. The record is used without a null check,
  // so AddPeer must have registered this address first.
  auto inFlight = [&] {
    NamedMutexLock lock(kRecvMutexName);  // the receiving thread updates the record
    const PeerRecord* record = network.FindPeer(AddressKey(receiver));
    return record->lastSent - record->peerAck;
  };
  // Returns once at most limit messages are in flight, or when kRoundLimit has passed. The clock
  // starts anew at each call, so the limit bounds one wait and not the whole round.
  auto waitBelow = [&](int32_t limit) {
    auto start = Clock::now();
    while (inFlight() > limit && Clock::now() - start < kRoundLimit) {
      network.SendPing(receiver);
      network.Update();
      network.Resend(receiver, kWindow);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  };
  // The round and sequence numbers take 8 bytes, so 56 bytes of filler bring the payload to 64.
  uint8_t filler[kPayloadBytes - 8] = {};
  auto start = Clock::now();
  for (uint32_t seq = 0; seq < messages; ++seq) {
    NetBuffer payload;
    payload.AppendU32(round);
    payload.AppendU32(seq);
    payload.AppendBytes(filler, sizeof(filler));
    sender.cog->mUDP.SendTo(payload, kReceiverId, true, 50);
    // Draining to half the window lets another 64 messages go out before the next wait, instead of
    // waiting after each message.
    if (inFlight() >= kWindow) waitBelow(kWindow / 2);
  }
  // Still inside the timed span, so the rate covers the acknowledgement of the last message too.
  waitBelow(0);
  return Seconds(Clock::now() - start);
}

// The receiver's side of one round: delivers until the round is complete or
// the sender has gone quiet.
RoundResult ReceiveReliableRound(Endpoint& receiver, uint32_t round, uint32_t messages) {
  auto start = Clock::now();
  while (Clock::now() - start < kRoundLimit) {
    receiver.Network().Update();
    // The round must be checked as well: after round 1 mExpected still equals messages, and round
    // 2 would otherwise end before its first message came.
    if (receiver.cog->mRound == round && receiver.cog->mExpected == messages) break;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  RoundResult result;
  // If the round never began, the counter belongs to an earlier round and must not be reported as
  // this one's.
  result.delivered = receiver.cog->mRound == round ? receiver.cog->mExpected : 0;
  result.outOfOrder = receiver.cog->mOutOfOrder;
  return result;
}

// ---- the raw rounds: sendto/recvfrom, windowed by the receiver's count ----

winsock::SOCKET OpenRaw(const char* address) {
  winsock::SOCKET socket = winsock::socket(winsock::AF_INET, winsock::SOCK_DGRAM, 0);
  SocketAddress local = MakeSocketAddress(address, kRawPort);
  winsock::bind(socket, &local, sizeof(local));
  return socket;
}

// Waits for at most the given time; 0 only polls. A wait of 20000 becomes 0 s and 20000 us. A
// timeout and a failed select both give false.
bool WaitReadable(winsock::SOCKET socket, long microseconds) {
  winsock::FdSet readable;
  readable.Add(socket);
  winsock::TIMEVAL wait{microseconds / 1000000, microseconds % 1000000};
  return winsock::select(0, &readable, nullptr, nullptr, &wait) > 0;
}

// The receiver reports how many it has; the sender keeps a window ahead.
double SendRawRound(uint32_t messages) {
  winsock::SOCKET socket = OpenRaw(kSenderAddress);
  SocketAddress receiver = MakeSocketAddress(kReceiverAddress, kRawPort);
  // Room for the module's header plus the payload, so that a raw datagram is as long as a reliable
  // message with its header.
  uint8_t datagram[NetMessage::kHeaderSize + kPayloadBytes] = {};
  uint32_t acknowledged = 0;
  // Waits for the first report only, then drains what is already queued without blocking. Reports
  // are running totals, so the largest one counts and a late, smaller one changes nothing.
  auto readCount = [&](long waitMicroseconds) {
    while (WaitReadable(socket, waitMicroseconds)) {
      uint32_t count = 0;
      SocketAddress from;
      int length = sizeof(from);
      if (winsock::recvfrom(socket, &count, sizeof(count), 0, &from, &length) == sizeof(count)) {
        acknowledged = std::max(acknowledged, count);
      }
      waitMicroseconds = 0;
    }
  };
  auto start = Clock::now();
  uint32_t sent = 0;
  while (acknowledged < messages && Clock::now() - start < kRoundLimit) {
    while (sent < messages && sent - acknowledged < static_cast<uint32_t>(kWindow)) {
      std::memcpy(datagram + NetMessage::kHeaderSize, &sent, sizeof(sent));
      winsock::sendto(socket, datagram, sizeof(datagram), 0, &receiver, sizeof(receiver));
      ++sent;
    }
    uint32_t before = acknowledged;
    readCount(20000);
    // Lost datagrams are not sent again: the receiver counts what came.
    if (acknowledged == before && sent == messages) break;
    // Nothing was heard for 20 ms and there is more to send, so the outstanding window is written
    // off. With 128 sent and 0 acknowledged, this sets 128 and the next burst runs up to 256.
    if (acknowledged == before) acknowledged = sent;
  }
  double seconds = Seconds(Clock::now() - start);
  winsock::closesocket(socket);
  return seconds;
}

uint32_t ReceiveRawRound(uint32_t messages) {
  winsock::SOCKET socket = OpenRaw(kReceiverAddress);
  SocketAddress sender = MakeSocketAddress(kSenderAddress, kRawPort);
  uint8_t datagram[NetMessage::kMaxMessageSize];
  uint32_t received = 0;
  // Sends the running total, so a lost report is made good by the next one.
  auto report = [&] { winsock::sendto(socket, &received, sizeof(received), 0, &sender, sizeof(sender)); };
  auto start = Clock::now();
  auto heard = start;
  while (received < messages && Clock::now() - start < kRoundLimit) {
    if (!WaitReadable(socket, 10000)) {
      // The sender does not send lost datagrams again: once it has been
      // quiet this long its round is over, and waiting out the round's
      // limit would only hold up the next one.
      if (received > 0 && Clock::now() - heard > kRawQuietEnd) break;
      // Repeats the count in a pause, which covers a lost report and counts that lie between two
      // multiples of 64.
      report();
      continue;
    }
    heard = Clock::now();
    SocketAddress from;
    int length = sizeof(from);
    if (winsock::recvfrom(socket, datagram, sizeof(datagram), 0, &from, &length) > 0) ++received;
    if (received % (kWindow / 2) == 0) report();
  }
  // Tells the sender the final count, which need not be a multiple of 64.
  report();
  winsock::closesocket(socket);
  return received;
}

// ---- the two processes ----

void RunReceiver(const Options& options, int reportPipe) {
  // Set before the Endpoint starts its core. It runs after the fork, so the parent's environment
  // is untouched.
  setenv("ZAXEL_NET_BIND", kReceiverAddress, 1);
  Endpoint receiver;
  receiver.cog->mUDP.AddPeer(kSenderId, MakeSocketAddress(kSenderAddress, kReliablePort));
  for (int run = 0; run < options.runs; ++run) {
    RoundResult result = ReceiveReliableRound(receiver, static_cast<uint32_t>(run + 1), options.messages);
    uint32_t raw = ReceiveRawRound(options.messages);
    // The parent reads these three words in the same order after each run.
    uint32_t report[3] = {result.delivered, result.outOfOrder, raw};
    if (write(reportPipe, report, sizeof(report)) != sizeof(report)) std::exit(1);
  }
}

// With an even number of runs this takes the upper of the two middle values: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// An unknown option or a missing value gives false, and so does a message count that parses to 0.
// A run count below 1 is raised to 1.
bool ReadOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--messages" && i + 1 < argc) {
      options.messages = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (option == "--runs" && i + 1 < argc) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else {
      return false;
    }
  }
  return options.messages > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ReadOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: net_bench [--messages N] [--runs R]\n");
    return 2;
  }
  int reports[2];
  if (pipe(reports) != 0) return 1;
  // The receiver is forked before any socket exists in this process.
  pid_t child = fork();
  if (child == 0) {
    close(reports[0]);
    RunReceiver(options, reports[1]);
    // Leaves without running the exit handlers or flushing the stdio buffers copied from the
    // parent.
    _exit(0);
  }
  // With this end left open, the read below would never see the end of the pipe if the child died,
  // and would block.
  close(reports[1]);
  setenv("ZAXEL_NET_BIND", kSenderAddress, 1);
  std::vector<double> reliableRates;
  std::vector<double> rawRates;
  uint32_t lost = 0;
  uint32_t outOfOrder = 0;
  {
    Endpoint sender;
    sender.cog->mUDP.AddPeer(kReceiverId, MakeSocketAddress(kReceiverAddress, kReliablePort));
    win32::Sleep(200);  // the receiver's sockets come up
    for (int run = 0; run < options.runs; ++run) {
      double reliableSeconds = SendReliableRound(sender, static_cast<uint32_t>(run + 1), options.messages);
      // Lets the receiver leave its reliable loop and open its raw socket; neither timed span
      // includes it.
      win32::Sleep(50);
      double rawSeconds = SendRawRound(options.messages);
      uint32_t report[3] = {};
      // A short read means that the child has gone. The medians then cover the runs finished so
      // far.
      if (read(reports[0], report, sizeof(report)) != sizeof(report)) break;
      // Counts reliable messages only, against the in-order count: if number 10 of 100000 never
      // came, 99990 are lost.
      lost += options.messages - report[0];
      outOfOrder += report[1];
      // The receiver's count over the sender's time; the floor keeps the divisor above zero.
      reliableRates.push_back(report[0] / std::max(reliableSeconds, 1e-9));
      rawRates.push_back(report[2] / std::max(rawSeconds, 1e-9));
      std::printf("run %d: reliable %u in %.3f s, raw %u in %.3f s\n", run + 1, report[0], reliableSeconds,
                  report[2], rawSeconds);
    }
  }
  waitpid(child, nullptr, 0);
  double reliable = Median(reliableRates);
  double raw = Median(rawRates);
  std::printf(
      "reliable_msgs_per_s=%.0f raw_msgs_per_s=%.0f reliable_over_raw=%.3f lost=%u "
      "out_of_order=%u\n",
      reliable, raw, raw > 0.0 ? reliable / raw : 0.0, lost, outOfOrder);
  return 0;
}
