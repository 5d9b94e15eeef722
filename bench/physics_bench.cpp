// Times the physics step: 1,000 moving and 200 static colliders (radius 1 to
// 5) over a hilly 257 x 257 height map, 10,000 dead boids and 10 plosions,
// in quad-tree mode and in list mode, on one core. "--smoke" runs a short
// scenario; "--quad-only" skips the list mode (for profiling). The last line
// holds the figures as name=value pairs. The digests cover every contact the
// colliders reported and the state of every body and dead boid after the
// last step: a change that must keep the results to the bit keeps both.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "PhysicsBenchWorld.h"

namespace {

std::atomic<uint64_t> gAllocations{0};

constexpr int kWarmUpSteps = 5;
constexpr int kContactCheckInterval = 100;

struct RunResult {
  double medianMs = 0.0;
  double allocationsPerStep = 0.0;
  bool sameContacts = true;
  uint64_t contacts = 0;
  uint64_t contactDigest = 0;
  uint64_t stateDigest = 0;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

RunResult Run(const bench::Scenario& scenario, bool useQuadTree) {
  bench::World world(scenario, useQuadTree, 12345u);
  RunResult result;
  std::vector<double> stepMs;
  stepMs.reserve(static_cast<size_t>(scenario.steps));
  uint64_t allocations = 0;
  for (int step = 0; step < scenario.steps; ++step) {
    if (useQuadTree && step % kContactCheckInterval == 0) {
      result.sameContacts = world.QuadTreeFindsEveryContact() && result.sameContacts;
    }
    uint64_t before = gAllocations.load(std::memory_order_relaxed);
    auto start = std::chrono::steady_clock::now();
    world.Step();
    auto end = std::chrono::steady_clock::now();
    if (step >= kWarmUpSteps) allocations += gAllocations.load(std::memory_order_relaxed) - before;
    stepMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  result.contacts = world.ContactCount();
  result.contactDigest = world.ContactDigest();
  result.stateDigest = world.StateDigest();
  result.medianMs = Median(stepMs);
  int counted = std::max(1, scenario.steps - kWarmUpSteps);
  result.allocationsPerStep = static_cast<double>(allocations) / counted;
  return result;
}

}  // namespace

void* operator new(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }

int main(int argc, char** argv) {
  bench::Scenario scenario;
  bool quadOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0) scenario.steps = 20;
    if (std::strcmp(argv[i], "--quad-only") == 0) quadOnly = true;
  }
  RunResult quad = Run(scenario, true);
  RunResult list = quadOnly ? RunResult{} : Run(scenario, false);
  std::printf("steps=%d moving=%d static=%d dead_boids=%d plosions=%d depth=%d\n", scenario.steps,
              scenario.movingBodies, scenario.staticBodies, scenario.deadBoids, scenario.plosions,
              scenario.quadTreeDepth);
  std::printf("allocs_per_step_quad=%.2f allocs_per_step_list=%.2f\n", quad.allocationsPerStep,
              list.allocationsPerStep);
  std::printf("contacts_quad=%" PRIu64 " contacts_list=%" PRIu64 "\n", quad.contacts, list.contacts);
  std::printf(
      "step_ms_quad=%.3f step_ms_list=%.3f list_over_quad=%.2f same_contacts=%s contacts_digest_quad=%016" PRIx64
      " state_digest_quad=%016" PRIx64 " contacts_digest_list=%016" PRIx64 " state_digest_list=%016" PRIx64 "\n",
      quad.medianMs, list.medianMs, quad.medianMs > 0.0 ? list.medianMs / quad.medianMs : 0.0,
      quad.sameContacts ? "yes" : "no", quad.contactDigest, quad.stateDigest, list.contactDigest, list.stateDigest);
  return 0;
}
