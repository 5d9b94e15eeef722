// Bots in a network game of three test machines (bots_peer): the server on
// 127.0.0.2 with three bots, clients on 127.0.0.3 and 127.0.0.4. Once the
// match is over and every message is confirmed, each client has heard
// every order the server's bots gave, and the three machines hold the same
// units, kinds and owners. The one-minute match at speed four runs in every
// test run; three minutes at speed one are labelled long.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "logic/LogicTestSupport.h"
#include "logic/PeerMachine.h"

namespace logictest {
namespace {

struct Counts {
  std::map<std::string, uint32_t> orders;
  std::vector<std::string> units;  // "id kind player"
};

Counts ReadCounts(const std::string& text) {
  Counts counts;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "orders") {
      std::string name;
      uint32_t count = 0;
      words >> name >> count;
      counts.orders[name] = count;
    } else if (word == "unit") {
      counts.units.push_back(line.substr(5));
    }
  }
  return counts;
}

void PlayAcrossThreeMachines(const std::string& minutes, const std::string& speed, int seconds) {
  setenv("QV_BOT_MINUTES", minutes.c_str(), 1);
  setenv("QV_BOT_SPEED", speed.c_str(), 1);
  const MachineFolders folders(3000, {"bots_server", "bots_client1", "bots_client2"});
  const std::string& serverFolder = folders[0];
  const std::string& firstFolder = folders[1];
  const std::string& secondFolder = folders[2];
  Machine server(BOTS_PEER_PATH, "server", "127.0.0.2", serverFolder);
  ASSERT_TRUE(server.WaitForLine("Serving", 60));
  Machine first(BOTS_PEER_PATH, "client", "127.0.0.3", firstFolder);
  ASSERT_TRUE(first.WaitForLine("Player # 2 Client # 2", 60)) << first.Log();
  Machine second(BOTS_PEER_PATH, "client", "127.0.0.4", secondFolder);
  ASSERT_TRUE(server.WaitForLine("Match started", 90)) << server.Log();
  ASSERT_TRUE(server.WaitForLine("Counts written", seconds)) << server.Log();
  ASSERT_TRUE(first.WaitForLine("Counts written", 60)) << first.Log();
  ASSERT_TRUE(second.WaitForLine("Counts written", 60)) << second.Log();
  EXPECT_TRUE(server.HasLine("Prompt: ")) << server.Log();

  const Counts sent = ReadCounts(server.Match());
  EXPECT_GT(sent.orders.at("Gather"), 0u) << server.Match();
  EXPECT_GT(sent.units.size(), 10u);
  for (const Machine* client : {&first, &second}) {
    const Counts heard = ReadCounts(client->Match());
    EXPECT_EQ(heard.orders, sent.orders) << client->Log();
    EXPECT_EQ(heard.units, sent.units);
    EXPECT_FALSE(client->HasLine("Refused DoAction")) << client->Log();
  }
}

TEST(BotsNetwork, ClientsHearEveryOrderAndHoldTheServersUnitsAfterAMinute) {
  PlayAcrossThreeMachines("1", "4", 400);
}

TEST(BotsNetwork, LongClientsHearEveryOrderAndHoldTheServersUnitsAfterThreeMinutes) {
  PlayAcrossThreeMachines("3", "1", 1500);
}

}  // namespace
}  // namespace logictest
