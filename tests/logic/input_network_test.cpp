// The input controller between two test machines (input_peer) on 127.0.0.2
// (server) and 127.0.0.3 (client), the client played by an input script:
// a chat line typed in the lobby reaches the server's "Menu" once; after
// the level is loaded the client selects its queen and right-clicks the
// ground, which gives one "NetDoAction" on each machine (on the client only
// by the server's relay), and the queen goes there on both; then the
// server refuses the client's forged orders and its own units stay put.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "logic/LogicTestSupport.h"
#include "logic/units/SelectComp.h"

extern char** environ;

namespace logictest {
namespace {

using Clock = std::chrono::steady_clock;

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

class Machine {
 public:
  Machine(const std::string& role, const std::string& address, const std::string& folder)
      : mLog(folder + "/console.log"), mReport(folder + "/report.txt") {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text(*entry);
      if (text.rfind("ZAXEL_NET", 0) != 0 && text.rfind("ZAXEL_LOG", 0) != 0 &&
          text.rfind("ZAXEL_INPUT_SCRIPT", 0) != 0) {
        environment.push_back(text);
      }
    }
    environment.push_back("ZAXEL_NET_BIND=" + address);
    environment.push_back("ZAXEL_NET_BROADCAST=127.255.255.255");
    environment.push_back("ZAXEL_LOG=" + mLog);
    if (role == "client") {
      WriteText(folder + "/input.script", kScript);
      environment.push_back("ZAXEL_INPUT_SCRIPT=" + folder + "/input.script");
    }
    std::vector<std::string> arguments = {INPUT_PEER_PATH, role, mReport};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    mStarted = posix_spawn(&mPid, INPUT_PEER_PATH, &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Machine() {
    if (!mStarted) return;
    kill(mPid, SIGTERM);
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline && waitpid(mPid, nullptr, WNOHANG) != mPid) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
  }
  bool Started() const { return mStarted; }
  std::string Log() const { return ReadText(mLog); }
  bool WaitForLine(const std::string& line, int seconds) const {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    do {
      if (CountLines(line) > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < deadline);
    return false;
  }
  size_t CountLines(const std::string& line) const {
    std::istringstream lines(Log());
    size_t count = 0;
    for (std::string current; std::getline(lines, current);) count += current.rfind(line, 0) == 0;
    return count;
  }
  // The rest of the report's line that starts with the word, once written.
  bool WaitForReport(const std::string& word, int seconds, std::string* rest) const {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    do {
      std::istringstream lines(ReadText(mReport));
      for (std::string line; std::getline(lines, line);) {
        if (line.rfind(word + " ", 0) == 0 || line == word) {
          *rest = line.substr(std::min(line.size(), word.size() + 1));
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < deadline);
    return false;
  }

 private:
  std::string mLog;
  std::string mReport;
  pid_t mPid = 0;
  bool mStarted = false;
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
  const int ports = 2000 + static_cast<int>(getpid() % 100) * 10;
  const std::string serverFolder = MakeGameCopy("input_server", ports);
  const std::string clientFolder = MakeGameCopy("input_client", ports);
  struct RemoveFolders {
    std::vector<std::string> folders;
    ~RemoveFolders() {
      if (std::getenv("QV_KEEP")) return;
      std::error_code ignored;
      for (const std::string& folder : folders) std::filesystem::remove_all(folder, ignored);
    }
  } cleanup{{serverFolder, clientFolder}};
  Machine server("server", "127.0.0.2", serverFolder);
  ASSERT_TRUE(server.WaitForLine("Serving", 60)) << server.Log();
  Machine client("client", "127.0.0.3", clientFolder);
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
