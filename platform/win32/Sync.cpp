#include "platform/win32/Win32.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace win32 {
namespace {

// Named mutexes are process-local: one recursive mutex per name, shared by
// every handle opened on that name.
struct NamedMutex {
  std::string name;
  std::recursive_timed_mutex mutex;
  int handles = 0;
};

std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

// Looked up by the name as given: opening a mutex that exists (the network
// does it for every message) allocates nothing.
using MutexRegistry = std::map<std::string, std::unique_ptr<NamedMutex>, std::less<>>;

MutexRegistry& Registry() {
  static MutexRegistry registry;
  return registry;
}

}  // namespace

HANDLE CreateMutexA(const char* name) {
  std::string_view key = name ? name : "";
  std::lock_guard<std::mutex> guard(RegistryLock());
  MutexRegistry& registry = Registry();
  auto found = registry.find(key);
  if (found == registry.end()) {
    auto created = std::make_unique<NamedMutex>();
    created->name = key;
    found = registry.emplace(std::string(key), std::move(created)).first;
  }
  ++found->second->handles;
  return found->second.get();
}

uint32_t WaitForSingleObject(HANDLE mutex, uint32_t milliseconds) {
  auto* named = static_cast<NamedMutex*>(mutex);
  if (!named) return WAIT_TIMEOUT;
  if (milliseconds == INFINITE) {
    named->mutex.lock();
    return WAIT_OBJECT_0;
  }
  if (milliseconds == 0) return named->mutex.try_lock() ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  return named->mutex.try_lock_for(std::chrono::milliseconds(milliseconds)) ? WAIT_OBJECT_0
                                                                           : WAIT_TIMEOUT;
}

bool ReleaseMutex(HANDLE mutex) {
  auto* named = static_cast<NamedMutex*>(mutex);
  if (!named) return false;
  named->mutex.unlock();
  return true;
}

bool CloseHandle(HANDLE mutex) {
  auto* named = static_cast<NamedMutex*>(mutex);
  if (!named) return false;
  std::lock_guard<std::mutex> guard(RegistryLock());
  // The mutex object stays in the registry: a thread may still be inside it.
  if (named->handles > 0) --named->handles;
  return true;
}

}  // namespace win32
