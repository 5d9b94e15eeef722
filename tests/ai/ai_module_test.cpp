// The AI module: its settings file, its component types, the order of its
// update, the bots' turn and the console's switches.

#include <gtest/gtest.h>

#include <filesystem>

#include "ai/AITestSupport.h"
#include "ai/Bot.h"
#include "logic/LogicZaxel.h"

namespace aitest {
namespace {

// Records its number each time it thinks.
class CountingBot : public Bot {
 public:
  // The log is held by reference, so the bots of a test write to one vector in the order they
  // think, and that vector has to be there whenever a bot runs.
  CountingBot(int number, std::vector<int>& log) : mNumber(number), mLog(log) {}
  void Update() override { mLog.push_back(mNumber); }

 private:
  int mNumber;
  std::vector<int>& mLog;
};

// A logic module of its own, for the network flags.
class LogicFlags {
 public:
  // Sets the flags straight after creation, before a frame can run with other values.
  LogicFlags(bool multiplayer, bool server) : mLogic(static_cast<LogicZaxel*>(CreateLogicZaxel())) {
    mLogic->mMultiplayer = multiplayer;
    mLogic->mServer = server;
  }
  ~LogicFlags() { delete mLogic; }
  // The holder deletes its module, so a copy would delete the same one twice.
  LogicFlags(const LogicFlags&) = delete;
  LogicFlags& operator=(const LogicFlags&) = delete;

 private:
  LogicZaxel* mLogic;
};

TEST(AIModuleSettings, TheFileSetsTheSwitchesAndWithoutItTheDefaultsStay) {
  {
    // All four values differ from the defaults checked in the next block, so they can only have
    // come from the file. Each block has its own world, which keeps one block's settings out of
    // the next.
    AIWorld world(AIWorld::Settings(false, false, true, 3));
    EXPECT_FALSE(world.ai().RunFlocks);
    EXPECT_FALSE(world.ai().RunBots);
    EXPECT_TRUE(world.ai().ObjInfo);
    EXPECT_EQ(world.ai().NumBotAisToRunPerFrame, 3);
    EXPECT_FALSE(world.ConsoleHas("Config/AI.xml not found, AI defaults used"));
  }
  {
    AIWorld world("");
    EXPECT_TRUE(world.ai().RunFlocks);
    EXPECT_TRUE(world.ai().RunBots);
    EXPECT_FALSE(world.ai().ObjInfo);
    EXPECT_EQ(world.ai().NumBotAisToRunPerFrame, 1);
    EXPECT_TRUE(world.ConsoleHas("Config/AI.xml not found, AI defaults used"));
    // A start again takes one bot per frame before it reads.
    world.ai().NumBotAisToRunPerFrame = 4;
    world.ai().Start();
    EXPECT_EQ(world.ai().NumBotAisToRunPerFrame, 1);
  }
  {
    // A file that is present but has no keys leaves the defaults in place, just as a missing file
    // does.
    AIWorld world("<?xml version=\"1.0\"?><Stream><serializable/></Stream>");
    EXPECT_TRUE(world.ai().RunFlocks);
    EXPECT_EQ(world.ai().NumBotAisToRunPerFrame, 1);
  }
}

TEST(AIModuleSettings, TheShippedFileHoldsAllFourKeys) {
  AIWorld world("");
  std::filesystem::create_directories("Config");
  // The world was made without settings, so the target name is free; copy_file with no options
  // fails on an existing file.
  std::filesystem::copy_file(std::string(QV_DATA_DIR) + "/Config/AI.xml", "Config/AI.xml");
  // Two switches are turned away from the expected values first, so the checks after Start can't
  // pass on what the first start left behind.
  world.ai().RunFlocks = false;
  world.ai().ObjInfo = true;
  world.ai().Start();
  EXPECT_TRUE(world.ai().RunFlocks);
  EXPECT_TRUE(world.ai().RunBots);
  EXPECT_FALSE(world.ai().ObjInfo);
  EXPECT_EQ(world.ai().NumBotAisToRunPerFrame, 1);
}

TEST(AIModule, RegistersItsFiveComponentTypes) {
  AIWorld world;
  const auto& registry = world.core().GetCompControl().GetCompMap();
  struct Case {
    uint32_t id;
    const char* name;
  };
  // The IDs have gaps at 43 and 45, so they are listed one by one and not counted up.
  for (const Case& c : {Case{40, "Flock Controller"}, Case{41, "Traveler"}, Case{42, "Attachable"},
                        Case{44, "Follower"}, Case{46, "Ability Info"}}) {
    auto found = registry.find(c.id);
    // Has to be an ASSERT: the next line dereferences the iterator, which must not happen at the
    // end of the map.
    ASSERT_NE(found, registry.end()) << c.id;
    // The test owns what Create returns. Such a component belongs to no cog yet, hence the null
    // owner expected below.
    std::unique_ptr<Component> component(found->second->Create());
    EXPECT_STREQ(component->GetTypeName(), c.name);
    EXPECT_EQ(component->GetOwner(), nullptr);
  }
  EXPECT_STREQ(world.ai().GetName(), "AI Zaxel");
  EXPECT_STREQ(world.ai().GetTypeName(), "AI");
}

class BotTurnTest : public ::testing::Test {
 protected:
  void AddBots(int count) {
    // A bot's number is its place in the module's list, so the log reads as list positions. The
    // bots are handed over to the module; the test doesn't delete them itself.
    for (int i = 0; i < count; ++i) world.ai().GetBots().push_back(new CountingBot(i, log));
  }
  // Each frame's bots.
  std::vector<std::vector<int>> Turns(int frames) {
    std::vector<std::vector<int>> turns;
    for (int frame = 0; frame < frames; ++frame) {
      // Cleared before each frame, so an entry of turns holds just the bots of that frame, and an
      // empty entry means that none thought.
      log.clear();
      world.Frames(1);
      turns.push_back(log);
    }
    return turns;
  }

  AIWorld world;
  std::vector<int> log;
};

TEST_F(BotTurnTest, BotsThinkInTurnAConfiguredNumberPerFrame) {
  AddBots(3);
  struct Case {
    int perFrame;
    std::vector<std::vector<int>> turns;
  };
  // With three bots and two per frame the turn moves on by two and wraps: 0 and 1, then 2 and 0,
  // then 1 and 2. Five per frame is capped at one turn for each bot, and zero or a negative number
  // runs none.
  const Case cases[] = {
      {2, {{0, 1}, {2, 0}, {1, 2}}},
      {1, {{0}, {1}, {2}, {0}}},
      {5, {{0, 1, 2}, {0, 1, 2}}},
      {0, {{}, {}}},
      {-2, {{}}},
  };
  for (const Case& c : cases) {
    world.ai().Start();  // the turn starts again at the first bot
    // Set after Start, because Start puts the number back to 1.
    world.ai().NumBotAisToRunPerFrame = c.perFrame;
    EXPECT_EQ(Turns(static_cast<int>(c.turns.size())), c.turns) << c.perFrame;
  }
  world.ai().DeleteBots();
  EXPECT_TRUE(world.ai().GetBots().empty());
  world.ai().NumBotAisToRunPerFrame = 1;
  Turns(1);  // no bots: nothing, and no fault
  // Gives ShutDown a bot to remove; the list was already empty after DeleteBots.
  world.ai().AddBot(1);
  EXPECT_EQ(world.ai().GetBots().size(), 1u);
  world.ai().ShutDown();
  EXPECT_TRUE(world.ai().GetBots().empty());
}

TEST_F(BotTurnTest, OnlyTheMachineThatOwnsTheGameRunsBots) {
  AddBots(1);
  struct Case {
    bool multiplayer, server, runBots;
    bool thinks;
  };
  // A single-player game runs its bots although the server flag is off; in multiplayer the server
  // flag decides. The last case shows that RunBots off stops them even in single player.
  for (const Case& c : {Case{false, false, true, true}, Case{true, true, true, true},
                        Case{true, false, true, false}, Case{false, false, false, false}}) {
    // Lives for one pass of the loop, so each case has a fresh logic module and the previous one
    // is gone before it is made.
    LogicFlags flags(c.multiplayer, c.server);
    world.ai().RunBots = c.runBots;
    EXPECT_EQ(Turns(1),
              std::vector<std::vector<int>>{c.thinks ? std::vector<int>{0} : std::vector<int>{}})
        << c.multiplayer << c.server << c.runBots;
  }
}

TEST(AIModule, RunFlocksFreezesTheFlocksButNotThePaths) {
  AIWorld world;
  FlockCog* unit = world.Make<FlockCog>(Vector3());
  unit->flock.AddBoids(3, 0);
  unit->flock.SetState("swarm", 0);
  TravelerCog* walker = world.Make<TravelerCog>(Vector3(), [](TravelerCog& cog) {
    cog.traveler.points = {{0, 0, 0}, {100, 0, 0}};
    cog.traveler.speed = 60.0f;
  });
  // The toggles return the new state. The world starts with flocks on, so the first call gives
  // false.
  EXPECT_FALSE(world.ai().ToggleRunFlocks());
  // A copy, not a reference, so it keeps the old position when the boid moves later.
  const Vector3 boid = unit->flock.GetBoid(0)->position;
  world.Frames(2);
  EXPECT_EQ(unit->flock.GetBoid(0)->position, boid);
  // Two frames of 1/60 s at 60 units a second make 2 units: the path went on while the flock stood
  // still.
  EXPECT_NEAR(walker->Position.x, 2.0f, 1e-3f);
  EXPECT_TRUE(world.ai().ToggleRunFlocks());
  world.Frames(1);
  EXPECT_NE(unit->flock.GetBoid(0)->position, boid);

  EXPECT_FALSE(world.ai().ToggleRunBots());
  EXPECT_TRUE(world.ai().ToggleRunBots());
  EXPECT_TRUE(world.ai().ToggleObjInfo());
  world.Frames(1);  // no selection: nothing shown
  EXPECT_TRUE(world.core().GetConsole().GetScreenTexts().empty());
  EXPECT_FALSE(world.ai().ToggleObjInfo());
}

TEST(AIModule, CountsBoidsAndKeepsItsListsAsComponentsComeAndGo) {
  AIWorld world;
  EXPECT_EQ(world.ai().GetTotalBoids(), 0);
  std::vector<TravelerCog*> walkers;
  for (int i = 0; i < 3; ++i) walkers.push_back(world.Make<TravelerCog>(Vector3()));
  // The list held walkers 0, 1 and 2; taking out the first leaves 2, 1. Creation order is not
  // kept, so an index into the list doesn't stay valid when a component leaves.
  world.Destroy(walkers[0]);
  // The last one took the leaver's place.
  EXPECT_EQ(world.ai().GetTravelers(),
            (std::vector<Traveler*>{&walkers[2]->traveler, &walkers[1]->traveler}));

  FlockCog* a = world.Make<FlockCog>(Vector3());
  FlockCog* b = world.Make<FlockCog>(Vector3());
  a->flock.AddBoids(4, 0);
  b->flock.AddBoids(3, 1);
  EXPECT_EQ(world.ai().GetTotalBoids(), 7);
  FollowerCog* follower = world.Make<FollowerCog>(Vector3());
  EXPECT_EQ(world.ai().GetFollowers(), std::vector<Follower*>{&follower->follower});
  world.Destroy(follower);
  // Takes its three boids out of the total, which falls from 7 to 4.
  world.Destroy(b);
  EXPECT_TRUE(world.ai().GetFollowers().empty());
  EXPECT_EQ(world.ai().GetTotalBoids(), 4);
}

}  // namespace
}  // namespace aitest
