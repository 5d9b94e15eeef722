#include "Network/Thread.h"

#include <chrono>
#include <system_error>

#include "platform/win32/Win32.h"
#include "zaxel/Timer.h"

namespace {

void ThreadEntry(std::shared_ptr<ThreadControl> control, std::function<void(ThreadControl&)> body) {
  control->state = 2;
  body(*control);
  control->running = false;
  control->state = 0;
}

}  // namespace

Thread::Thread() : mControl(std::make_shared<ThreadControl>()) {}

Thread::~Thread() { Stop(); }

std::string Thread::GetName() const { return "Thread ID " + std::to_string(mId); }

bool Thread::Start() {
  if (mHandle.joinable()) Stop();
  mControl->stopRequested = false;
  mControl->state = 1;
  mControl->running = true;
  try {
    mHandle = std::thread(ThreadEntry, mControl, MakeBody());
  } catch (const std::system_error&) {
    mControl->running = false;
    mControl->state = 0;
    return false;
  }
  mId = static_cast<uint32_t>(std::hash<std::thread::id>()(mHandle.get_id()));
  // A fatal exit never reaches the owner's destructor: the process stops the
  // thread itself, every thread asked first so that their waits overlap.
  win32::AddExitHooks(
      this, [](void* user) { static_cast<Thread*>(user)->RequestStop(); },
      [](void* user) { static_cast<Thread*>(user)->Stop(); });
  return true;
}

void Thread::RequestStop() {
  mControl->stopRequested = true;
  mControl->running = false;
}

void Thread::Stop() {
  RequestStop();
  if (!mHandle.joinable()) return;
  win32::RemoveExitHooks(this);
  if (mHandle.get_id() == std::this_thread::get_id()) {
    // Stopped from its own body (a fatal exit on this thread): it ends when
    // the body returns.
    mHandle.detach();
    return;
  }
  while (mControl->state.load() == 1) std::this_thread::yield();
  if (mControl->state.load() != 0) WaitForStop();
  if (mControl->state.load() == 0) {
    mHandle.join();
    return;
  }
  // Still running after the time-out: let it go with what it holds.
  mHandle.detach();
  mControl = std::make_shared<ThreadControl>();
  OnAbandoned();
}

bool Thread::WaitForStop() {
  Timer stopwatch;
  mControl->running = false;
  while (mControl->state.load() != 0) {
    stopwatch.Update();
    if (stopwatch.GetElapsed() >= mStopTimeout) break;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return mControl->state.load() == 0;
}
