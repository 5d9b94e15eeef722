#pragma once
// Our stand-in for the parts of Win32 the engine uses: windows, the message
// pump, dialogs and message boxes, the high-resolution counter, the OS name,
// module loading, named mutexes and the folder search. Built over SDL2 and
// POSIX. Everything here works without a display: windows are then absent
// and dialogs print to stderr.

#include <cstdint>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace win32 {

using HWND = SDL_Window*;
using HMODULE = void*;
using HANDLE = void*;

struct RECT {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
  int32_t x = 0, y = 0;
};

// ---- settings of the platform layer (environment variables) ----

// ZAXEL_DIALOGS=stderr, or no display: dialogs print instead of blocking.
bool DialogsToStderr();
// ZAXEL_QUIT_AFTER=N: the pump reports quit after N frames (0 = never).
uint64_t QuitAfterFrames();
// ZAXEL_FIXED_DT=S: the frame clock advances by S seconds per frame (0 = real time).
double FixedFrameStep();
// ZAXEL_FRAME_JITTER=S: with ZAXEL_FIXED_DT, each frame's time varies by up to
// S seconds either way (repeatably) while the clock keeps the fixed pace.
double FrameJitter();

// ---- windows ----

// Starts the video subsystem; false when there is no display (everything
// below then works on absent windows).
bool InitVideo();
bool HasVideo();
void ShutdownVideo();

bool GetPrimaryMonitorRect(RECT* rect);
// The game window: resizable frame, OpenGL capable, created hidden.
HWND CreateMainWindow(const char* title, int x, int y, int width, int height);
// The splash: a borderless window, created hidden.
HWND CreateSplashWindow(const char* title, int x, int y, int width, int height);
void ShowWindow(HWND window, bool show);
void DestroyWindow(HWND window);
// Draws a BMP file into a window at 0,0, width x height pixels of it; false
// when the file cannot be loaded (the window is then left unpainted).
bool PaintBitmapFile(HWND window, const char* file, int width, int height);
void ShowCursor(bool show);
bool GetClientRect(HWND window, RECT* rect);
// Cursor position in client pixels of the window.
bool GetCursorClientPos(HWND window, POINT* point);
// Puts the cursor at client pixels of the window.
bool SetCursorClientPos(HWND window, POINT point);
// Left and top edges are inside, right and bottom outside.
bool PtInRect(const RECT* rect, POINT point);

// ---- messages ----

// Takes what the window system has for us this frame without waiting: every
// pending event is handed to the event hooks; the frame hooks run first.
// Returns false when the quit message was taken (window closed, SDL quit,
// or ZAXEL_QUIT_AFTER reached).
bool PumpMessage();
// Posts the quit message: the next PumpMessage returns false.
void PostQuitMessage();
// Frames taken by PumpMessage so far (the frame being run is this number).
uint64_t GetFrameNumber();

using EventHook = void (*)(const SDL_Event& event, void* user);
using FrameHook = void (*)(uint64_t frame, void* user);
void AddEventHook(EventHook hook, void* user);
void RemoveEventHook(EventHook hook, void* user);
void AddFrameHook(FrameHook hook, void* user);
void RemoveFrameHook(FrameHook hook, void* user);

// ---- dialogs ----

enum : unsigned {
  MB_OK = 0x0,
  MB_ICONEXCLAMATION = 0x30,
};
enum : int {
  IDOK = 1,
};
// Button ids of the error dialog.
enum : int {
  ID_DEBUG = 1,
  ID_EXIT = 105,
};

int MessageBoxA(HWND owner, const char* text, const char* caption, unsigned type);
// The engine's error box "ZAXEL Error": Expression, Location, Error Message,
// buttons Debug and Exit. Returns the button pressed (ID_DEBUG or ID_EXIT).
int ShowErrorDialog(HWND owner, const std::string& expression, const std::string& location,
                    const std::string& message);

// ---- time ----

bool QueryPerformanceFrequency(int64_t* frequency);
bool QueryPerformanceCounter(int64_t* count);
// The counter the game clock reads: the performance counter, or with
// ZAXEL_FIXED_DT a counter that advances by the fixed step once per frame.
bool QueryFrameCounter(int64_t* count);
void Sleep(uint32_t milliseconds);

// ---- system ----

// "Linux <release>" from uname.
std::string GetOSName();

// Every line the engine's console prints is offered to one observer, on
// the thread that printed it (the input script's waits watch for lines).
using ConsoleLineObserver = void (*)(const std::string& line);
void SetConsoleLineObserver(ConsoleLineObserver observer);
void NotifyConsoleLine(const std::string& line);

// A capture of the back buffer asked for by name (the input script's
// "capture" lines); the device takes it when the frame is shown.
void RequestCapture(const std::string& name);
// The oldest request not taken yet; false when there is none.
bool TakeCaptureRequest(std::string* name);

HMODULE LoadLibraryA(const char* file);
void* GetProcAddress(HMODULE module, const char* name);
void FreeLibrary(HMODULE module);

// ---- named mutexes (process-local, recursive) ----

constexpr uint32_t INFINITE = 0xFFFFFFFFu;
constexpr uint32_t WAIT_OBJECT_0 = 0;
constexpr uint32_t WAIT_TIMEOUT = 258;

HANDLE CreateMutexA(const char* name);
uint32_t WaitForSingleObject(HANDLE mutex, uint32_t milliseconds);
bool ReleaseMutex(HANDLE mutex);
bool CloseHandle(HANDLE mutex);

// ---- process exit ----

// What must end before the process does: chiefly the threads the layer and
// the engine start (sound streams, sockets). A std::thread still joinable
// when the static destructors run ends the process with std::terminate, and
// a thread left running meets the statics while they are torn down, so every
// exit path goes through ExitProcess. It first calls every registered `ask`
// (the threads then wind down side by side), then every `finish` (which
// waits for its thread), the newest registration first.
using ExitHook = void (*)(void* user);
// One registration per user; registering a user again replaces its hooks.
// `ask` may be null.
void AddExitHooks(void* user, ExitHook ask, ExitHook finish);
void RemoveExitHooks(void* user);
// Runs the registered hooks, each once, and forgets them.
void RunExitHooks();
// Runs the exit hooks, then ends the process with the code. A second
// caller (another thread) waits for the first to end the process.
[[noreturn]] void ExitProcess(int code);

// ---- folder search ----

constexpr uint32_t ERROR_NO_MORE_FILES = 18;
constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr uintptr_t INVALID_HANDLE_VALUE = ~uintptr_t(0);

struct WIN32_FIND_DATAA {
  char cFileName[260] = {};
};

// Pattern: a folder prefix and a file pattern with '*' and '?', matched
// case-insensitively ("Music\\*.mp3" and "Music/*.MP3" alike). No shell is
// involved. Entries come sorted by name.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
bool FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
bool FindClose(HANDLE search);
uint32_t GetLastError();

}  // namespace win32
