// A hostile client among real ones (input_peer): the server on 127.0.0.2,
// clients on 127.0.0.3 and 127.0.0.4, the hostile one on 127.0.0.5.
//
// Its records of its own slot may change only the name and the queen: the
// server refuses the forged colours, starts and state with one line each,
// the slot stays the hostile client's (the next client gets the next slot,
// the connection is never mapped over), and its base stands at its own start.
//
// Its flood of its own legal orders is cut to its call budget: the other
// client hears no more of it than the budget lets through, the server
// reports the rest as dropped, and the other client stays connected and its
// next order still reaches the other machines.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Network/NetController.h"
#include "logic/LogicTestSupport.h"
#include "logic/PeerMachine.h"

namespace logictest {
namespace {

// A test machine of these tests: input_peer in the play, its report in
// report.txt.
struct PlayMachine : Machine {
  PlayMachine(const std::string& play, const std::string& role, const std::string& address,
              const std::string& folder, bool hostile = false)
      : Machine(INPUT_PEER_PATH, role, address, folder,
                {"INPUT_PEER_PLAY=" + play, std::string("INPUT_PEER_HOSTILE=") + (hostile ? "1" : "0")},
                "report.txt") {}
};

Vector3 ReadPlace(const std::string& text) {
  Vector3 p;
  std::istringstream(text) >> p.x >> p.y >> p.z;
  return p;
}

float GroundDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(HostileClient, ItsSlotRecordsChangeOnlyItsQueenAndTheSlotStaysItsOwn) {
  const MachineFolders folders(4000, {"slots_server", "slots_client2", "slots_hostile", "slots_client4"});
  PlayMachine server("slots", "server", "127.0.0.2", folders[0]);
  ASSERT_TRUE(server.WaitForLine("Serving", 60)) << server.Log();
  PlayMachine client("slots", "client", "127.0.0.3", folders[1]);
  ASSERT_TRUE(server.WaitForLine("Player # 2 Client # 2", 120)) << server.Log();
  PlayMachine hostile("slots", "client", "127.0.0.5", folders[2], true);
  auto logs = [&] { return "hostile:\n" + hostile.Log() + "\n---- server:\n" + server.Log(); };
  // The slot taken at joining, then again with the queen stepped; then the
  // forged records, the one giving up the slot last.
  ASSERT_TRUE(server.WaitForLines("Player # 3 Client # 3", 2, 120)) << logs();
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline &&
         !server.HasLine("Refused SetPlayerInfo from player 3: colour 3, start 3") &&
         server.CountLines("Player # 3 Forged") < 4) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (const char* line : {
           "Refused SetPlayerInfo from player 3: colour 2, start 2, state 2",
           "Refused SetPlayerInfo from player 3: colour -5, start 999, state 2",
           "Refused SetPlayerInfo from player 3: colour 2147483647, start -2147483648, state 2",
           "Refused SetPlayerInfo from player 3: colour 3, start 3, state 0",
       }) {
    EXPECT_EQ(server.CountLines(line), 1u) << line << "\n" << logs();
  }
  EXPECT_FALSE(server.HasLine("Player # 3 Forged")) << logs();

  PlayMachine second("slots", "client", "127.0.0.4", folders[3]);
  ASSERT_TRUE(server.WaitForLine("Player # 4 Client # 4", 120)) << server.Log();
  EXPECT_FALSE(server.HasLine("Mapping New TCP Connection over existing Connection!")) << server.Log();

  std::string slots, queen, base, start;
  ASSERT_TRUE(server.WaitForReport("slots", 240, &slots)) << logs();
  ASSERT_TRUE(hostile.WaitForReport("queen", 10, &queen)) << logs();
  // The hostile client's slot on the server: human, its own colour and
  // start, the queen it stepped to.
  EXPECT_NE(slots.find(" 3 2 3 3 " + queen + ";"), std::string::npos) << slots << " queen " << queen;
  ASSERT_TRUE(hostile.WaitForReport("base", 120, &base)) << logs();
  ASSERT_TRUE(hostile.WaitForReport("start", 10, &start)) << logs();
  EXPECT_LT(GroundDistance(ReadPlace(base), ReadPlace(start)), 1.0f)
      << "base " << base << ", start " << start;
  EXPECT_FALSE(hostile.HasLine("Prompt: You were disconnected")) << hostile.Log();
}

// The "Peer <address> sent too many calls: N dropped" lines' sum of N.
uint64_t DroppedIn(const std::string& log, const std::string& address) {
  const std::regex line("Peer " + std::regex_replace(address, std::regex("\\."), "\\.") +
                        " sent too many calls: ([0-9]+) dropped");
  uint64_t sum = 0;
  std::istringstream lines(log);
  for (std::string current; std::getline(lines, current);) {
    std::smatch match;
    if (std::regex_search(current, match, line)) sum += std::stoull(match[1]);
  }
  return sum;
}

struct FloodReport {
  int32_t player = 0;
  int count = 0;
  double seconds = 0.0;
};

FloodReport ReadFlood(const std::string& text) {
  FloodReport flood;
  std::istringstream(text) >> flood.player >> flood.count >> flood.seconds;
  return flood;
}

TEST(HostileClient, ItsFloodOfOwnOrdersIsCutToItsBudgetAndTheOtherClientStays) {
  const MachineFolders folders(5000, {"flood_server", "flood_client", "flood_hostile"});
  PlayMachine server("flood", "server", "127.0.0.2", folders[0]);
  ASSERT_TRUE(server.WaitForLine("Serving", 60)) << server.Log();
  PlayMachine client("flood", "client", "127.0.0.3", folders[1]);
  ASSERT_TRUE(server.WaitForLine("Player # 2 Client # 2", 120)) << server.Log();
  PlayMachine hostile("flood", "client", "127.0.0.5", folders[2], true);
  auto logs = [&] {
    return "client:\n" + client.Log() + "\n---- hostile:\n" + hostile.Log() + "\n---- server:\n" +
           server.Log();
  };
  ASSERT_TRUE(hostile.WaitForLine("Flood sent", 300)) << logs();

  std::string onServer, onClient;
  ASSERT_TRUE(server.WaitForReport("flood", 120, &onServer)) << logs();
  ASSERT_TRUE(client.WaitForReport("flood", 120, &onClient)) << logs();
  const FloodReport handled = ReadFlood(onServer);
  const FloodReport relayed = ReadFlood(onClient);
  EXPECT_EQ(handled.player, 3);
  EXPECT_EQ(relayed.player, 3);
  // What the budget lets through while the flood is handled, a second
  // given for the frames at either end.
  const double bound =
      NetController::kCallCapacity + NetController::kCallRefillPerSecond * (handled.seconds + 1.0);
  EXPECT_LE(handled.count, bound) << onServer;
  EXPECT_LE(relayed.count, bound) << onClient << ", handled " << onServer;
  const uint64_t dropped = DroppedIn(server.Log(), "127.0.0.5");
  EXPECT_GE(static_cast<double>(dropped), 10000.0 - bound) << server.Log();
  std::printf(
      "Flood: %d handled in %.2f s (bound %.0f), %d relayed to the other client, %llu reported dropped\n",
      handled.count, handled.seconds, bound, relayed.count, static_cast<unsigned long long>(dropped));

  // The other client's next order reaches the server's other peers.
  ASSERT_TRUE(client.WaitForLine("Order sent", 30)) << logs();
  EXPECT_TRUE(hostile.WaitForLine("Probe NetDoAction Stop from player 2", 30)) << logs();
  EXPECT_TRUE(server.HasLine("Probe NetDoAction Stop from player 2")) << server.Log();
  // And it was never dropped.
  EXPECT_FALSE(client.HasLine("Prompt: You were disconnected")) << client.Log();
  EXPECT_FALSE(server.HasLine("Peer 127.0.0.3 stopped acknowledging")) << server.Log();
  EXPECT_FALSE(server.HasLine("Peer 127.0.0.3 sent too many calls")) << server.Log();
  EXPECT_FALSE(server.HasLine("Player Removed")) << server.Log();
}

}  // namespace
}  // namespace logictest
