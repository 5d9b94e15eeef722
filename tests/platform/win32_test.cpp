/*
 * Drives the platform layer's Win32-style calls on a POSIX host and checks the results against
 * real files, threads, SDL windows and child processes. The window tests share a fixture that
 * picks the video driver through the environment, so it has to run before CreatePlatform, and each
 * of them ends with DestroyPlatform. File tests use relative paths while a ScratchDir is alive.
 * Two tests depend on process-wide state: the exit hooks end their process, so they run in a
 * death-test child, and the clock test must be first to read its settings.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <set>
#include <thread>

#include "platform/win32/Files.h"
#include "platform/win32/Win32.h"
#include "support/EngineHost.h"
#include "zaxel/Platform.h"

namespace {

// The shell over SDL's dummy video driver: real windows and surfaces, no
// display needed.
class Shell : public ::testing::Test {
 protected:
  // SDL reads this variable when its video part starts, so it must be set before CreatePlatform;
  // the 1 replaces a value already in the environment.
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
  test::ScratchDir scratch;
};

// Only the Textures folder is created, so path must lie in it or in a folder that exists.
void WriteSplash(const char* path) {
  std::filesystem::create_directories("Textures");
  SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 450, 439, 24, SDL_PIXELFORMAT_RGB24);
  SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 200, 40, 10));
  // The green corner makes the picture asymmetric: a flipped or shifted splash would show the
  // wrong colour at (2, 2).
  SDL_Rect corner{0, 0, 10, 10};
  SDL_FillRect(image, &corner, SDL_MapRGB(image->format, 0, 255, 0));
  SDL_SaveBMP(image, path);
  SDL_FreeSurface(image);
}

}  // namespace

TEST_F(Shell, WindowsAndSplash) {
  WriteSplash("Textures/ZAXEL.bmp");
  Platform* platform = CreatePlatform();
  ASSERT_TRUE(win32::HasVideo());
  SDL_Window* splash = platform->GetSplashWindow();
  SDL_Window* main = Platform::GetMainWindow();
  ASSERT_NE(splash, nullptr);
  ASSERT_NE(main, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(main), "Quorvane");
  EXPECT_STREQ(SDL_GetWindowTitle(splash), "ZAXEL ENGINE");
  int w = 0, h = 0, x = 0, y = 0;
  SDL_GetWindowSize(main, &w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  EXPECT_TRUE(SDL_GetWindowFlags(main) & SDL_WINDOW_HIDDEN);
  SDL_GetWindowSize(splash, &w, &h);
  EXPECT_EQ(w, 450);
  EXPECT_EQ(h, 439);
  EXPECT_TRUE(SDL_GetWindowFlags(splash) & SDL_WINDOW_BORDERLESS);
  SDL_Rect display;
  SDL_GetDisplayBounds(0, &display);
  SDL_GetWindowPosition(splash, &x, &y);
  // Half of 450 is 225, and half of 439 is 219 with the fraction dropped. On a 1024 x 768 display
  // the splash would sit at (287, 165).
  EXPECT_EQ(x, display.w / 2 - 225);
  EXPECT_EQ(y, display.h / 2 - 219);

  // The splash shows the bitmap.
  SDL_Surface* surface = SDL_GetWindowSurface(splash);
  ASSERT_NE(surface, nullptr);
  // Rows are found by pitch, which may exceed width times pixel size. Only BytesPerPixel bytes are
  // copied, so a 24-bit surface is not read past its pixel, and SDL_GetRGB undoes whatever channel
  // order the window has.
  auto pixel = [&](int px, int py) {
    Uint32 value = 0;
    std::memcpy(&value, static_cast<Uint8*>(surface->pixels) + py * surface->pitch +
                            px * surface->format->BytesPerPixel,
                surface->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return std::array<int, 3>{r, g, b};
  };
  EXPECT_EQ(pixel(2, 2), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(pixel(300, 300), (std::array<int, 3>{200, 40, 10}));

  platform->ShowMainWindow();
  EXPECT_FALSE(platform->IsSplashShown());
  EXPECT_FALSE(SDL_GetWindowFlags(main) & SDL_WINDOW_HIDDEN);
  EXPECT_TRUE(SDL_GetWindowFlags(splash) & SDL_WINDOW_HIDDEN);

  // The pump never waits and reports the quit message.
  EXPECT_TRUE(platform->PumpMessages());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(platform->PumpMessages());
  // The windows go with the platform, so main, splash and surface must not be used after this
  // call.
  DestroyPlatform();
  EXPECT_EQ(Platform::GetMainWindow(), nullptr);
}

// WriteSplash is left out on purpose; what is checked is that the window is created without its
// image.
TEST_F(Shell, MissingSplashBitmapLeavesTheSplashUnpainted) {
  Platform* platform = CreatePlatform();
  EXPECT_NE(platform->GetSplashWindow(), nullptr);
  DestroyPlatform();
}

TEST(Win32, OSNameAndRectangles) {
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(win32::GetOSName().rfind("Linux ", 0), 0u);
  win32::RECT rect{10, 20, 30, 40};
  EXPECT_TRUE(win32::PtInRect(&rect, {10, 20}));
  // The right and bottom edges lie outside: x = 30 equals right here, and y = 40 equals bottom in
  // the next check, while the top left corner (10, 20) is inside.
  EXPECT_FALSE(win32::PtInRect(&rect, {30, 25}));
  EXPECT_FALSE(win32::PtInRect(&rect, {15, 40}));
}

TEST(Win32, FolderSearchIsCaseInsensitiveAndSorted) {
  test::ScratchDir scratch;
  std::filesystem::create_directories("Music");
  // The names are created out of order. d.Mp3x must not match on its first letters alone, and the
  // quote, space and brackets would upset a search that handed the name to a shell or a glob.
  for (const char* name : {"b.MP3", "a.mp3", "c.ogg", "d.Mp3x", "it's [x].mp3"})
    std::ofstream(std::string("Music/") + name) << "x";
  std::vector<std::string> found;
  win32::WIN32_FIND_DATAA data;
  win32::HANDLE search = win32::FindFirstFileA("Music\\*.mp3", &data);
  ASSERT_NE(search, reinterpret_cast<win32::HANDLE>(win32::INVALID_HANDLE_VALUE));
  // FindFirstFileA has already filled data with the first match, so it is recorded before the next
  // one is asked for.
  do {
    found.push_back(data.cFileName);
  } while (win32::FindNextFileA(search, &data));
  // Read before FindClose, since a later call may replace the last error.
  EXPECT_EQ(win32::GetLastError(), win32::ERROR_NO_MORE_FILES);
  EXPECT_TRUE(win32::FindClose(search));
  EXPECT_EQ(found, (std::vector<std::string>{"a.mp3", "b.MP3", "it's [x].mp3"}));
  EXPECT_EQ(win32::FindFirstFileA("Nowhere/*.mp3", &data),
            reinterpret_cast<win32::HANDLE>(win32::INVALID_HANDLE_VALUE));
}

// Whatever stands in a file's place, the whole-file read returns at once
// with the bytes or with the reason, never throws and never waits.
TEST(Win32, WholeFileReadReportsWhatItCannotRead) {
  test::ScratchDir scratch;
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end. The zero, the 0xFF and the line ending show up any text conversion.
  const std::string bytes("\x00\x01\xFFzmf\r\n", 8);
  std::ofstream("data.bin", std::ios::binary) << bytes;
  std::ofstream("empty.bin").close();
  std::filesystem::create_directories("folder.bin");
  // Opening a pipe that has no writer normally blocks, so a read that did not look at the file's
  // type first would hang here.
  ASSERT_EQ(::mkfifo("pipe.bin", 0600), 0);
  std::ofstream("locked.bin") << "secret";
  std::filesystem::permissions("locked.bin", std::filesystem::perms::none);

  win32::WholeFile data = win32::ReadWholeFile("data.bin");
  ASSERT_TRUE(data) << data.error;
  EXPECT_EQ(std::string(data.bytes.begin(), data.bytes.end()), bytes);
  // An empty file counts as a success without bytes, which is why the result is tested apart from
  // its contents.
  win32::WholeFile empty = win32::ReadWholeFile("empty.bin");
  EXPECT_TRUE(empty);
  EXPECT_TRUE(empty.bytes.empty());

  struct Case {
    const char* path;
    const char* error;
  };
  // /dev/zero never ends, so reading it to its end would not return. The last path uses a regular
  // file as a folder, which the system reports as an error other than a missing file.
  std::vector<Case> cases = {
      {"missing.bin", "does not exist"},      {"", "does not exist"},
      {"folder.bin", "is a folder"},          {"pipe.bin", "is not a regular file"},
      {"/dev/zero", "is not a regular file"}, {"data.bin/inner", "cannot be opened (Not a directory)"}};
  // A user who may read every file (root, or the owner in a user namespace)
  // reads this one too.
  if (::access("locked.bin", R_OK) != 0)
    cases.push_back({"locked.bin", "cannot be opened (Permission denied)"});
  for (const Case& c : cases) {
    win32::WholeFile file = win32::ReadWholeFile(c.path);
    EXPECT_FALSE(file) << c.path;
    EXPECT_EQ(file.error, c.error) << c.path;
    EXPECT_TRUE(file.bytes.empty()) << c.path;
  }
}

TEST(Win32, NamedMutexesAreSharedAndRecursive) {
  win32::HANDLE a = win32::CreateMutexA("AcceptMutex");
  win32::HANDLE b = win32::CreateMutexA("AcceptMutex");
  EXPECT_EQ(a, b);
  EXPECT_EQ(win32::WaitForSingleObject(a, win32::INFINITE), win32::WAIT_OBJECT_0);
  EXPECT_EQ(win32::WaitForSingleObject(a, win32::INFINITE), win32::WAIT_OBJECT_0);  // recursive
  std::atomic<uint32_t> other{99};
  // The wait needs a second thread, because the owner's own wait would succeed again. The join
  // comes before other is read.
  std::thread([&] { other = win32::WaitForSingleObject(b, 10); }).join();
  EXPECT_EQ(other.load(), win32::WAIT_TIMEOUT);
  // Two waits succeeded on this thread, so two releases are needed before another thread can take
  // the mutex.
  win32::ReleaseMutex(a);
  win32::ReleaseMutex(a);
  std::thread([&] {
    other = win32::WaitForSingleObject(b, 1000);
    win32::ReleaseMutex(b);
  }).join();
  EXPECT_EQ(other.load(), win32::WAIT_OBJECT_0);
  // Each CreateMutexA is paired with one CloseHandle, although both returned the same handle.
  win32::CloseHandle(a);
  win32::CloseHandle(b);
}

TEST(Win32, ModuleLoaderFailsCleanly) {
  test::HeadlessPlatform platform;
  EXPECT_EQ(platform.LoadDLLModule("no_such_module.so", 0), nullptr);
  EXPECT_EQ(platform.LoadDLLModule("libc.so.6", 0), nullptr);  // no CreateDLLZaxel
  platform.UnloadDLLModules();
}

namespace {

// The hooks write to stderr because that is the stream EXPECT_EXIT compares with its pattern.
void PrintAsk(void* name) { std::fprintf(stderr, "ask %s\n", static_cast<const char*>(name)); }
void PrintFinish(void* name) {
  std::fprintf(stderr, "finish %s\n", static_cast<const char*>(name));
}

void RegisterThreeAndExit() {
  // The addresses tell the registrations apart, and static storage keeps the names valid while
  // ExitProcess runs the hooks.
  static char a[] = "a", b[] = "b", c[] = "c";
  win32::AddExitHooks(a, &PrintAsk, &PrintFinish);
  // Without an ask hook at first, b prints "ask b" only if the later registration takes effect.
  win32::AddExitHooks(b, nullptr, &PrintFinish);
  win32::AddExitHooks(c, &PrintAsk, &PrintFinish);
  win32::AddExitHooks(b, &PrintAsk, &PrintFinish);  // replaces b's hooks
  win32::RemoveExitHooks(c);
  win32::ExitProcess(5);
}

}  // namespace

// Every registration is asked before any is finished, the newest first; a
// removed one is left out, and the process ends with the code given.
TEST(Win32, ExitProcessRunsTheExitHooksThenExitsWithItsCode) {
  EXPECT_EXIT(RegisterThreeAndExit(), ::testing::ExitedWithCode(5),
              "^ask b\nask a\nfinish b\nfinish a\n$");
}

// A fixed clock with a spread: every frame lasts within the spread of the
// step, not all alike, never backwards, and over many frames the clock keeps
// exactly the step's pace (the spread never adds up).
TEST(Win32, AFixedClockWithASpreadVariesEachFrameButKeepsItsPace) {
  // Both variables must be set before the first call that reads the clock's settings.
  setenv("ZAXEL_FIXED_DT", "0.01", 1);
  setenv("ZAXEL_FRAME_JITTER", "0.002", 1);
  // The settings are read once per process.
  if (win32::FixedFrameStep() != 0.01 || win32::FrameJitter() != 0.002) {
    GTEST_SKIP() << "the clock's settings were read earlier in this process";
  }
  int64_t frequency = 0;
  ASSERT_TRUE(win32::QueryPerformanceFrequency(&frequency));
  win32::PumpMessage();
  int64_t first = 0;
  ASSERT_TRUE(win32::QueryFrameCounter(&first));
  const uint64_t firstFrame = win32::GetFrameNumber();
  int64_t previous = first;
  std::set<int64_t> lengths;
  constexpr int kFrames = 1000;
  for (int i = 0; i < kFrames; ++i) {
    win32::PumpMessage();
    int64_t now = 0;
    ASSERT_TRUE(win32::QueryFrameCounter(&now));
    const double seconds = static_cast<double>(now - previous) / static_cast<double>(frequency);
    // The bounds are 0.01 - 0.002 and 0.01 + 0.002 seconds; the 1e-9 absorbs rounding in the
    // division.
    EXPECT_GE(seconds, 0.008 - 1e-9);
    EXPECT_LE(seconds, 0.012 + 1e-9);
    lengths.insert(now - previous);
    previous = now;
  }
  EXPECT_GT(lengths.size(), 100u);
  const double elapsed = static_cast<double>(previous - first) / static_cast<double>(frequency);
  // The 1000 frames should take 10 seconds, give or take one frame's spread. Independent errors of
  // up to 2 ms a frame would typically add up to tens of milliseconds and fail.
  EXPECT_NEAR(elapsed, 0.01 * static_cast<double>(win32::GetFrameNumber() - firstFrame), 0.0021);
}
