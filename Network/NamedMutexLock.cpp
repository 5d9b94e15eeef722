#include "Network/NamedMutexLock.h"

namespace {

// How long a waiting socket thread waits for the mutex before it looks at
// its stop flag again. The wait ends as soon as the mutex is released.
constexpr uint32_t kStopCheckMs = 1;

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
    if (win32::WaitForSingleObject(mMutex, kStopCheckMs) != win32::WAIT_OBJECT_0) continue;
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
