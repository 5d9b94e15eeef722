// A two-player match between two test machines (logic_peer) on 127.0.0.2
// (server) and 127.0.0.3 (client): the client joins, the slots agree,
// the client loads the level the server announces unit by unit, both hold
// the same units, and the server refuses the client's forged set-up calls
// and its console line.

#include <gtest/gtest.h>

#include "logic/LogicTestSupport.h"
#include "logic/PeerMachine.h"

namespace logictest {
namespace {

TEST(LogicNetwork, TwoMachinesPlayOneMatchAndTheServerRefusesForgedCalls) {
  const MachineFolders folders(1000, {"net_server", "net_client"});
  const std::string& serverFolder = folders[0];
  const std::string& clientFolder = folders[1];
  Machine server(LOGIC_PEER_PATH, "server", "127.0.0.2", serverFolder);
  ASSERT_TRUE(server.WaitForLine("Serving", 60));
  Machine client(LOGIC_PEER_PATH, "client", "127.0.0.3", clientFolder);
  ASSERT_TRUE(client.Started());
  ASSERT_TRUE(client.WaitForLine("Player # 2 Client # 2", 60)) << client.Log() << "\n----\n" << server.Log();
  EXPECT_TRUE(server.WaitForLine("Starting Game Now!", 30));
  EXPECT_TRUE(client.WaitForLine("Level Loaded", 60));
  ASSERT_TRUE(server.WaitForLine("Match written", 60));
  ASSERT_TRUE(client.WaitForLine("Match written", 60));
  EXPECT_TRUE(server.WaitForLine("Refused RemovePlayer from player 2: player 1 is not itself", 30));
  EXPECT_TRUE(server.WaitForLine("Refused SetPlayerInfo from player 2: slot 1 is not its own", 30));
  EXPECT_TRUE(server.WaitForLine("Network call refused: Console exit", 30));
  const std::string match = server.Match();
  EXPECT_NE(match.find("slot 1 2 1 1 3 The Server"), std::string::npos) << match;
  EXPECT_NE(match.find(" Client # 2"), std::string::npos) << match;
  EXPECT_NE(match.find("unit "), std::string::npos) << match;
  EXPECT_EQ(client.Match(), match);
  EXPECT_FALSE(client.HasLine("Refused"));
  EXPECT_FALSE(server.HasLine("Player # 1 Forged"));
  // The forged "exit" ended nothing: the server runs on until it is told to stop.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_FALSE(server.HasLine("Destroying All Cogs"));
}

}  // namespace
}  // namespace logictest
