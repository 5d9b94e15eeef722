/*
 * Owns the process's windows and loaded modules, and drives the engine from start-up to exit
 * status. One current platform is kept in a file-wide pointer, which the static accessors and the
 * window event hook's setup rely on. CreatePlatform publishes it, opens the windows and paints the
 * splash, and DestroyPlatform tears these down before closing video. RunEngine works between those
 * two calls and turns engine exceptions into a dialog and a status of 1.
 */
#include "zaxel/Platform.h"

#include <SDL2/SDL.h>

#include "zaxel/CoreEngine.h"
#include "zaxel/ZException.h"
#include "zaxel/Zaxel.h"

namespace {

Platform* gPlatform = nullptr;

constexpr int kMainWidth = 1024;
constexpr int kMainHeight = 768;
constexpr int kSplashWidth = 450;
constexpr int kSplashHeight = 439;
const char kSplashBitmap[] = "Textures//ZAXEL.bmp";

}  // namespace

Platform::~Platform() {
  // The hook holds a raw pointer to this object, so it goes first, before the windows its events
  // refer to.
  win32::RemoveEventHook(&Platform::OnEvent, this);
  win32::DestroyWindow(mSplashWindow);
  win32::DestroyWindow(mMainWindow);
  if (gPlatform == this) gPlatform = nullptr;
}

Platform* Platform::Instance() { return gPlatform; }

win32::HWND Platform::GetMainWindow() { return gPlatform ? gPlatform->mMainWindow : nullptr; }

void Platform::CreateWindows() {
  mOSName = win32::GetOSName();
  // Both window handles then stay null and no event hook is added, but the system name is already
  // stored.
  if (!win32::InitVideo()) return;  // no display: the engine runs without windows
  win32::RECT monitor;
  int monitorWidth = 0, monitorHeight = 0;
  if (win32::GetPrimaryMonitorRect(&monitor)) {
    monitorWidth = monitor.right - monitor.left;
    monitorHeight = monitor.bottom - monitor.top;
  }
  mMainWindow = win32::CreateMainWindow("Quorvane", 0, 0, kMainWidth, kMainHeight);
  // The offsets are half the splash size, 450 / 2 and 439 / 2 rounded down, which centres it: on a
  // 1920 by 1080 monitor the corner is at 735, 321.
  mSplashWindow = win32::CreateSplashWindow("ZAXEL ENGINE", monitorWidth / 2 - 225,
                                            monitorHeight / 2 - 219, kSplashWidth, kSplashHeight);
  win32::AddEventHook(&Platform::OnEvent, this);
  win32::ShowWindow(mSplashWindow, true);
  win32::ShowWindow(mMainWindow, false);
}

void Platform::PaintSplash() {
  if (mSplash) win32::PaintBitmapFile(mSplashWindow, kSplashBitmap, kSplashWidth, kSplashHeight);
}

void Platform::OnEvent(const SDL_Event& event, void* user) {
  auto* platform = static_cast<Platform*>(user);
  // The null test comes before the ID lookup, so only an exposed splash window is repainted.
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED &&
      platform->mSplashWindow && event.window.windowID == SDL_GetWindowID(platform->mSplashWindow)) {
    platform->PaintSplash();
  }
}

void Platform::ShowWarning(const std::string& message, const std::string& location) {
  win32::ShowErrorDialog(GetMainWindow(), "", location, message);
}

void Platform::ShowFatalError(const std::string& expression, const std::string& location,
                              const std::string& message) {
  win32::ShowErrorDialog(GetMainWindow(), expression, location, message);
}

bool Platform::PumpMessages() { return win32::PumpMessage(); }

std::string Platform::GetOSName() { return mOSName.empty() ? win32::GetOSName() : mOSName; }

void Platform::ShowMainWindow() {
  win32::ShowWindow(mSplashWindow, false);
  win32::ShowWindow(mMainWindow, true);
  // From here on PaintSplash does nothing, even if the hidden splash is exposed again.
  mSplash = false;
  win32::ShowCursor(false);
}

Zaxel* Platform::LoadDLLModule(const std::string& file, unsigned value) {
  win32::HMODULE library = win32::LoadLibraryA(file.c_str());
  if (!library) return nullptr;
  using Factory = Zaxel* (*)(unsigned);
  // The library must export this factory by its exact name. If it is absent or returns null, the
  // library is unloaded again and the caller gets null.
  auto create = reinterpret_cast<Factory>(win32::GetProcAddress(library, "CreateDLLZaxel"));
  Zaxel* module = create ? create(value) : nullptr;
  if (!module) {
    win32::FreeLibrary(library);
    return nullptr;
  }
  mModules.emplace_back(library, module);
  return module;
}

void Platform::UnloadDLLModules() {
  for (auto& [library, module] : mModules) {
    // The module's destructor may run code inside the library, so the object goes before its
    // library is freed.
    delete module;
    win32::FreeLibrary(library);
  }
  mModules.clear();
}

Platform* CreatePlatform() {
  auto* platform = new Platform();
  // Published before the windows are created, so GetMainWindow and Instance already work during
  // creation.
  gPlatform = platform;
  platform->CreateWindows();
  // PaintSplash skips painting while this flag is false, so it is set before the call below.
  platform->mSplash = true;
  // Pump once so the window system maps the splash, then paint it.
  if (win32::HasVideo()) {
    SDL_PumpEvents();
    platform->PaintSplash();
  }
  return platform;
}

void DestroyPlatform() {
  delete gPlatform;
  gPlatform = nullptr;
  win32::ShutdownVideo();
}

int RunEngine(Platform* platform, const ModuleFactories* factories) {
  CoreEngine* core = nullptr;
  auto reportLoadingError = [platform](const ZException& error) {
    platform->ShowWarning(error.GetMessage(), std::string("Loading Error in ") + error.GetSource());
  };
  try {
    core = new CoreEngine(platform, factories);
    core->StartCore();
  } catch (const ZException& error) {
    reportLoadingError(error);
    // Still null if the constructor threw, and deleting null does nothing; if StartCore threw,
    // this destroys the built core.
    delete core;
    return 1;
  }
  int status = 0;
  try {
    core->Run();
    status = core->GetExitCode();
  } catch (const ZException& error) {
    reportLoadingError(error);
    // Falls through to the delete below, so a failed run still destroys the core.
    status = 1;
  }
  delete core;
  return status;
}
