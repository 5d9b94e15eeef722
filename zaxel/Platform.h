#pragma once
// The shell of the process: the splash and main windows, the message pump,
// the two modal error boxes and the operating-system name.

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Win32.h"

class Zaxel;

class Platform {
 public:
  Platform() = default;
  virtual ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  virtual void Print(std::string text) {}
  // The error box with a message and its location.
  virtual void ShowWarning(const std::string& message, const std::string& location);
  // The error box with the expression, its location and a message; returns
  // when it is closed.
  virtual void ShowFatalError(const std::string& expression, const std::string& location,
                              const std::string& message);
  // Takes what the window system has for this frame without waiting; false
  // when the quit message was taken.
  virtual bool PumpMessages();
  virtual std::string GetOSName();
  // Hides the splash, shows the main window and hides the cursor.
  virtual void ShowMainWindow();
  virtual Zaxel* LoadDLLModule(const std::string& file, unsigned value);
  virtual void UnloadDLLModules();

  // Creates the windows and shows the splash.
  void CreateWindows();
  bool IsSplashShown() const { return mSplash; }
  win32::HWND GetSplashWindow() const { return mSplashWindow; }

  // The main window of the current platform, or null.
  static win32::HWND GetMainWindow();
  static Platform* Instance();

 private:
  static void OnEvent(const union SDL_Event& event, void* user);
  void PaintSplash();

  bool mSplash = false;
  std::vector<std::pair<win32::HMODULE, Zaxel*>> mModules;
  win32::HWND mSplashWindow = nullptr;
  win32::HWND mMainWindow = nullptr;
  std::string mOSName;

  friend Platform* CreatePlatform();
  friend void DestroyPlatform();
};

// Builds the shell: windows created, splash shown and painted.
Platform* CreatePlatform();
void DestroyPlatform();

class CoreEngine;
struct ModuleFactories;

// Builds the core, starts it, runs the frame loop and destroys it, and
// returns the program's exit status. A ZException during start-up or while
// the genesis stream is read is shown as "Loading Error in " + its source;
// the engine still shuts down in order and the status is 1, as it is after
// CoreEngine::QuitWithError. Otherwise it is 0.
int RunEngine(Platform* platform, const ModuleFactories* factories = nullptr);
