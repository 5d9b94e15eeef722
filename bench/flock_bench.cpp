// flock_bench [--smoke]: 40 flocks of 250 boids (10,000) through the AI
// module's update on one core, on a fixed 1/60 s step, for 600 frames: 10
// swarming, 10 forming on the 984-point logo, and 10 pairs of which one
// attacks and the other holds a turning attack formation, each attacking the
// other. --smoke runs 30 frames. Per-state figures come first; the last line
// holds the totals as name=value pairs.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ai/AIZaxel.h"
#include "ai/Attachable.h"
#include "ai/FlockController.h"
#include "logic/units/AbilityInfo.h"
#include "platform/win32/Win32.h"
#include "support/EngineHost.h"

namespace {

constexpr int kFlocksPerState = 10;
constexpr int kBoidsPerFlock = 250;
constexpr int kFrames = 600;
constexpr int kSmokeFrames = 30;
constexpr float kSpacing = 60.0f;

class BenchUnit : public CogOf<BenchUnit, PositionalCog> {
 public:
  static void Register(CogClass& type) {
    type.AddComponent<&BenchUnit::flock>(FlockController::kCompID);
    type.AddComponent<&BenchUnit::attachable>(Attachable::kCompID);
    type.AddComponent<&BenchUnit::ability>(AbilityInfo::kCompID);
  }
  FlockController flock;
  Attachable attachable;
  AbilityInfo ability;
};

CogTypeRegistrar<BenchUnit> sBenchUnit("FlockBenchUnit");

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

class World {
 public:
  World() {
    ModuleFactories factories = test::StubModules();
    factories.ai = &CreateAIZaxel;
    mHost = std::make_unique<test::EngineHost>(factories);
    mHost->platform.echo = true;
    mHost->Start();
    SeedRandom(12345u);
    for (int i = 0; i < kFlocksPerState; ++i) {
      const float z = i * kSpacing;
      Add("swarm", Unit(Vector3(0, 20, z), ""));
      BenchUnit* logo = Unit(Vector3(kSpacing, 20, z), "DmMeshes/FerolanLogo.ZM");
      logo->flock.AddAttachValue(logo, kBoidsPerFlock, 0);
      Add("form", logo);
      BenchUnit* attacker = Unit(Vector3(2 * kSpacing, 20, z), "DmMeshes/SmallGeosphere.ZM");
      BenchUnit* holder = Unit(Vector3(2 * kSpacing + 30, 20, z), "DmMeshes/SmallGeosphere.ZM");
      holder->ability.AttackingMeshRotationSpeed = 1.5f;
      attacker->flock.AddAttach(holder, 0);
      holder->flock.AddAttach(attacker, 0);
      Add("attack", attacker);
      Add("attackFormation", holder);
    }
  }
  ~World() {
    mHost->core->GetCogControl().DestroyAll();
    mHost.reset();
  }

  // One frame of the fixed clock, then the module's update alone, timed.
  double Frame() {
    win32::PumpMessage();
    mHost->core->GetFrameTimer().Tick();
    const auto start = std::chrono::steady_clock::now();
    AIZaxel::Instance()->Update();
    return MillisecondsSince(start);
  }
  // Each state's flocks updated alone, for the breakdown.
  std::map<std::string, double> StateMilliseconds() {
    std::map<std::string, double> ms;
    for (auto& [state, units] : mByState) {
      const auto start = std::chrono::steady_clock::now();
      for (BenchUnit* unit : units) unit->flock.Update();
      ms[state] = MillisecondsSince(start);
    }
    return ms;
  }
  int Boids() const { return AIZaxel::Instance()->GetTotalBoids(); }
  bool MeshesLoaded() const { return mMeshesLoaded; }

 private:
  BenchUnit* Unit(const Vector3& position, const std::string& mesh) {
    auto* unit = static_cast<BenchUnit*>(mHost->core->GetCogControl().CreateCog("FlockBenchUnit"));
    unit->Position = position;
    if (!mesh.empty()) unit->attachable.MeshFileName = mesh;
    unit->Setup(0);
    if (!mesh.empty() && !unit->attachable.GetMesh()) mMeshesLoaded = false;
    unit->flock.AddBoids(kBoidsPerFlock, 0);
    return unit;
  }
  void Add(const std::string& state, BenchUnit* unit) {
    unit->flock.SetState(state, 0);
    mByState[state].push_back(unit);
  }

  std::unique_ptr<test::EngineHost> mHost;
  std::map<std::string, std::vector<BenchUnit*>> mByState;
  bool mMeshesLoaded = true;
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
  World world;
  if (!world.MeshesLoaded()) {
    std::fprintf(stderr,
                 "the shape meshes are missing: run in the staged game folder (QV_GAME_DIR)\n");
    return 1;
  }
  std::vector<double> frameMs;
  std::map<std::string, std::vector<double>> stateMs;
  frameMs.reserve(static_cast<size_t>(frames));
  for (int frame = 0; frame < frames; ++frame) frameMs.push_back(world.Frame());
  // The breakdown runs after the timed frames, on the flocks as they stand.
  for (int frame = 0; frame < std::min(frames, 60); ++frame) {
    win32::PumpMessage();
    for (auto& [state, ms] : world.StateMilliseconds()) stateMs[state].push_back(ms);
  }
  for (auto& [state, ms] : stateMs) {
    std::printf("state=%s flocks=%d ms_per_frame=%.4f\n", state.c_str(), kFlocksPerState,
                Median(ms));
  }
  const int boids = world.Boids();
  const double median = Median(frameMs);
  std::printf("frames=%d flocks=%d\n", frames, 4 * kFlocksPerState);
  std::printf("boids=%d ms_per_frame=%.4f ns_per_boid=%.1f\n", boids, median, median * 1e6 / boids);
  return 0;
}
