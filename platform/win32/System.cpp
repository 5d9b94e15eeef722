/*
 * Builds the OS name from uname, queues capture names, passes console lines to an observer and
 * loads modules through the dl calls. The capture queue is first in, first out behind one mutex,
 * so asking and taking may happen on different threads. The observer is one atomic pointer, so
 * setting it replaces the previous one.
 */
#include "platform/win32/Win32.h"

#include <dlfcn.h>
#include <sys/utsname.h>

#include <atomic>
#include <deque>
#include <mutex>

namespace win32 {

std::string GetOSName() {
  utsname name{};
  if (uname(&name) != 0) return "Unknow";
  return std::string(name.sysname) + " " + name.release;
}

namespace {
std::atomic<ConsoleLineObserver> gConsoleObserver{nullptr};
std::mutex gCaptureLock;
std::deque<std::string> gCaptureRequests;
}  // namespace

void RequestCapture(const std::string& name) {
  std::lock_guard<std::mutex> guard(gCaptureLock);
  gCaptureRequests.push_back(name);
}

bool TakeCaptureRequest(std::string* name) {
  std::lock_guard<std::mutex> guard(gCaptureLock);
  if (gCaptureRequests.empty()) return false;
  *name = std::move(gCaptureRequests.front());
  gCaptureRequests.pop_front();
  return true;
}

void SetConsoleLineObserver(ConsoleLineObserver observer) { gConsoleObserver = observer; }

void NotifyConsoleLine(const std::string& line) {
  // Loaded once into a local, so a change to null on another thread cannot fall between the test
  // and the call.
  if (ConsoleLineObserver observer = gConsoleObserver.load()) observer(line);
}

// RTLD_NOW resolves the module's symbols here, so a missing one fails the load instead of a later
// call.
HMODULE LoadLibraryA(const char* file) { return dlopen(file, RTLD_NOW | RTLD_LOCAL); }

void* GetProcAddress(HMODULE module, const char* name) {
  return module ? dlsym(module, name) : nullptr;
}

void FreeLibrary(HMODULE module) {
  if (module) dlclose(module);
}

}  // namespace win32
