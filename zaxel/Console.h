#pragma once
// The engine console: the last 20 lines of text, a command input line and
// the per-frame status texts. Lines may be added from any thread: lines
// from other threads are queued and join the ring on the main thread.
// With ZAXEL_LOG=FILE every line is also appended to FILE.

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Console {
 public:
  static constexpr uint32_t kLines = 20;
  static constexpr uint32_t kMaxScreenTexts = 21;

  Console();
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void AddLine(const std::string& text);
  Console& Print(const std::string& text);
  Console& operator<<(const char* text);
  Console& operator<<(const std::string& text);
  Console& operator<<(int value);

  void AddScreenText(const std::string& text);
  void ClearScreenTexts();

  // Runs the input line as a named function on the channel "Console".
  void Execute();

  // Moves lines queued by other threads into the ring; the core calls it
  // once per frame (AddLine on the main thread does it too).
  void FlushQueued();

  // The lines to show, oldest first.
  std::vector<std::string> GetLines() const;
  const std::vector<std::string>& GetScreenTexts() const { return mScreenTexts; }

  // Read directly by the display.
  uint32_t mScreenTextCount = 0;
  std::vector<std::string> mScreenTexts;
  std::string mInputLine;
  bool mInputActive = false;
  bool mReport = false;  // report unknown function names
  bool mRingFull = false;
  uint32_t mStart = 0;
  uint32_t mEnd = kLines - 1;
  std::vector<std::string> mLines;
  uint32_t mWrite = 0;

 private:
  void AddToRing(const std::string& text);
  void Log(const std::string& text);

  std::thread::id mMainThread;
  std::mutex mQueueLock;
  std::vector<std::string> mQueued;
  std::FILE* mLogFile = nullptr;
};

// The console of the running core, or a stand-alone one when no core exists
// (tools and tests that use modules on their own).
Console& GetConsole();
