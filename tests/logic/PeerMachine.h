#pragma once
// A test machine of a network match: a peer program (logic_peer,
// units_peer, bots_peer or input_peer) started in its own copy of the game
// folder on its own loopback address, with its console log and the file it
// writes at hand. Destroying it ends the program (SIGTERM, then a wait).

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "logic/LogicTestSupport.h"
#include "support/Spawn.h"

namespace logictest {

using Clock = std::chrono::steady_clock;

class Machine {
 public:
  // The program is given its role and the file to write, FILE in its
  // folder; extra holds more of its environment ("NAME=value").
  Machine(const char* program, const std::string& role, const std::string& address, const std::string& folder,
          const std::vector<std::string>& extra = {}, const std::string& file = "match.txt")
      : mLog(folder + "/console.log"), mMatch(folder + "/" + file) {
    // Its addresses, log and input script are its own, never the test's.
    std::vector<std::string> environment =
        test::EnvironmentWithout({"ZAXEL_NET", "ZAXEL_LOG", "ZAXEL_INPUT_SCRIPT"});
    environment.push_back("ZAXEL_NET_BIND=" + address);
    environment.push_back("ZAXEL_NET_BROADCAST=127.255.255.255");
    environment.push_back("ZAXEL_LOG=" + mLog);
    environment.insert(environment.end(), extra.begin(), extra.end());
    mStarted = test::SpawnIn(folder, program, {program, role, mMatch}, environment, mPid);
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
  const std::string& MatchFile() const { return mMatch; }
  bool HasLine(const std::string& line) const { return CountLines(line) > 0; }
  // Lines of the log that start so.
  size_t CountLines(const std::string& line) const {
    size_t count = 0;
    std::istringstream lines(Log());
    for (std::string current; std::getline(lines, current);) count += current.rfind(line, 0) == 0;
    return count;
  }
  bool WaitForLines(const std::string& line, size_t count, int seconds) const {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
      if (CountLines(line) >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return CountLines(line) >= count;
  }
  bool WaitForLine(const std::string& line, int seconds) const {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
      if (HasLine(line)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return HasLine(line);
  }
  // The rest of the line of the machine's file that starts with the word,
  // once written.
  bool WaitForReport(const std::string& word, int seconds, std::string* rest) const {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    do {
      std::istringstream lines(Match());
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
  std::string mMatch;
  pid_t mPid = 0;
  bool mStarted = false;
};

// The machines' copies of the game folder, made with this run's own ports
// (a connection of a run just before keeps its port a while after it
// closed), base + 10 * (the process id % 100), and removed at the end
// unless QV_KEEP is set. Each test program has a base of its own, a
// thousand apart (1000 to 6000), so that where the tests share one network
// (no namespace of their own) no two of them ever take one port.
class MachineFolders {
 public:
  MachineFolders(int base, std::initializer_list<std::string> names) {
    const int ports = base + static_cast<int>(getpid() % 100) * 10;
    for (const std::string& name : names) mFolders.push_back(MakeGameCopy(name, ports));
  }
  ~MachineFolders() {
    if (std::getenv("QV_KEEP")) return;
    std::error_code ignored;
    for (const std::string& folder : mFolders) std::filesystem::remove_all(folder, ignored);
  }
  MachineFolders(const MachineFolders&) = delete;
  MachineFolders& operator=(const MachineFolders&) = delete;
  const std::string& operator[](size_t index) const { return mFolders.at(index); }

 private:
  std::vector<std::string> mFolders;
};

}  // namespace logictest
