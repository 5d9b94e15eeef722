/*
 * Keeps the recent console text and turns a typed line into a named function call. Lines from the
 * main thread go straight into a ring, while other threads fill a locked queue that the main
 * thread empties, so AddToRing runs without a lock. The log file and the platform notice are
 * served at once, on the calling thread.
 */
#include "zaxel/Console.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/win32/Win32.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/Param.h"

namespace {

// ZAXEL_LOG writes are serialised across every console of the process.
std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// The constructing thread counts as the main thread from here on, so build a console on the thread
// that will flush it.
Console::Console() : mLines(kLines + 1), mMainThread(std::this_thread::get_id()) {
  mScreenTexts.reserve(kMaxScreenTexts);
  if (const char* path = std::getenv("ZAXEL_LOG"); path && *path) {
    mLogFile = std::fopen(path, "a");
  }
}

Console::~Console() {
  FlushQueued();
  if (mLogFile) std::fclose(mLogFile);
}

void Console::Log(const std::string& text) {
  if (!mLogFile) return;
  std::lock_guard<std::mutex> guard(LogLock());
  std::fwrite(text.data(), 1, text.size(), mLogFile);
  std::fputc('\n', mLogFile);
  std::fflush(mLogFile);
}

void Console::AddLine(const std::string& text) {
  Log(text);
  win32::NotifyConsoleLine(text);
  if (std::this_thread::get_id() != mMainThread) {
    std::lock_guard<std::mutex> guard(mQueueLock);
    mQueued.push_back(text);
    return;
  }
  // Lines already queued by other threads go in first, so they stay ahead of this one.
  FlushQueued();
  AddToRing(text);
}

void Console::FlushQueued() {
  if (std::this_thread::get_id() != mMainThread) return;
  std::vector<std::string> queued;
  {
    // The swap keeps the lock short: other threads can queue again while these lines are copied
    // into the ring.
    std::lock_guard<std::mutex> guard(mQueueLock);
    queued.swap(mQueued);
  }
  for (const std::string& line : queued) AddToRing(line);
}

void Console::AddToRing(const std::string& text) {
  mLines[mWrite] = text;
  if (mRingFull) mStart = (mStart + 1) % kLines;
  mEnd = (mEnd + 1) % kLines;
  if (++mWrite == kLines) {
    mRingFull = true;
    mWrite = 0;
  }
}

Console& Console::Print(const std::string& text) {
  AddLine(text);
  return *this;
}

Console& Console::operator<<(const char* text) {
  std::ostringstream out;
  out << (text ? text : "");
  AddLine(out.str());
  return *this;
}

Console& Console::operator<<(const std::string& text) {
  AddLine(text);
  return *this;
}

Console& Console::operator<<(int value) {
  std::ostringstream out;
  out << value;
  AddLine(out.str());
  return *this;
}

void Console::AddScreenText(const std::string& text) {
  if (mScreenTextCount >= kMaxScreenTexts) return;
  mScreenTexts.push_back(text);
  ++mScreenTextCount;
}

void Console::ClearScreenTexts() {
  mScreenTexts.clear();
  mScreenTextCount = 0;
}

std::vector<std::string> Console::GetLines() const {
  std::vector<std::string> lines;
  uint32_t count = mRingFull ? kLines : mWrite;
  uint32_t first = mRingFull ? mStart : 0;
  for (uint32_t i = 0; i < count; ++i) lines.push_back(mLines[(first + i) % kLines]);
  return lines;
}

void Console::Execute() {
  if (mInputLine.empty()) {
    mInputActive = false;
    return;
  }
  std::string line = mInputLine;
  size_t blank = line.find(' ');
  CoreEngine* core = CoreEngine::Instance();
  if (blank == std::string::npos) {
    if (core) core->CallFunction("Console", line);
    AddLine(line);
  } else {
    AddLine(line);
    // "SetSpeed FAST 2" calls SetSpeed with the argument "fast 2": the split is at the first
    // blank, and the function name keeps its case.
    std::string argument = line.substr(blank + 1);
    for (char& c : argument) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string function = line.substr(0, blank);
    if (core) {
      Param block = Param::FromConsole(argument);
      core->CallFunction("Console", function, block);
    }
  }
  mInputLine.clear();
  mInputActive = false;
}

Console& GetConsole() {
  if (CoreEngine* core = CoreEngine::Instance()) return core->GetConsole();
  // Built by the first call that finds no core; that caller's thread becomes its main thread.
  static Console standalone;
  return standalone;
}
