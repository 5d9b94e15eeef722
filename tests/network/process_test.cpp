// Whole machines on the loopback test addresses: the test machine
// (net_peer) runs as a server on 127.0.0.2 and as clients on 127.0.0.3 and
// up, with discovery broadcast to 127.255.255.255. The tests read the
// machines' console logs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Spawn.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool HasLine(const std::string& text, const std::string& line) {
  std::istringstream lines(text);
  std::string current;
  while (std::getline(lines, current)) {
    if (current == line) return true;
  }
  return false;
}

// One test machine, a process of its own.
class Machine {
 public:
  Machine(const std::string& name, const std::string& address, const std::string& folder,
          std::vector<std::string> arguments)
      : mLog(std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             name + ".log") {
    std::remove(mLog.c_str());
    std::vector<std::string> environment = test::EnvironmentWithout({"ZAXEL_"});
    environment.push_back("ZAXEL_NET_BIND=" + address);
    environment.push_back("ZAXEL_NET_BROADCAST=127.255.255.255");
    environment.push_back("ZAXEL_LOG=" + std::string(getcwd(mCwd, sizeof(mCwd))) + "/" + mLog);
    arguments.insert(arguments.begin(), NET_PEER_PATH);
    mStarted = test::SpawnIn(folder, NET_PEER_PATH, arguments, environment, mPid);
  }
  ~Machine() {
    if (mStarted && !mEnded) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
  }

  bool Started() const { return mStarted; }
  std::string Log() const { return ReadFile(mLog); }
  bool WaitForLine(const std::string& line, int seconds) const {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
      if (HasLine(Log(), line)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return HasLine(Log(), line);
  }
  void Signal(int signal) { kill(mPid, signal); }
  // The process's resident memory in kB (0 once it is gone).
  long ResidentKB() const {
    std::ifstream status("/proc/" + std::to_string(mPid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
  }
  bool WaitForExit(int seconds) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
      if (waitpid(mPid, &mStatus, WNOHANG) == mPid) return mEnded = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // After WaitForExit: "exit N" or "signal N".
  std::string Ending() const {
    if (WIFEXITED(mStatus)) return "exit " + std::to_string(WEXITSTATUS(mStatus));
    if (WIFSIGNALED(mStatus)) return "signal " + std::to_string(WTERMSIG(mStatus));
    return "unknown";
  }

 private:
  std::string mLog;
  char mCwd[4096] = {};
  pid_t mPid = 0;
  bool mStarted = false;
  bool mEnded = false;
  int mStatus = 0;
};

// Runs of these tests from other checkouts on this machine use the same
// addresses: each run takes ports of its own, above those of the match
// tests' machines (which end below 12600).
int RunPortBase() {
  static const int base = 13000 + static_cast<int>(getpid() % 40) * 150;
  return base;
}

// The game's network data with other port numbers, so that tests running
// side by side do not hear each other.
std::string DataWithPorts(const std::string& folder, int testOffset) {
  const int offset = RunPortBase() + testOffset;
  std::string data = folder + "/Data";
  std::filesystem::create_directories(data);
  for (const char* file : {"NetController.xml", "NetAd.xml"}) {
    std::string text = ReadFile(std::string(QV_GAME_DIR) + "/Data/" + file);
    for (int port : {5551, 5552, 5553}) {
      text = std::regex_replace(text, std::regex(">" + std::to_string(port) + "<"),
                                ">" + std::to_string(port + offset) + "<");
    }
    std::ofstream(data + "/" + file) << text;
  }
  return std::filesystem::absolute(folder).string();
}

std::string RefusalCount(const std::string& log) {
  std::smatch match;
  std::string last = "none";
  std::string rest = log;
  std::regex pattern("Refused non-loopback sends: ([0-9]+)");
  while (std::regex_search(rest, match, pattern)) {
    last = match[1];
    rest = match.suffix();
  }
  return last;
}

TEST(NetworkProcessTest, TwoMachinesFindEachOtherConnectAndNoticeALostClient) {
  std::string folder = DataWithPorts("two_machines", 0);
  Machine server("server", "127.0.0.2", folder, {"server", "--messages", "3"});
  ASSERT_TRUE(server.WaitForLine("Serving", 20));
  Machine client("client", "127.0.0.3", folder, {"client", "--messages", "3"});
  ASSERT_TRUE(client.Started());
  EXPECT_TRUE(client.WaitForLine("GotConnectionInfo 2 1", 40));
  EXPECT_TRUE(server.WaitForLine("Hello: hello from 2", 20));
  EXPECT_TRUE(server.WaitForLine("All 3 from 2 in order", 30));
  EXPECT_TRUE(client.WaitForLine("All 3 from 1 in order", 30));
  EXPECT_EQ(RefusalCount(client.Log()), "0");

  client.Signal(SIGKILL);
  EXPECT_TRUE(server.WaitForLine(" OK - TCP Lost ", 20));
  EXPECT_TRUE(server.WaitForLine("RemovePlayer 2", 5));
  server.Signal(SIGTERM);
  EXPECT_TRUE(server.WaitForExit(20));
  EXPECT_EQ(RefusalCount(server.Log()), "0");
}

TEST(NetworkProcessTest, EightClientsUnderLossGetEveryMessageOnceAndInOrder) {
  constexpr int kClients = 8;
  std::string folder = DataWithPorts("eight_clients", 110);
  Machine server("server", "127.0.0.2", folder, {"server", "--messages", "12", "--loss"});
  ASSERT_TRUE(server.WaitForLine("Serving", 20));
  std::vector<std::unique_ptr<Machine>> clients;
  for (int i = 0; i < kClients; ++i) {
    std::string address = "127.0.0." + std::to_string(3 + i);
    clients.push_back(std::make_unique<Machine>(
        "client" + std::to_string(i), address, folder,
        std::vector<std::string>{"client", "--messages", "12", "--loss"}));
  }
  for (auto& client : clients) EXPECT_TRUE(client->WaitForLine("All 12 from 1 in order", 150));
  std::set<int> completed;
  for (int id = 2; id < 2 + kClients; ++id) {
    if (server.WaitForLine("All 12 from " + std::to_string(id) + " in order", 60))
      completed.insert(id);
  }
  EXPECT_EQ(completed.size(), static_cast<size_t>(kClients));
  EXPECT_EQ(server.Log().find("OUT OF ORDER"), std::string::npos);
  for (auto& client : clients) {
    EXPECT_EQ(client->Log().find("OUT OF ORDER"), std::string::npos);
    EXPECT_EQ(RefusalCount(client->Log()), "0");
  }
}

// A client that stops (SIGSTOP) while the server keeps sending it reliable
// messages: the server gives it up as lost and frees what it kept for it;
// the client, let go on, finds its connection closed.
TEST(NetworkProcessTest, AStoppedClientIsDroppedAndFindsItselfDisconnectedWhenItGoesOn) {
  std::string folder = DataWithPorts("stopped_client", 120);
  Machine server("server", "127.0.0.2", folder, {"server", "--keep-sending", "1"});
  ASSERT_TRUE(server.WaitForLine("Serving", 20));
  Machine client("client", "127.0.0.3", folder, {"client"});
  ASSERT_TRUE(client.WaitForLine("GotConnectionInfo 2 1", 40));
  // The client keeps up: one a frame leaves its socket room for a stall of
  // a second or so (one lost would leave it behind for good, a new one a
  // frame against five resent every 5 s).
  ASSERT_TRUE(client.WaitForLine("Ticks 1000", 30));
  long before = server.ResidentKB();

  // Stopped, it confirms nothing: the server gives it up when the oldest
  // message has waited 30 s or 4,096 are waiting, whichever comes first.
  client.Signal(SIGSTOP);
  auto stopped = Clock::now();
  long peak = before;
  while (!HasLine(server.Log(), "Peer 127.0.0.3 stopped acknowledging") &&
         Clock::now() - stopped < std::chrono::seconds(40)) {
    peak = std::max(peak, server.ResidentKB());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(HasLine(server.Log(), "Peer 127.0.0.3 stopped acknowledging"));
  EXPECT_TRUE(server.WaitForLine("RemovePlayer 2", 5));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long after = server.ResidentKB();
  EXPECT_GT(peak, before + 512) << "the server kept nothing for the stopped client";
#ifndef __SANITIZE_ADDRESS__
  // AddressSanitizer's allocator holds freed blocks in its quarantine, so
  // what the server released shows in its resident memory only with the
  // ordinary allocator.
  EXPECT_LE(after, before + before / 10) << "before " << before << " kB, peak " << peak << " kB";
#else
  (void)after;
#endif

  client.Signal(SIGCONT);
  EXPECT_TRUE(client.WaitForLine("NetDisconnect 1", 20));
  client.Signal(SIGTERM);
  EXPECT_TRUE(client.WaitForExit(20));
  server.Signal(SIGTERM);
  EXPECT_TRUE(server.WaitForExit(20));
}

// A failed assertion with the socket threads running (the server listens
// and hears the discovery port) ends the machine with exit code 1 once the
// threads have stopped, not with a signal.
TEST(NetworkProcessTest, AFailedAssertionWhileServingExitsWithCodeOne) {
  std::string folder = DataWithPorts("fatal_server", 130);
  Machine server("server", "127.0.0.2", folder, {"server", "--fail-after", "40"});
  ASSERT_TRUE(server.WaitForLine("Serving", 20));
  auto serving = Clock::now();
  ASSERT_TRUE(server.WaitForExit(10));
  double seconds = std::chrono::duration<double>(Clock::now() - serving).count();
  EXPECT_EQ(server.Ending(), "exit 1");
  EXPECT_LT(seconds, 5.0);
  EXPECT_NE(server.Log().find("Assertion: frame != failAfter"), std::string::npos);
}

// The check behind every "0" above: in test mode a send outside 127.0.0.0/8
// is refused and counted (to 10.0.0.1, to 255.255.255.255 with no broadcast
// address given here, and a connect to 192.168.77.1).
TEST(NetworkProcessTest, TestModeRefusesEverySendOutsideTheLoopbackRange) {
  std::string output =
      std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".out";
  std::string command = "env -u ZAXEL_NET_BROADCAST ZAXEL_NET_BIND=127.0.0.2 " +
                        std::string(NET_PEER_PATH) + " refusal > " + output;
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(HasLine(ReadFile(output), "Refused non-loopback sends: 3"));
}

}  // namespace
