#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/Win32.h"

namespace win32 {
namespace {

struct Registration {
  void* user;
  ExitHook ask;
  ExitHook finish;
};

struct ExitRegistry {
  std::mutex lock;
  std::vector<Registration> entries;
};

// Never destroyed: threads may register or leave while the statics of the
// process are torn down.
ExitRegistry& Registry() {
  static ExitRegistry* registry = new ExitRegistry();
  return *registry;
}

std::atomic<bool> gExiting{false};

// Hooks that start new threads are followed for a few rounds, not forever.
constexpr int kMaxRounds = 4;

}  // namespace

void AddExitHooks(void* user, ExitHook ask, ExitHook finish) {
  ExitRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  for (Registration& entry : registry.entries) {
    if (entry.user == user) {
      entry.ask = ask;
      entry.finish = finish;
      return;
    }
  }
  registry.entries.push_back({user, ask, finish});
}

void RemoveExitHooks(void* user) {
  ExitRegistry& registry = Registry();
  std::lock_guard<std::mutex> guard(registry.lock);
  for (auto entry = registry.entries.begin(); entry != registry.entries.end(); ++entry) {
    if (entry->user == user) {
      registry.entries.erase(entry);
      return;
    }
  }
}

void RunExitHooks() {
  ExitRegistry& registry = Registry();
  for (int round = 0; round < kMaxRounds; ++round) {
    std::vector<Registration> taken;
    {
      std::lock_guard<std::mutex> guard(registry.lock);
      taken.swap(registry.entries);
    }
    if (taken.empty()) return;
    // The lock is not held while hooks run: a finishing thread's owner
    // removes its own registration on the way.
    for (auto entry = taken.rbegin(); entry != taken.rend(); ++entry) {
      if (entry->ask) entry->ask(entry->user);
    }
    for (auto entry = taken.rbegin(); entry != taken.rend(); ++entry) {
      if (entry->finish) entry->finish(entry->user);
    }
  }
}

void ExitProcess(int code) {
  if (gExiting.exchange(true)) {
    // Another thread is ending the process; std::exit must run only once.
    while (true) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  RunExitHooks();
  std::fflush(nullptr);
  std::exit(code);
}

}  // namespace win32
