// Whole matches on the fixed clock: the shipped level with eight players,
// won, lost and timed out, and the answer that empties it.

#include <set>

#include "ai/AIZaxel.h"
#include "logic/LogicTestSupport.h"
#include "logic/units/SelectComp.h"

namespace logictest {
namespace {

class MatchTest : public LogicHostTest {
 protected:
  void StartFullMatch() {
    Call("SinglePlayer");
    Call("StartGame");
    Frame();
  }
  void RemoveAllOf(int32_t first, int32_t last) {
    for (int32_t player = first; player <= last; ++player) {
      for (uint32_t id : UnitsOf(player)) {
        Param block(id);
        host->core->CallFunction("Game", "Remove", block);
      }
    }
  }
};

TEST_F(MatchTest, ASinglePlayerMatchOnTheShippedLevel) {
  StartFullMatch();
  EXPECT_TRUE(ConsoleHas("Level Loaded"));
  EXPECT_FALSE(Logic().mInMenu);
  EXPECT_EQ(CountUnits(SelectComp::kBase), 8u);
  EXPECT_EQ(CountUnits(SelectComp::kResource), 40u);
  EXPECT_EQ(CountUnits(SelectComp::kQueen), 8u);
  EXPECT_EQ(CountUnits(SelectComp::kResourceSpawner), Game().GetLevel()->mResSpawnNodes.size());
  // Every base on its start place.
  for (int32_t player = 1; player <= 8; ++player) {
    const Vector3& start = Game().GetLevel()->mStartNodes[static_cast<size_t>(player) - 1];
    bool found = false;
    for (uint32_t id : UnitsOf(player)) {
      auto* select = static_cast<SelectComp*>(Cogs().AccessCog(id)->GetComponent(SelectComp::kCompID));
      const Vector3& at = Cogs().AccessCog(id)->GetPositional()->Position;
      found = found || (select->kind == SelectComp::kBase && at.x == start.x && at.z == start.z);
    }
    EXPECT_TRUE(found) << "player " << player;
  }
  Frames(20);
  EXPECT_FALSE(ConsoleHas("Prompt: You have Won!"));
  RemoveAllOf(2, 8);
  Frame();
  EXPECT_TRUE(ConsoleHas("Prompt: You have Won!"));  // the neutral resources keep nothing going
  EXPECT_TRUE(Logic().mInMenu);
  EXPECT_TRUE(host->core->GetFrameTimer().IsPaused());
  // Answering empties the match.
  Param prompt(GameController::kPromptEnd);
  host->core->CallFunction("Menu", "PromptNo", prompt);
  Frame();
  EXPECT_TRUE(Game().GetUnits().empty());
  EXPECT_TRUE(Game().GetPlayers().empty());
  EXPECT_EQ(Game().GetLevel(), nullptr);
  EXPECT_FALSE(host->core->GetFrameTimer().IsPaused());
  for (const auto& [id, cog] : Cogs().GetCogs()) EXPECT_EQ(cog->GetComponent(SelectComp::kCompID), nullptr);
}

TEST_F(MatchTest, ThePlayerWithoutUnitsLosesEvenWhenNoOneHasAny) {
  StartFullMatch();
  RemoveAllOf(1, 8);
  Frame();
  EXPECT_TRUE(ConsoleHas("Prompt: You have Lost!"));
  EXPECT_FALSE(ConsoleHas("Prompt: You have Won!"));
}

TEST_F(MatchTest, AFiveMinuteLimitAtSpeedFourEndsAfterSeventyFiveSeconds) {
  Call("SinglePlayer");
  Game().gUp(4);  // 5 minutes
  Game().gUp(3);
  Game().gUp(3);  // speed 4
  Call("StartGame");
  // The clock is under test, not the bot: left to play, it may beat the idle
  // player before the limit.
  AIZaxel::Instance()->RunBots = false;
  // The fixed clock's 0.05 s frames, four times as fast: 300 game seconds
  // in 1500 frames.
  int frames = 0;
  std::set<std::string> shown;
  while (!ConsoleHas("Prompt: Times Up!") && frames < 1600) {
    Frame();
    ++frames;
    for (const std::string& text : host->core->GetConsole().GetScreenTexts()) shown.insert(text);
  }
  EXPECT_GE(frames, 1500);
  EXPECT_LE(frames, 1503);
  for (const char* text : {"Time Limit: 0:00 / 5:00", "Time Limit: 1:05 / 5:00", "Time Limit: 4:59 / 5:00"}) {
    EXPECT_TRUE(shown.count(text)) << text;
  }
  EXPECT_FALSE(shown.count("Time Limit: 5:01 / 5:00"));
  EXPECT_FALSE(ConsoleHas("Prompt: You have Won!"));
  EXPECT_TRUE(Logic().mInMenu);
}

}  // namespace
}  // namespace logictest
