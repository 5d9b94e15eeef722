// The units' network update between two test machines (units_peer) on
// 127.0.0.2 (server) and 127.0.0.3 (client): with the units idle, one cycle
// of updates after the server's snapshot every client unit stands where the
// server's does with its boid count (within one), and every resource has
// the server's colour.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "logic/LogicTestSupport.h"
#include "logic/PeerMachine.h"

namespace logictest {
namespace {

struct UnitLine {
  int kind = 0, player = 0, variant = 0, boids = 0;
  float x = 0, y = 0, z = 0;
};

std::map<uint32_t, UnitLine> ReadSnapshot(const std::string& text) {
  std::map<uint32_t, UnitLine> units;
  std::istringstream lines(text);
  std::string word;
  uint32_t id;
  UnitLine unit;
  while (lines >> word >> id >> unit.kind >> unit.player >> unit.variant >> unit.x >> unit.y >> unit.z >>
         unit.boids) {
    units[id] = unit;
  }
  return units;
}

TEST(UnitsNetwork, AfterOneCycleTheClientsUnitsStandAsTheServers) {
  const MachineFolders folders(2000, {"units_server", "units_client"});
  const std::string& serverFolder = folders[0];
  const std::string& clientFolder = folders[1];
  Machine server(UNITS_PEER_PATH, "server", "127.0.0.2", serverFolder);
  ASSERT_TRUE(server.WaitForLine("Serving", 60));
  Machine client(UNITS_PEER_PATH, "client", "127.0.0.3", clientFolder);
  ASSERT_TRUE(client.WaitForLine("Level Loaded", 120)) << client.Log();
  ASSERT_TRUE(server.WaitForLine("Snapshot written", 480)) << server.Log();
  ASSERT_TRUE(client.WaitForLine("Snapshot written", 120)) << client.Log();
  ASSERT_TRUE(server.WaitForLines("Snapshot written", 2, 120)) << server.Log();
  const std::map<uint32_t, UnitLine> served = ReadSnapshot(server.Match());
  const std::map<uint32_t, UnitLine> later = ReadSnapshot(ReadText(server.MatchFile() + ".late"));
  const std::map<uint32_t, UnitLine> seen = ReadSnapshot(client.Match());
  ASSERT_GT(served.size(), 10u);
  ASSERT_EQ(seen.size(), served.size());
  size_t stillResources = 0;
  for (const auto& [id, unit] : served) {
    SCOPED_TRACE(testing::Message() << "unit " << id << " kind " << unit.kind);
    auto found = seen.find(id);
    ASSERT_NE(found, seen.end());
    const UnitLine& copy = found->second;
    EXPECT_EQ(copy.kind, unit.kind);
    EXPECT_EQ(copy.player, unit.player);
    EXPECT_EQ(copy.variant, unit.variant);
    EXPECT_LE(std::abs(copy.boids - unit.boids), 1);
    // Idle: where the server's unit stood at both its writes. (A resource
    // on a slope may still creep.)
    const UnitLine& last = later.at(id);
    if (std::hypot(last.x - unit.x, last.y - unit.y, last.z - unit.z) > 0.05f) continue;
    EXPECT_NEAR(copy.x, unit.x, 0.5f);
    EXPECT_NEAR(copy.y, unit.y, 0.5f);
    EXPECT_NEAR(copy.z, unit.z, 0.5f);
    stillResources += unit.kind == 2;
  }
  EXPECT_GE(stillResources, 8u);
  EXPECT_FALSE(client.HasLine("Refused"));
  // Every unit answers for its own updates on both sides.
  EXPECT_FALSE(client.HasLine("Unknown Object requesting Net Update")) << client.Log();
  EXPECT_FALSE(server.HasLine("Unknown Object requesting Net Update")) << server.Log();
}

}  // namespace
}  // namespace logictest
