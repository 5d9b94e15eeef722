#include "Network/NamedMutexLock.h"

#include <chrono>
#include <thread>

namespace {

// How long a waiting socket thread pauses between two tries.
constexpr auto kRetryPause = std::chrono::microseconds(50);

}  // namespace

NamedMutexLock::NamedMutexLock(const char* name) : mMutex(win32::CreateMutexA(name)) {
  win32::WaitForSingleObject(mMutex, win32::INFINITE);
}

NamedMutexLock::~NamedMutexLock() {
  win32::ReleaseMutex(mMutex);
  win32::CloseHandle(mMutex);
}

StoppableLock::StoppableLock(const char* name, const std::atomic<bool>& stopRequested)
    : mMutex(win32::CreateMutexA(name)) {
  while (!stopRequested.load()) {
    if (win32::WaitForSingleObject(mMutex, 0) != win32::WAIT_OBJECT_0) {
      std::this_thread::sleep_for(kRetryPause);
      continue;
    }
    if (!stopRequested.load()) {
      mHeld = true;
      return;
    }
    win32::ReleaseMutex(mMutex);
  }
}

StoppableLock::~StoppableLock() {
  if (mHeld) win32::ReleaseMutex(mMutex);
  win32::CloseHandle(mMutex);
}
