// The balance run: on every level the set-up offers, player 1 played by the
// bot code against one bot, at speed 1 on the game clock. A match of two
// equal players should end with a winner between 10 and 30 game minutes.
// Each run prints its figures and appends them to balance.txt in the
// artifacts folder.

#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>

#include <chrono>

#include "ai/AIZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "logic/LogicTestSupport.h"
#include "logic/PlayerInfo.h"
#include "logic/units/SelectComp.h"
#include "zaxel/ZaxelMath.h"

namespace logictest {
namespace {

constexpr float kShortest = 10.0f * 60.0f;
constexpr float kLongest = 30.0f * 60.0f;
// A match still going well past the goal has no winner worth waiting for.
constexpr float kGiveUp = 40.0f * 60.0f;
constexpr float kReportEvery = 120.0f;

struct BalanceCase {
  const char* level;
  unsigned seed;
};

class BalanceRun : public LogicHostTest, public ::testing::WithParamInterface<BalanceCase> {
 protected:
  // The run draws a small window: the figures are the game's, not the
  // renderer's, and a software renderer spends most of a frame on pixels.
  void ChooseModules(ModuleFactories&) override {
    std::string settings = ReadText("Config/Graphics.xml");
    settings = std::regex_replace(settings, std::regex("\"ResolutionWidth\">\\d+<"), "\"ResolutionWidth\">320<");
    settings = std::regex_replace(settings, std::regex("\"ResolutionHeight\">\\d+<"), "\"ResolutionHeight\">240<");
    WriteText("Config/Graphics.xml", settings);
  }

  std::string Standing() {
    std::ostringstream text;
    for (const auto& [number, player] : LogicZaxel::Instance()->mGame->GetPlayers()) {
      if (number == 0) continue;
      size_t queens = 0, bases = 0;
      for (uint32_t id : UnitsOf(number)) {
        auto* select = static_cast<SelectComp*>(Cogs().AccessCog(id)->GetComponent(SelectComp::kCompID));
        queens += select && select->kind == SelectComp::kQueen;
        bases += select && select->kind == SelectComp::kBase;
      }
      text << " p" << number << "{queens=" << queens << " bases=" << bases << " boids=" << player.boids
           << " account=" << player.account << "}";
    }
    return text.str();
  }
};

std::string LevelName(const std::string& file) {
  const size_t slash = file.rfind('/');
  const size_t dot = file.rfind('.');
  return file.substr(slash + 1, dot - slash - 1);
}

TEST_P(BalanceRun, TwoBotsPlayAMatchToAWinnerInTenToThirtyGameMinutes) {
  const BalanceCase run = GetParam();
  SeedRandom(run.seed);
  StartMatch(2, run.level);
  ASSERT_TRUE(ConsoleHas("Level Loaded"));
  ASSERT_EQ(Game().GetLocalPlayer(), 1);
  AIZaxel::Instance()->AddBot(1);
  ASSERT_EQ(AIZaxel::Instance()->GetBots().size(), 2u);
  // Nobody watches: the scene is updated but not drawn, which leaves the
  // game as it is and takes the software renderer out of the run's time.
  GraphicsZaxel& graphics = *GraphicsZaxel::Instance();
  graphics.terra = graphics.objs = graphics.parts = graphics.shadow = graphics.hud = false;
  const auto started = std::chrono::steady_clock::now();

  float nextReport = kReportEvery;
  while (!Logic().mInMenu && Game().GetElapsed() < kGiveUp) {
    Frame();
    if (Game().GetElapsed() >= nextReport) {
      std::cout << "  " << std::fixed << std::setprecision(1) << Game().GetElapsed() / 60.0f << " min (" << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count() << " s):" << Standing()
                << std::endl;
      nextReport += kReportEvery;
    }
  }
  const float minutes = Game().GetElapsed() / 60.0f;
  const char* winner = ConsoleHas("Prompt: You have Won!")    ? "1"
                       : ConsoleHas("Prompt: You have Lost!") ? "2"
                                                              : "none";
  std::ostringstream figures;
  figures << "level=" << LevelName(run.level) << " seed=" << run.seed << " winner=" << winner << " minutes=" << std::fixed
          << std::setprecision(1) << minutes;
  std::cout << figures.str() << std::endl;
  if (const char* artifacts = std::getenv("QV_ARTIFACTS")) {
    std::filesystem::create_directories(artifacts);
    std::ofstream(std::string(artifacts) + "/balance.txt", std::ios::app) << figures.str() << "\n";
  }
  EXPECT_NE(std::string(winner), "none") << figures.str();
  EXPECT_GE(Game().GetElapsed(), kShortest) << figures.str();
  EXPECT_LE(Game().GetElapsed(), kLongest) << figures.str();
  for (const std::string& line : ConsoleLines()) {
    for (const char* fault : {"Resource leak", "Bad ZMF", "Error Opening", "Failed to Load", "Network call refused"}) {
      EXPECT_EQ(line.find(fault), std::string::npos) << line;
    }
  }
}

std::string CaseName(const ::testing::TestParamInfo<BalanceCase>& info) {
  return LevelName(info.param.level) + "_seed" + std::to_string(info.param.seed);
}

INSTANTIATE_TEST_SUITE_P(Levels, BalanceRun,
                         ::testing::Values(BalanceCase{"Data/LevelTwo.xml", 1}, BalanceCase{"Data/LevelTwo.xml", 2},
                                           BalanceCase{"Data/LevelTwo.xml", 3}, BalanceCase{"Data/Crater.xml", 1},
                                           BalanceCase{"Data/Crater.xml", 2}, BalanceCase{"Data/Crater.xml", 3}),
                         CaseName);

}  // namespace
}  // namespace logictest
