// The input controller between two test machines (input_peer) on 127.0.0.2
// (server) and 127.0.0.3 (client), the client played by an input script:
// a chat line typed in the lobby reaches the server's "Menu" once; after
// the level is loaded the client selects its queen and right-clicks the
// ground, which gives one "NetDoAction" on each machine (on the client only
// by the server's relay), and the queen goes there on both; then the
// server refuses the client's forged orders and its own units stay put.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "logic/LogicTestSupport.h"
#include "logic/PeerMachine.h"
#include "logic/units/SelectComp.h"

namespace logictest {
namespace {

// In stages, each from a console line: the lobby, then the match.
constexpr const char* kScript = R"(1 wait Player # 2 Client # 2
# the client's window has the keyboard, whichever window came last
1 focus gained
# the chat line
5 key down Return
6 key up Return
10 key down H
11 key up H
12 key down E
13 key up E
14 key down L
15 key up L
16 key down L
17 key up L
18 key down O
19 key up O
30 key down Return
31 key up Return
40 wait Match ready
# the selection dropped beside the level, then the queen chosen by her
# picture at the top left
5 moveto 20 300
6 button down left
7 button up left
30 moveto 76 48
31 button down left
32 button up left
# the right click on the ground
90 moveto 700 450
99 button down right
100 button up right
)";

// The client's environment names its input script, written in its folder.
std::vector<std::string> ScriptFor(const std::string& role, const std::string& folder) {
  if (role != "client") return {};
  WriteText(folder + "/input.script", kScript);
  return {"ZAXEL_INPUT_SCRIPT=" + folder + "/input.script"};
}

// A test machine of this test: input_peer, its report in report.txt.
struct InputMachine : Machine {
  InputMachine(const std::string& role, const std::string& address, const std::string& folder)
      : Machine(INPUT_PEER_PATH, role, address, folder, ScriptFor(role, folder), "report.txt") {}
};

struct Unit {
  int32_t kind = 0;
  int32_t player = 0;
  Vector3 position;
};

std::map<uint32_t, Unit> ReadUnits(const std::string& text) {
  std::map<uint32_t, Unit> units;
  std::istringstream entries(text);
  for (std::string entry; std::getline(entries, entry, ';');) {
    std::istringstream words(entry);
    uint32_t id = 0;
    Unit unit;
    if (words >> id >> unit.kind >> unit.player >> unit.position.x >> unit.position.y >> unit.position.z) {
      units[id] = unit;
    }
  }
  return units;
}

const Unit* QueenOf(const std::map<uint32_t, Unit>& units, int32_t player) {
  for (const auto& [id, unit] : units) {
    if (unit.kind == SelectComp::kQueen && unit.player == player) return &unit;
  }
  return nullptr;
}

float GroundDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(InputNetwork, AClientsClicksOrderItsQueenOnBothMachinesAndItsForgeriesNothing) {
  const MachineFolders folders(6000, {"input_server", "input_client"});
  InputMachine server("server", "127.0.0.2", folders[0]);
  ASSERT_TRUE(server.WaitForLine("Serving", 60)) << server.Log();
  InputMachine client("client", "127.0.0.3", folders[1]);
  ASSERT_TRUE(client.Started());
  auto logs = [&] { return "client:\n" + client.Log() + "\n---- server:\n" + server.Log(); };

  std::string click, serverOrder, clientOrder, serverStill, clientStill, serverAfter;
  ASSERT_TRUE(client.WaitForReport("click", 180, &click)) << logs();
  EXPECT_EQ(click, "0") << "the client's own order reaches it only by the relay";
  ASSERT_TRUE(server.WaitForReport("order", 30, &serverOrder)) << logs();
  ASSERT_TRUE(client.WaitForReport("order", 30, &clientOrder)) << logs();
  EXPECT_EQ(serverOrder, clientOrder);
  ASSERT_TRUE(server.WaitForReport("still", 120, &serverStill)) << logs();
  ASSERT_TRUE(client.WaitForReport("still", 120, &clientStill)) << logs();
  ASSERT_TRUE(server.WaitForReport("after", 60, &serverAfter)) << logs();

  Vector3 point;
  std::istringstream(clientOrder) >> point.x >> point.y >> point.z;
  const auto serverUnits = ReadUnits(serverStill.substr(serverStill.find(' ') + 1));
  const auto clientUnits = ReadUnits(clientStill.substr(clientStill.find(' ') + 1));
  const Unit* onServer = QueenOf(serverUnits, 2);
  const Unit* onClient = QueenOf(clientUnits, 2);
  ASSERT_TRUE(onServer && onClient) << serverStill << "\n" << clientStill;
  EXPECT_LT(GroundDistance(onServer->position, point), 15.0f) << serverStill;
  EXPECT_LT(GroundDistance(onClient->position, point), 15.0f) << clientStill;
  EXPECT_LT(GroundDistance(onServer->position, onClient->position), 1.0f);

  // One order and one chat line, each counted once where it was sent to.
  EXPECT_EQ(server.CountLines("Probe NetText hello"), 1u) << logs();
  EXPECT_EQ(client.CountLines("Probe NetDoAction Move"), 1u) << logs();
  EXPECT_EQ(server.CountLines("Probe NetDoAction Move"), 2u) << "the order and the forged one";
  EXPECT_EQ(server.CountLines("Refused NetDoAction from player 2: player 1 is not its own"), 1u) << logs();
  EXPECT_EQ(client.CountLines("Refused"), 0u) << logs();

  // The server's units where they stood before the forged calls.
  const auto after = ReadUnits(serverAfter);
  for (const auto& [id, unit] : serverUnits) {
    if (unit.player != 1) continue;
    ASSERT_TRUE(after.count(id)) << "unit " << id;
    EXPECT_LT(GroundDistance(after.at(id).position, unit.position), 0.5f) << "unit " << id;
  }
}

}  // namespace
}  // namespace logictest
