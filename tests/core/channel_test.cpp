/*
 * Checks how named calls travel from the engine through a channel to the subscribed cogs, and how
 * parameter blocks unpack into a handler's typed arguments. The test cogs append to the shared
 * gTestLog when a function reaches them, so the tests that read the log clear it after their
 * set-up, make the calls and compare all of it, order included.
 */
#include <gtest/gtest.h>

#include "TestCogs.h"
#include "support/EngineHost.h"

class Channels : public ::testing::Test {
 protected:
  void SetUp() override { gTestLog.clear(); }
  Cog* Make() { return host.core->GetCogControl().CreateAndSetup("TestCog"); }
  test::EngineHost host;
  CoreEngine& core() { return *host.core; }
};

TEST_F(Channels, CallsReachSubscribersInIdOrder) {
  CogControl& cogs = core().GetCogControl();
  // Created as 140, 300, 128 and subscribed in that same order, so a channel that kept the order
  // of arrival would log 128 last.
  Cog* a = cogs.CreateCog(140, "TestCog", 0);
  Cog* b = cogs.CreateCog(300, "TestCog", 0);
  Cog* c = cogs.CreateCog(128, "TestCog", 0);
  for (Cog* cog : {a, b, c}) core().Subscribe("Game", cog);
  core().Subscribe("Game", a);  // a second subscription changes nothing
  gTestLog.clear();
  core().CallFunction("Game", "Ping");
  EXPECT_EQ(gTestLog, (std::vector<std::string>{"ping 128", "ping 140", "ping 300"}));
}

TEST_F(Channels, UnknownChannelsAndNamesDoNothing) {
  Cog* cog = Make();
  gTestLog.clear();
  core().CallFunction("Nobody", "Ping");
  core().CallFunction("Test", "ping");  // names are case-sensitive
  EXPECT_TRUE(gTestLog.empty());
  core().UnsubscribeAll(cog);
  ASSERT_NE(core().GetChannel("Test"), nullptr);  // the channel stays
  core().CallFunction("Test", "Ping");
  EXPECT_TRUE(gTestLog.empty());
}

TEST_F(Channels, UnknownNameIsReportedOnlyWithTheSwitch) {
  Cog* cog = Make();
  cog->CallFunction("Nope");
  for (const auto& line : core().GetConsole().GetLines()) EXPECT_EQ(line.find("Nope"), std::string::npos);
  // The same call is made twice, and only this flag differs between them.
  core().GetConsole().mReport = true;
  cog->CallFunction("Nope");
  EXPECT_EQ(core().GetConsole().GetLines().back(), "Function Nope Not Found");
}

TEST_F(Channels, BlocksUnpackIntoTypedArguments) {
  Cog* cog = Make();
  gTestLog.clear();
  Param number(-5);
  cog->CallFunction("Number", number);
  Param texts(true, std::string("hello"));
  cog->CallFunction("Texts", texts);
  TestRecord record{1, 2.0f, 3, "tag"};
  Param rec(record, std::string("end"));
  cog->CallFunction("Record", rec);
  Param point(Vector3(1, 2, 3));
  cog->CallFunction("Move", point);
  Param ignored(1, 2, 3);
  cog->CallFunction("Ping", ignored);  // no parameters: the block is not looked at
  EXPECT_EQ(gTestLog, (std::vector<std::string>{"number -5", "texts true hello", "record 1 3 tag end",
                                                "move 1,2,3", "ping 128"}));
  // Number takes one value, so a block holding none fails the check on both size and count.
  Param empty;
  FatalError error = test::ExpectFatal([&] { cog->CallFunction("Number", empty); });
  EXPECT_EQ(error.expression, "ReadSize == DataSize && NumParams == 1");
}

TEST_F(Channels, SubscribersLeavingDuringACallAreSkipped) {
  Make();
  Make();
  gTestLog.clear();
  core().CallFunction("Test", "Kick");  // 128 removes 129 from the channel
  EXPECT_EQ(gTestLog, std::vector<std::string>{"kick 128"});
}

TEST_F(Channels, DestructionDuringACallWaitsForTheFrameEnd) {
  // The pointer stays usable after the call because ClearAll only queues the cogs; FlushDestroyed
  // is what deletes them, so the ID must be read before it.
  Cog* first = Make();
  Make();
  gTestLog.clear();
  core().CallFunction("Test", "ClearAll");  // both queue every cog
  EXPECT_NE(core().GetCogControl().AccessCog(first->GetID()), nullptr);
  core().GetCogControl().FlushDestroyed();
  EXPECT_EQ(core().GetCogControl().CogCount(), 0u);
  EXPECT_EQ(gTestLog, (std::vector<std::string>{"deleted 128", "deleted 129"}));
}
