/*
 * Runs the windows, the cursor and the per-frame event pump over SDL. InitVideo sets the flag that
 * the monitor and window creation calls test; without it they hand out no window, and calls given
 * a null window do nothing or return false. Each PumpMessage counts a frame, runs the frame hooks,
 * drains SDL's queue through the event hooks and then answers whether quit was posted. The state
 * is held in statics without a lock, so calls must not overlap between threads.
 */
#include "platform/win32/Win32.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace win32 {
namespace {

bool gVideo = false;
bool gQuitPosted = false;
uint64_t gFrame = 0;
HWND gMainWindow = nullptr;

std::vector<std::pair<EventHook, void*>> gEventHooks;
std::vector<std::pair<FrameHook, void*>> gFrameHooks;

// Function and user pointer together identify a hook: the same pair is kept once, while one
// function may serve several users. Hooks run in the order they were added.
template <class Hook>
void AddHook(std::vector<std::pair<Hook, void*>>& list, Hook hook, void* user) {
  auto entry = std::make_pair(hook, user);
  if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
}

template <class Hook>
void RemoveHook(std::vector<std::pair<Hook, void*>>& list, Hook hook, void* user) {
  list.erase(std::remove(list.begin(), list.end(), std::make_pair(hook, user)), list.end());
}

// SDL sends SDL_QUIT by itself only when the last window closes, so this test lets closing the
// main window end the pump while another window is still open.
bool IsCloseOfMainWindow(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT || event.window.event != SDL_WINDOWEVENT_CLOSE) return false;
  return gMainWindow && SDL_GetWindowID(gMainWindow) == event.window.windowID;
}

}  // namespace

bool InitVideo() {
  // SDL counts subsystem starts, so a second start would need a second quit; the flag keeps the
  // pair balanced.
  if (gVideo) return true;
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  gVideo = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  return gVideo;
}

bool HasVideo() { return gVideo; }

void ShutdownVideo() {
  if (!gVideo) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  gVideo = false;
  gMainWindow = nullptr;
}

bool GetPrimaryMonitorRect(RECT* rect) {
  SDL_Rect bounds;
  // The rectangle is written only on success. Its right and bottom lie just outside: a 1920 by
  // 1080 display at 0,0 gives 1920 and 1080.
  if (!gVideo || SDL_GetDisplayBounds(0, &bounds) != 0) return false;
  rect->left = bounds.x;
  rect->top = bounds.y;
  rect->right = bounds.x + bounds.w;
  rect->bottom = bounds.y + bounds.h;
  return true;
}

HWND CreateMainWindow(const char* title, int x, int y, int width, int height) {
  if (!gVideo) return nullptr;
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
  HWND window = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL);
  // A display without OpenGL still gets its window; the graphics module
  // then reports that it cannot create its device.
  if (!window) window = SDL_CreateWindow(title, x, y, width, height, flags);
  // The first window made becomes the one whose closing means quit; later ones do not replace it
  // until DestroyWindow clears it.
  if (window && !gMainWindow) gMainWindow = window;
  return window;
}

HWND CreateSplashWindow(const char* title, int x, int y, int width, int height) {
  if (!gVideo) return nullptr;
  return SDL_CreateWindow(title, x, y, width, height,
                          SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR);
}

void ShowWindow(HWND window, bool show) {
  if (!window) return;
  if (show) {
    SDL_ShowWindow(window);
  } else {
    SDL_HideWindow(window);
  }
}

void DestroyWindow(HWND window) {
  if (!window) return;
  // Forgotten before it is destroyed, so IsCloseOfMainWindow never asks SDL about a dead window.
  if (window == gMainWindow) gMainWindow = nullptr;
  SDL_DestroyWindow(window);
}

bool PaintBitmapFile(HWND window, const char* file, int width, int height) {
  SDL_Surface* bitmap = SDL_LoadBMP(file);
  if (!bitmap) return false;
  bool painted = false;
  if (window) {
    if (SDL_Surface* target = SDL_GetWindowSurface(window)) {
      SDL_Rect source{0, 0, width, height};
      SDL_Rect dest{0, 0, width, height};
      // The blit changes only the window's surface in memory; the update brings it to the screen,
      // so both must succeed.
      painted = SDL_BlitSurface(bitmap, &source, target, &dest) == 0 &&
                SDL_UpdateWindowSurface(window) == 0;
    }
  }
  SDL_FreeSurface(bitmap);
  return painted;
}

void ShowCursor(bool show) {
  if (gVideo) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool GetClientRect(HWND window, RECT* rect) {
  if (!window) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  *rect = RECT{0, 0, w, h};
  return true;
}

bool GetCursorClientPos(HWND window, POINT* point) {
  if (!window) return false;
  // Over the window, SDL's own position of the pointer is exact; the global
  // one is cached on X11 and lags behind pointer moves of other clients.
  if (SDL_GetMouseFocus() == window) {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    *point = POINT{x, y};
    return true;
  }
  // Elsewhere on the desktop the position is taken relative to the window: a pointer at 500 with
  // the window at 200 gives 300, and one left of the window gives a negative x.
  int gx = 0, gy = 0, wx = 0, wy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(window, &wx, &wy);
  point->x = gx - wx;
  point->y = gy - wy;
  return true;
}

bool SetCursorClientPos(HWND window, POINT point) {
  if (!window) return false;
  SDL_WarpMouseInWindow(window, point.x, point.y);
  return true;
}

bool PtInRect(const RECT* rect, POINT point) {
  return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
         point.y < rect->bottom;
}

bool PumpMessage() {
  ++gFrame;
  // Hooks may add or remove hooks; walk a copy.
  auto frameHooks = gFrameHooks;
  // Because of the copy, a hook removed by an earlier one is still called in this round, so its
  // user pointer must stay valid until the round ends.
  for (auto& [hook, user] : frameHooks) hook(gFrame, user);

  if (gVideo) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      // Copied anew for each event, so a change to the hooks counts from the next event on.
      auto eventHooks = gEventHooks;
      for (auto& [hook, user] : eventHooks) hook(event, user);
      if (event.type == SDL_QUIT || IsCloseOfMainWindow(event)) gQuitPosted = true;
    }
  }
  uint64_t quitAfter = QuitAfterFrames();
  // The comparison is strict so that N whole frames run: with 3, pumps 1 to 3 return true and the
  // fourth returns false.
  if (quitAfter != 0 && gFrame > quitAfter) gQuitPosted = true;
  return !gQuitPosted;
}

void PostQuitMessage() { gQuitPosted = true; }

uint64_t GetFrameNumber() { return gFrame; }

void AddEventHook(EventHook hook, void* user) { AddHook(gEventHooks, hook, user); }
void RemoveEventHook(EventHook hook, void* user) { RemoveHook(gEventHooks, hook, user); }
void AddFrameHook(FrameHook hook, void* user) { AddHook(gFrameHooks, hook, user); }
void RemoveFrameHook(FrameHook hook, void* user) { RemoveHook(gFrameHooks, hook, user); }

}  // namespace win32
