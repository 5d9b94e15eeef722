// combat_bench [--smoke]: 16 queens of 200 boids, the three types mixed, in
// 8 pairs that attack each other, on a fixed 1/60 s step for 600 frames.
// Each frame runs the units' updates as the game controller runs them
// during a match (the order hand-over, the attacks with their shots,
// steals and reflection, the damage taken, regeneration) and then the AI
// module's update of the flocks. --smoke runs 30 frames. The last line
// holds the figures as name=value pairs: the median milliseconds per frame
// of each of the two updates.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ai/AIZaxel.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/Queen.h"
#include "platform/win32/Win32.h"
#include "support/EngineHost.h"

namespace {

constexpr int kPairs = 8;
constexpr int kBoids = 200;
constexpr int kFrames = 600;
constexpr int kSmokeFrames = 30;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kPairSpacing = 150.0f;
constexpr float kPairGap = 30.0f;

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

class Battle {
 public:
  Battle() {
    ModuleFactories factories = test::StubModules();
    factories.ai = &CreateAIZaxel;
    factories.logic = &CreateLogicZaxel;
    mHost = std::make_unique<test::EngineHost>(factories);
    mHost->platform.echo = true;
    mHost->Start();
    SeedRandom(4242u);
    for (int pair = 0; pair < kPairs; ++pair) {
      const Vector3 place(100.0f + kPairSpacing * static_cast<float>(pair % 4), 0.0f,
                          100.0f + kPairSpacing * static_cast<float>(pair / 4));
      Queen* a = MakeQueen(1, pair % 3, place);
      Queen* b = MakeQueen(2, (pair + 1) % 3, place + Vector3(kPairGap, 0.0f, 0.0f));
      mPairs.push_back({a, b});
    }
    // One frame for the idle every new queen starts with, then the orders.
    UpdateUnits();
    for (auto& [a, b] : mPairs) {
      a->AttackOrder(b->GetID());
      b->AttackOrder(a->GetID());
    }
  }
  ~Battle() {
    mHost->core->GetCogControl().DestroyAll();
    mHost.reset();
  }

  // The units' updates of one frame, timed.
  double LogicFrame() {
    win32::PumpMessage();
    LogicZaxel::Instance()->mFrameTime = kStep;
    const auto start = std::chrono::steady_clock::now();
    UpdateUnits();
    return MillisecondsSince(start);
  }
  double AIFrame() {
    mHost->core->GetFrameTimer().Tick();
    const auto start = std::chrono::steady_clock::now();
    AIZaxel::Instance()->Update();
    return MillisecondsSince(start);
  }
  int Queens() const { return static_cast<int>(mPairs.size() * 2); }
  int Boids() const { return AIZaxel::Instance()->GetTotalBoids(); }
  int Attacking() const {
    int attacking = 0;
    for (const auto& [a, b] : mPairs) {
      for (const Queen* queen : {a, b}) {
        attacking += queen->mUnit.mAction && queen->mUnit.mAction->GetType() == UnitAction::kAttack;
      }
    }
    return attacking;
  }

 private:
  Queen* MakeQueen(int32_t player, int32_t type, const Vector3& at) {
    Param block(SpawnInfo(SpawnInfo::kQueen, at, player, kBoids, type));
    mHost->core->CallFunction("Game", "Create", block);
    const auto& units = LogicZaxel::Instance()->mGame->GetUnits();
    return static_cast<Queen*>(units.rbegin()->second->GetOwner());
  }
  // As the game controller's match does: every registered unit of every
  // player, by id.
  void UpdateUnits() {
    GameController& game = *LogicZaxel::Instance()->mGame;
    for (const auto& [number, player] : game.GetPlayers()) {
      for (const auto& [id, unit] : player.units) unit->Update();
    }
  }

  std::unique_ptr<test::EngineHost> mHost;
  std::vector<std::pair<Queen*, Queen*>> mPairs;
};

}  // namespace

int main(int argc, char** argv) {
  int frames = kFrames;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) frames = kSmokeFrames;
  }
  // The game clock's fixed step is read once, before any clock exists.
  setenv("ZAXEL_FIXED_DT", "0.016666667", 1);
  if (const char* dir = std::getenv("QV_GAME_DIR")) {
    if (chdir(dir) != 0) std::fprintf(stderr, "cannot enter %s\n", dir);
  }
  Battle battle;
  std::vector<double> logicMs;
  std::vector<double> aiMs;
  int boidSum = 0;
  for (int frame = 0; frame < frames; ++frame) {
    logicMs.push_back(battle.LogicFrame());
    aiMs.push_back(battle.AIFrame());
    boidSum += battle.Boids();
  }
  std::printf("frames=%d attacking=%d mean_boids=%d\n", frames, battle.Attacking(),
              boidSum / std::max(frames, 1));
  std::printf("queens=%d boids=%d logic_ms=%.4f ai_ms=%.4f\n", battle.Queens(), battle.Boids(),
              Median(logicMs), Median(aiMs));
  return 0;
}
