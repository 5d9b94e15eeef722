// match_bench [--smoke] [--frames N]: a whole match on the shipped level
// (Data/LevelTwo.xml) with the real graphics, physics, AI, network and
// logic modules, player 1 driven by the bot code and seven bots against
// it. At frame 0 extra queens ("Create") raise the match to at least
// 10,000 boids; then 3,600 frames run on a fixed 1/60 s step, seeded.
// Each module's update is timed on its own: sim is the physics, AI, logic
// and network updates of a frame, graphics apart (its processor time is
// printed too: on a busy machine the wall clock counts waits for a core).
// --smoke runs 60 frames.
// Run under xvfb-run in the staged game folder (QV_GAME_DIR). The last line
// holds the figures as name=value pairs.

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Network/NetworkZaxel.h"
#include "ai/AIZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "logic/GameController.h"
#include "logic/LevelData.h"
#include "logic/LogicZaxel.h"
#include "logic/SpawnInfo.h"
#include "physics/PhysicsZaxel.h"
#include "platform/win32/Win32.h"
#include "support/EngineHost.h"
#include "zaxel/ZaxelMath.h"

namespace {

constexpr int kFrames = 3600;
constexpr int kSmokeFrames = 60;
constexpr int kTargetBoids = 10000;
constexpr int kExtraQueensPerPlayer = 3;
constexpr float kQueenSpacing = 12.0f;
constexpr unsigned kSeed = 20261219u;

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t at =
      std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
  return values[at];
}

double Median(const std::vector<double>& values) { return Percentile(values, 0.5); }

template <class F>
double Timed(F&& update) {
  const auto start = std::chrono::steady_clock::now();
  update();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// This thread's processor time: on a busy machine the wall clock also counts
// the spans the thread waited for a core.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

struct FrameTimes {
  std::vector<double> sim, physics, ai, logic, network, render;
  // The simulation's processor time per frame.
  std::vector<double> simCpu;
};

class Match {
 public:
  Match() {
    ModuleFactories factories = test::StubModules();
    factories.graphics = &CreateGraphicsZaxel;
    factories.physics = &CreatePhysicsZaxel;
    factories.ai = &CreateAIZaxel;
    factories.network = &CreateNetworkZaxel;
    factories.logic = &CreateLogicZaxel;
    mHost = std::make_unique<test::EngineHost>(factories);
    mHost->Start();
    mHost->core->ReadGenesisStream();
    SeedRandom(kSeed);
    GameController& game = *LogicZaxel::Instance()->mGame;
    game.SinglePlayer();  // every other slot a bot
    game.mSettings.mMapFile = "Data/LevelTwo.xml";
    game.StartGame();
    AIZaxel::Instance()->AddBot(1);
    RaiseBoids(game);
  }
  ~Match() {
    mHost->core->GetCogControl().DestroyAll();
    mHost.reset();
  }

  // The core's frame, with each module's update timed apart. The audio and
  // IO modules are stand-ins here.
  void Frame(FrameTimes& times) {
    win32::PumpMessage();
    CoreEngine& core = *mHost->core;
    core.GetConsole().FlushQueued();
    core.GetCoreTimer().Update();
    core.GetFrameTimer().Tick();
    core.RunTimedCalls();
    const double render = Timed([] { GraphicsZaxel::Instance()->Update(); });
    const double cpuStart = ThreadCpuMs();
    const double physics = Timed([] { PhysicsZaxel::Instance()->Update(); });
    const double ai = Timed([] { AIZaxel::Instance()->Update(); });
    const double logic = Timed([] { LogicZaxel::Instance()->Update(); });
    const double network = Timed([] { NetworkZaxel::Instance()->Update(); });
    times.simCpu.push_back(ThreadCpuMs() - cpuStart);
    core.GetCogControl().FlushDestroyed();
    times.render.push_back(render);
    times.physics.push_back(physics);
    times.ai.push_back(ai);
    times.logic.push_back(logic);
    times.network.push_back(network);
    times.sim.push_back(physics + ai + logic + network);
  }

  int Boids() const { return AIZaxel::Instance()->GetTotalBoids(); }
  bool Ended() const { return LogicZaxel::Instance()->mInMenu; }

 private:
  // Extra queens beside each player's start place, enough for the target.
  void RaiseBoids(GameController& game) {
    const LevelData* level = game.GetLevel();
    if (!level || level->mStartNodes.empty()) return;
    const int players = static_cast<int>(std::min<size_t>(level->mStartNodes.size(), 8));
    const int missing = std::max(0, kTargetBoids - Boids());
    const int queens = players * kExtraQueensPerPlayer;
    const int each = (missing + queens - 1) / queens;
    for (int player = 1; player <= players; ++player) {
      const Vector3& start = level->mStartNodes[static_cast<size_t>(player) - 1];
      for (int q = 0; q < kExtraQueensPerPlayer; ++q) {
        const Vector3 at = start + Vector3(kQueenSpacing * static_cast<float>(q + 1), 0.0f, kQueenSpacing);
        Param block(SpawnInfo(SpawnInfo::kQueen, at, player, each, q % 3));
        mHost->core->CallFunction("Game", "Create", block);
      }
    }
  }

  std::unique_ptr<test::EngineHost> mHost;
};

}  // namespace

int main(int argc, char** argv) {
  int frames = kFrames;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) frames = kSmokeFrames;
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
  }
  setenv("ZAXEL_FIXED_DT", "0.016666667", 1);
  setenv("ZAXEL_DIALOGS", "stderr", 0);
  if (const char* dir = std::getenv("QV_GAME_DIR")) {
    if (chdir(dir) != 0) std::fprintf(stderr, "cannot enter %s\n", dir);
  }
  Match match;
  FrameTimes times;
  int peak = match.Boids();
  const int start = peak;
  int run = 0;
  for (; run < frames && !match.Ended(); ++run) {
    match.Frame(times);
    peak = std::max(peak, match.Boids());
  }
  std::printf("boids at frame 0: %d, at the end: %d%s\n", start, match.Boids(),
              match.Ended() ? " (the match ended)" : "");
  const double sim = Median(times.sim);
  auto share = [sim](const std::vector<double>& part) {
    return sim > 0.0 ? 100.0 * Median(part) / sim : 0.0;
  };
  std::printf("shares of sim: physics %.0f%%, ai %.0f%%, logic %.0f%%, network %.0f%%\n",
              share(times.physics), share(times.ai), share(times.logic), share(times.network));
  // Where the slow frames come from: each module's own 99th percentile and
  // slowest frame.
  std::printf(
      "p99 (max) of each: physics %.3f (%.3f), ai %.3f (%.3f), logic %.3f (%.3f), network %.3f (%.3f)\n",
      Percentile(times.physics, 0.99), Percentile(times.physics, 1.0), Percentile(times.ai, 0.99),
      Percentile(times.ai, 1.0), Percentile(times.logic, 0.99), Percentile(times.logic, 1.0),
      Percentile(times.network, 0.99), Percentile(times.network, 1.0));
  std::printf("processor time of sim: median %.3f, p99 %.3f\n", Median(times.simCpu),
              Percentile(times.simCpu, 0.99));
  std::printf(
      "frames=%d peak_boids=%d sim_ms=%.3f sim_p99=%.3f physics_ms=%.3f ai_ms=%.3f logic_ms=%.3f "
      "render_ms=%.3f\n",
      run, peak, sim, Percentile(times.sim, 0.99), Median(times.physics), Median(times.ai),
      Median(times.logic), Median(times.render));
  return 0;
}
