// Bots playing whole matches on the shipped level, on the fixed clock and
// seeded: player 1 is driven by the bot code too (the way a balance run
// plays it), against three bots. The short runs (one game minute at speed
// four) are part of every test run; the ten-minute runs are labelled long.

#include <algorithm>
#include <iostream>
#include <map>
#include <vector>

#include "ai/AIZaxel.h"
#include "ai/FlockController.h"
#include "logic/LogicTestSupport.h"
#include "logic/controllers/BotController.h"
#include "logic/units/SelectComp.h"
#include "zaxel/ZaxelMath.h"

namespace logictest {
namespace {

constexpr int32_t kPlayers = 4;
const char* const kOrders[] = {"Gather", "Attack", "Consume", "Transfer"};

struct MatchResult {
  int frames = 0;
  std::string ending;  // the "Prompt: " line that ended the match
  // player -> order name -> orders given
  std::map<int32_t, std::map<std::string, uint32_t>> orders;
  // player -> the most queens it had at once
  std::map<int32_t, size_t> mostQueens;
  bool operator==(const MatchResult&) const = default;
};

// A digest of the world after each frame: every unit's id, kind, owner and
// place, and every boid of its flock. Two runs that part show it at the
// frame where they part, long before the counts differ.
using Trace = std::vector<uint64_t>;

class Digest {
 public:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) mHash = (mHash ^ bytes[i]) * 1099511628211ull;
  }
  template <class T>
  void Add(const T& value) {
    Add(&value, sizeof(value));
  }
  void Add(const Vector3& v) {
    for (float f : {v.x, v.y, v.z}) Add(f);
  }
  uint64_t Value() const { return mHash; }

 private:
  uint64_t mHash = 14695981039346656037ull;
};

uint64_t WorldDigest(const GameController& game) {
  Digest digest;
  for (const auto& [id, select] : game.GetUnits()) {
    digest.Add(id);
    digest.Add(select->kind);
    digest.Add(select->player);
    Cog* cog = select->GetOwner();
    PositionalCog* positional = cog ? cog->GetPositional() : nullptr;
    if (!positional) continue;
    digest.Add(positional->Position);
    auto* flock = static_cast<FlockController*>(cog->GetComponent(FlockController::kCompID));
    if (!flock) continue;
    for (auto& [number, group] : flock->GetGroups()) {
      digest.Add(number);
      for (const Boid* boid : group.boids) digest.Add(boid->position);
    }
  }
  return digest.Value();
}

// The first frame at which two traces differ; -1 when they agree.
int FirstParting(const Trace& a, const Trace& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) return static_cast<int>(i);
  }
  return a.size() == b.size() ? -1 : static_cast<int>(common);
}

std::ostream& operator<<(std::ostream& out, const MatchResult& result) {
  out << "frames " << result.frames << ", ending '" << result.ending << "'";
  for (const auto& [player, orders] : result.orders) {
    out << "\n  player " << player << ":";
    for (const auto& [name, count] : orders) out << " " << name << "=" << count;
    out << " queens<=" << result.mostQueens.at(player);
  }
  return out;
}

class BotMatchTest : public LogicHostTest {
 protected:
  // Plays players 1 to 4 on the level until a prompt ends the match or the
  // frame budget runs out.
  MatchResult Play(int32_t minutes, float speed, int maxFrames, Trace* trace = nullptr) {
    Digest whole;
    SeedRandom(20261219);
    GameController& game = Game();
    game.SinglePlayer();
    game.mSettings.mMapFile = "Data/LevelTwo.xml";
    game.mSettings.mTimeLimit = minutes;
    game.mSettings.mSpeed = speed;
    for (int32_t slot = kPlayers + 1; slot <= GameController::kLastSlot; ++slot) game.SlotClick(slot - 1);
    game.StartGame();
    Frame();
    AIZaxel::Instance()->AddBot(1);

    MatchResult result;
    for (; result.frames < maxFrames && result.ending.empty(); ++result.frames) {
      Frame();
      const uint64_t world = WorldDigest(Game());
      whole.Add(world);
      if (trace) trace->push_back(world);
      for (int32_t player = 1; player <= kPlayers; ++player) {
        size_t queens = 0;
        for (const auto& [id, select] : Game().GetUnits()) {
          queens += select->player == player && select->kind == SelectComp::kQueen;
        }
        size_t& most = result.mostQueens[player];
        most = std::max(most, queens);
      }
      if (result.frames % 20 == 0 || Logic().mInMenu) result.ending = PromptLine();
    }
    if (result.ending.empty()) result.ending = PromptLine();
    const BotController* bots = Logic().mBots;
    for (int32_t player = 1; player <= kPlayers; ++player) {
      for (const char* name : kOrders) {
        result.orders[player][name] = bots ? bots->SentCount(static_cast<uint32_t>(player), name) : 0;
      }
    }
    // Runs in separate processes compare by this line.
    std::cout << "match: " << result << "\n  world digest " << std::hex << whole.Value() << std::dec << "\n";
    return result;
  }

  std::string PromptLine() const {
    for (const std::string& line : ConsoleLines()) {
      if (line.rfind("Prompt: ", 0) == 0) return line;
    }
    return "";
  }

  // Plays the same match twice, the second in a fresh host and a fresh copy
  // of the game, and expects the two to agree frame by frame and in their
  // counts: nothing of the first may reach the second.
  void ExpectTwoRunsAlike(int32_t minutes, float speed, int maxFrames) {
    Trace firstTrace;
    const MatchResult first = Play(minutes, speed, maxFrames, &firstTrace);
    TearDown();
    SetUp();
    Trace secondTrace;
    const MatchResult second = Play(minutes, speed, maxFrames, &secondTrace);
    EXPECT_EQ(FirstParting(firstTrace, secondTrace), -1) << first << "\n--- second run ---\n" << second;
    EXPECT_EQ(first, second) << first << "\n--- second run ---\n" << second;
  }

  // What every match run must show, short or long.
  static void ExpectBotsPlayed(const MatchResult& result) {
    EXPECT_FALSE(result.ending.empty()) << result;
    for (int32_t player = 2; player <= kPlayers; ++player) {
      EXPECT_GT(result.orders.at(player).at("Gather"), 0u) << "player " << player << "\n" << result;
    }
  }
};

TEST_F(BotMatchTest, ThreeBotsGatherInAOneMinuteMatchAtSpeedFour) {
  // One game minute at four times the speed of the 0.05 s frames.
  const MatchResult result = Play(1, 4.0f, 400);
  ExpectBotsPlayed(result);
  EXPECT_EQ(result.ending, "Prompt: Times Up!") << result;
  EXPECT_GE(result.frames, 295) << result;
  EXPECT_EQ(Logic().mBots->SentCount(5, "Gather"), 0u);  // a closed slot plays no bot
}

TEST_F(BotMatchTest, TwoOneMinuteMatchesOfOneSeedInOneProcessPlayAlike) {
  // Whatever the first match leaves behind in the process (shared unit
  // state, pooled boids, the clock) must not reach the second.
  ExpectTwoRunsAlike(1, 4.0f, 400);
}

TEST_F(BotMatchTest, LongTenMinutesOfBotsGatherConsumeAttackAndBuildAQueen) {
  const MatchResult first = Play(10, 4.0f, 3100);
  ExpectBotsPlayed(first);
  bool attacked = false;
  bool secondQueen = false;
  for (int32_t player = 2; player <= kPlayers; ++player) {
    EXPECT_GT(first.orders.at(player).at("Consume"), 0u) << "player " << player << "\n" << first;
    attacked = attacked || first.orders.at(player).at("Attack") > 0;
    secondQueen = secondQueen || first.mostQueens.at(player) >= 2;
  }
  EXPECT_TRUE(attacked) << first;
  EXPECT_TRUE(secondQueen) << first;
}

TEST_F(BotMatchTest, LongASecondRunOfTheSameSeedGivesTheSameCounts) { ExpectTwoRunsAlike(10, 4.0f, 3100); }

}  // namespace
}  // namespace logictest
