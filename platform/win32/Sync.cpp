#include "platform/win32/Win32.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>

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

std::map<std::string, std::unique_ptr<NamedMutex>>& Registry() {
  static std::map<std::string, std::unique_ptr<NamedMutex>> registry;
  return registry;
}

}  // namespace

HANDLE CreateMutexA(const char* name) {
  std::lock_guard<std::mutex> guard(RegistryLock());
  auto& slot = Registry()[name ? name : ""];
  if (!slot) {
    slot = std::make_unique<NamedMutex>();
    slot->name = name ? name : "";
  }
  ++slot->handles;
  return slot.get();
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
