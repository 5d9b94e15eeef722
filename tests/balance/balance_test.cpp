// The balance run: a measurement of how long a match lasts, by level and
// seed. On every level the set-up offers, player 1 is played by the bot code
// against one bot, at speed 1 on the game clock, to the end of the match.
// Each run prints its figures (level, seed, winner, game minutes, the first
// queens' classes) and appends them to balance.txt in the artifacts folder.
// The length itself is what the bot, combat and regeneration rules make of
// the level; the run fails only when a match finds no winner by kGiveUp or
// the console shows a fault.
//
// For tuning: QV_BALANCE_DATA names a folder laid out like the game's whose
// files replace the game's in the run's copy, and QV_BALANCE_TRACE=S lists
// every queen and base (boids, running action, protection) each S game
// seconds. QV_BALANCE_SEED=N plays seed N in place of the case's own, to
// judge a change on more matches than the six, and QV_BALANCE_QUEENS=AB
// (digits 0 aggressive, 1 defensive, 2 intelligent, 3 random) sets the
// first two players' queen types.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>

#include "ai/AIZaxel.h"
#include "ai/FlockController.h"
#include "graphics/GraphicsZaxel.h"
#include "logic/LogicTestSupport.h"
#include "logic/PlayerInfo.h"
#include "logic/units/Gatherable.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitAction.h"
#include "logic/units/UnitComp.h"
#include "physics/HeightMap.h"
#include "zaxel/ZaxelMath.h"

namespace logictest {
namespace {

// A match still going by then has no winner worth waiting for.
constexpr float kGiveUp = 40.0f * 60.0f;
constexpr float kReportEvery = 120.0f;

struct BalanceCase {
  const char* level;
  unsigned seed;
};

void PrintTo(const BalanceCase& run, std::ostream* out) { *out << run.level << " seed " << run.seed; }

class BalanceRun : public LogicHostTest, public ::testing::WithParamInterface<BalanceCase> {
 protected:
  // The run draws a small window: the figures are the game's, not the
  // renderer's, and a software renderer spends most of a frame on pixels.
  void ChooseModules(ModuleFactories&) override {
    std::string settings = ReadText("Config/Graphics.xml");
    settings =
        std::regex_replace(settings, std::regex("\"ResolutionWidth\">\\d+<"), "\"ResolutionWidth\">320<");
    settings =
        std::regex_replace(settings, std::regex("\"ResolutionHeight\">\\d+<"), "\"ResolutionHeight\">240<");
    WriteText("Config/Graphics.xml", settings);
    // Trying values: the files of this folder replace the game's.
    if (const char* overrides = std::getenv("QV_BALANCE_DATA")) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(overrides)) {
        if (!entry.is_regular_file()) continue;
        WriteText(std::filesystem::relative(entry.path(), overrides).string(),
                  ReadText(entry.path().string()));
      }
    }
  }

  // Every unit of the match, for following a run (QV_BALANCE_TRACE).
  std::string Units() {
    std::ostringstream text;
    for (const auto& [id, select] : LogicZaxel::Instance()->mGame->GetUnits()) {
      if (select->kind != SelectComp::kQueen && select->kind != SelectComp::kBase) continue;
      auto* unit = static_cast<UnitComp*>(Cogs().AccessCog(id)->GetComponent(UnitComp::kCompID));
      const Vector3& at = Cogs().AccessCog(id)->GetPositional()->Position;
      text << "\n    " << id << " p" << select->player
           << (select->kind == SelectComp::kQueen ? " queen" : " base") << " at " << int(at.x) << ","
           << int(at.y) << "," << int(at.z);
      if (unit) {
        text << " boids=" << (unit->mFlockController ? unit->mFlockController->GetNumBoids() : -1)
             << " class=" << unit->mUnitClass << " action=" << (unit->mAction ? unit->mAction->GetType() : -1)
             << (unit->mInvulnerable ? " safe" : "");
        // Where an approaching unit is bound and how fast it moves.
        if (auto* approach = dynamic_cast<ApproachAction*>(unit->mAction.get())) {
          text << " target=" << approach->GetTargetID() << (approach->IsInRange() ? " in" : " out");
          if (PositionalCog* goal = ActionTargetPlace(approach->GetTargetID())) {
            const float dx = goal->Position.x - at.x, dz = goal->Position.z - at.z;
            text << " gap2=" << int(dx * dx + dz * dz) << " dy=" << int(goal->Position.y - at.y);
          }
          const Vector3& v = Cogs().AccessCog(id)->GetPositional()->Velocity;
          text << " v=" << v.x << "," << v.y << "," << v.z << " ground=" << HeightMap::GetHeight(at.x, at.z);
        }
        // What the queen carries: resource id, its state and how far it is.
        if (unit->mFlockController && select->kind == SelectComp::kQueen) {
          auto group = unit->mFlockController->GetGroups().find(1);
          if (group != unit->mFlockController->GetGroups().end()) {
            for (const AttachEntry& entry : group->second.attach) {
              Cog* resource = entry.target.Get();
              auto* gather =
                  resource ? static_cast<Gatherable*>(resource->GetComponent(Gatherable::kCompID)) : nullptr;
              text << " [" << entry.target.GetID();
              if (gather) {
                const Vector3 gap = resource->GetPositional()->Position - at;
                const Vector3& where = resource->GetPositional()->Position;
                text << " s" << static_cast<int>(gather->state) << " c" << gather->colour << " d"
                     << int(gap.Length()) << " at " << int(where.x) << "," << int(where.y) << ","
                     << int(where.z);
              }
              text << "]";
            }
          }
        }
      }
    }
    return text.str();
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

TEST_P(BalanceRun, TwoBotsPlayAMatchToAWinner) {
  BalanceCase run = GetParam();
  if (const char* seed = std::getenv("QV_BALANCE_SEED")) run.seed = static_cast<unsigned>(std::atoi(seed));
  SeedRandom(run.seed);
  Game().SinglePlayer();
  Game().mSettings.mMapFile = run.level;
  // A bot slot closes on a click.
  for (int32_t slot = 3; slot <= GameController::kLastSlot; ++slot) Game().SlotClick(slot - 1);
  // Trying another start: that many resources round each base.
  if (const char* resources = std::getenv("QV_BALANCE_RESOURCES")) {
    Game().mSettings.mResources = std::atoi(resources);
  }
  if (const char* queens = std::getenv("QV_BALANCE_QUEENS")) {
    for (int32_t row = 0; row < 2 && queens[row] >= '0' && queens[row] <= '3'; ++row) {
      while (Game().GetSlots()[static_cast<size_t>(row) + 1].queen != queens[row] - '0') Game().StartQueen(row);
    }
  }
  Game().StartGame();
  Frame();
  ASSERT_TRUE(ConsoleHas("Level Loaded"));
  ASSERT_EQ(Game().GetLocalPlayer(), 1);
  AIZaxel::Instance()->AddBot(1);
  ASSERT_EQ(AIZaxel::Instance()->GetBots().size(), 2u);
  // Nobody watches: the scene is updated but not drawn, which leaves the
  // game as it is and takes the software renderer out of the run's time.
  GraphicsZaxel& graphics = *GraphicsZaxel::Instance();
  graphics.terra = graphics.objs = graphics.parts = graphics.shadow = graphics.hud = false;
  const auto started = std::chrono::steady_clock::now();
  // The first queens' classes, as drawn for the match.
  std::string classes;
  for (int32_t player = 1; player <= 2; ++player) {
    for (uint32_t id : UnitsOf(player)) {
      auto* unit = static_cast<UnitComp*>(Cogs().AccessCog(id)->GetComponent(UnitComp::kCompID));
      if (unit && unit->mUnitClass != UnitComp::kBaseClass) classes += std::to_string(unit->mUnitClass);
    }
  }

  float nextReport = kReportEvery;
  const char* trace = std::getenv("QV_BALANCE_TRACE");
  const float traceEvery = trace ? std::max(1.0f, static_cast<float>(std::atof(trace))) : 0.0f;
  float nextTrace = traceEvery;
  while (!Logic().mInMenu && Game().GetElapsed() < kGiveUp) {
    Frame();
    if (trace && Game().GetElapsed() >= nextTrace) {
      std::cout << "  " << int(Game().GetElapsed()) << " s:" << Units() << std::endl;
      nextTrace += traceEvery;
    }
    if (Game().GetElapsed() >= nextReport) {
      std::cout << "  " << std::fixed << std::setprecision(1) << Game().GetElapsed() / 60.0f << " min ("
                << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                    started)
                       .count()
                << " s):" << Standing() << std::endl;
      nextReport += kReportEvery;
    }
  }
  const float minutes = Game().GetElapsed() / 60.0f;
  const char* winner = ConsoleHas("Prompt: You have Won!")    ? "1"
                       : ConsoleHas("Prompt: You have Lost!") ? "2"
                                                              : "none";
  std::ostringstream figures;
  figures << "level=" << LevelName(run.level) << " seed=" << run.seed << " winner=" << winner
          << " minutes=" << std::fixed << std::setprecision(1) << minutes << " classes=" << classes;
  std::cout << figures.str() << std::endl;
  if (const char* artifacts = std::getenv("QV_ARTIFACTS")) {
    std::filesystem::create_directories(artifacts);
    std::ofstream(std::string(artifacts) + "/balance.txt", std::ios::app) << figures.str() << "\n";
  }
  EXPECT_NE(std::string(winner), "none") << figures.str();
  for (const std::string& line : ConsoleLines()) {
    for (const char* fault :
         {"Resource leak", "Bad ZMF", "Error Opening", "Failed to Load", "Network call refused"}) {
      EXPECT_EQ(line.find(fault), std::string::npos) << line;
    }
  }
}

std::string CaseName(const ::testing::TestParamInfo<BalanceCase>& info) {
  return LevelName(info.param.level) + "_seed" + std::to_string(info.param.seed);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, BalanceRun,
    ::testing::Values(BalanceCase{"Data/LevelTwo.xml", 1}, BalanceCase{"Data/LevelTwo.xml", 2},
                      BalanceCase{"Data/LevelTwo.xml", 3}, BalanceCase{"Data/Crater.xml", 1},
                      BalanceCase{"Data/Crater.xml", 2}, BalanceCase{"Data/Crater.xml", 3}),
    CaseName);

}  // namespace
}  // namespace logictest
