#include "Network/NamedMutexLock.h"

namespace {

// How often a waiting socket thread looks at its stop flag.
constexpr uint32_t kStopCheckMs = 5;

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
