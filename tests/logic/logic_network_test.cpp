// A two-player match between two test machines (logic_peer) on 127.0.0.2
// (server) and 127.0.0.3 (client): the client joins, the slots agree,
// the client loads the level the server announces unit by unit, both hold
// the same units, and the server refuses the client's forged set-up calls.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

#include "logic/LogicTestSupport.h"

extern char** environ;

namespace logictest {
namespace {

using Clock = std::chrono::steady_clock;

class Machine {
 public:
  Machine(const std::string& role, const std::string& address, const std::string& folder)
      : mLog(folder + "/console.log"), mMatch(folder + "/match.txt") {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      if (std::string(*entry).rfind("ZAXEL_NET", 0) != 0 && std::string(*entry).rfind("ZAXEL_LOG", 0) != 0) {
        environment.push_back(*entry);
      }
    }
    environment.push_back("ZAXEL_NET_BIND=" + address);
    environment.push_back("ZAXEL_NET_BROADCAST=127.255.255.255");
    environment.push_back("ZAXEL_LOG=" + mLog);
    std::vector<std::string> arguments = {LOGIC_PEER_PATH, role, mMatch};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    mStarted = posix_spawn(&mPid, LOGIC_PEER_PATH, &actions, nullptr, argv.data(), envp.data()) == 0;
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
  std::string Match() const { return ReadText(mMatch); }
  bool HasLine(const std::string& line) const {
    std::istringstream lines(Log());
    for (std::string current; std::getline(lines, current);) {
      if (current.rfind(line, 0) == 0) return true;
    }
    return false;
  }
  bool WaitForLine(const std::string& line, int seconds) const {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
      if (HasLine(line)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return HasLine(line);
  }

 private:
  std::string mLog;
  std::string mMatch;
  pid_t mPid = 0;
  bool mStarted = false;
};

TEST(LogicNetwork, TwoMachinesPlayOneMatchAndTheServerRefusesForgedCalls) {
  // Ports of this run's own: a connection of a run just before keeps its
  // port a while after it closed.
  const int ports = 1000 + static_cast<int>(getpid() % 100) * 10;
  const std::string serverFolder = MakeGameCopy("net_server", ports);
  const std::string clientFolder = MakeGameCopy("net_client", ports);
  struct RemoveFolders {
    std::vector<std::string> folders;
    ~RemoveFolders() {
      std::error_code ignored;
      for (const std::string& folder : folders) std::filesystem::remove_all(folder, ignored);
    }
  } cleanup{{serverFolder, clientFolder}};
  Machine server("server", "127.0.0.2", serverFolder);
  ASSERT_TRUE(server.WaitForLine("Serving", 60));
  Machine client("client", "127.0.0.3", clientFolder);
  ASSERT_TRUE(client.Started());
  ASSERT_TRUE(client.WaitForLine("Player # 2 Client # 2", 60)) << client.Log() << "\n----\n" << server.Log();
  EXPECT_TRUE(server.WaitForLine("Starting Game Now!", 30));
  EXPECT_TRUE(client.WaitForLine("Level Loaded", 60));
  ASSERT_TRUE(server.WaitForLine("Match written", 60));
  ASSERT_TRUE(client.WaitForLine("Match written", 60));
  EXPECT_TRUE(server.WaitForLine("Refused RemovePlayer from player 2: player 1 is not itself", 30));
  EXPECT_TRUE(server.WaitForLine("Refused SetPlayerInfo from player 2: slot 1 is not its own", 30));
  const std::string match = server.Match();
  EXPECT_NE(match.find("slot 1 2 1 1 3 The Server"), std::string::npos) << match;
  EXPECT_NE(match.find(" Client # 2"), std::string::npos) << match;
  EXPECT_NE(match.find("unit "), std::string::npos) << match;
  EXPECT_EQ(client.Match(), match);
  EXPECT_FALSE(client.HasLine("Refused"));
  EXPECT_FALSE(server.HasLine("Player # 1 Forged"));
}

}  // namespace
}  // namespace logictest
