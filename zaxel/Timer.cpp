/*
 * Turns counter ticks into seconds and whole milliseconds for a stopwatch and a game clock. The
 * stopwatch measures every update from its start count, while the game clock measures from the
 * last running tick and sums the scaled steps.
 */
#include "zaxel/Timer.h"

#include "platform/win32/Win32.h"

namespace {

// Seconds to whole milliseconds, truncated toward zero, kept in range.
int32_t ToMilliseconds(double seconds) {
  double ms = seconds * 1000.0;
  // The negated comparison also catches NaN, whose conversion to an integer would be undefined.
  if (!(ms < 2147483647.0)) return 2147483647;
  if (!(ms > -2147483648.0)) return -2147483647 - 1;
  return static_cast<int32_t>(ms);
}

double TicksToDouble(int64_t later, int64_t earlier) {
  // Unsigned subtraction wraps where a signed one could overflow.
  return static_cast<double>(static_cast<uint64_t>(later) - static_cast<uint64_t>(earlier));
}

}  // namespace

int64_t PerformanceCounter() {
  int64_t count = 0;
  win32::QueryPerformanceCounter(&count);
  return count;
}

int64_t FrameCounter() {
  int64_t count = 0;
  win32::QueryFrameCounter(&count);
  return count;
}

int64_t CounterFrequency() {
  int64_t frequency = 1;
  win32::QueryPerformanceFrequency(&frequency);
  return frequency;
}

Timer::Timer(CounterSource counter) : mCounter(counter) {
  mSecondsPerTick = 1.0 / static_cast<double>(CounterFrequency());
  mStartCount = mCounter();
}

void Timer::Reset() {
  mStartCount = mCounter();
  mElapsedTicks = 0;
  mElapsedSeconds = 0.0;
  mDeltaSeconds = 0.0;
  mElapsedMs = 0;
  mDeltaMs = 0;
}

void Timer::Update() {
  double previousSeconds = mElapsedSeconds;
  int32_t previousMs = mElapsedMs;
  int64_t now = mCounter();
  mElapsedTicks = static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(mStartCount));
  mElapsedSeconds = TicksToDouble(now, mStartCount) * mSecondsPerTick;
  mElapsedMs = ToMilliseconds(mElapsedSeconds);
  // Taken between truncated totals, so the deltas add up to the elapsed time: updates at 1.6 and
  // 3.2 ms give 1, then 2.
  mDeltaMs = mElapsedMs - previousMs;
  mDeltaSeconds = mElapsedSeconds - previousSeconds;
}

FrameTimer::FrameTimer(CounterSource counter) : mCounter(counter) {
  mSecondsPerTick = 1.0 / static_cast<double>(CounterFrequency());
  mLastCount = mCounter();
}

int32_t FrameTimer::Tick() {
  int64_t now = mCounter();
  // A paused tick changes no field and returns the last running frame's milliseconds.
  if (mPaused) return mFrameMs;
  mFrameTicks = static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(mLastCount));
  mFrameSeconds = TicksToDouble(now, mLastCount) * (mSecondsPerTick * mTimeScale);
  mTotalSeconds += mFrameSeconds;
  // Converted from the summed seconds, so fractions are kept: two 16.6 ms frames total 33, not 32.
  mTotalMs = ToMilliseconds(mTotalSeconds);
  mLastCount = now;
  mFrameMs = ToMilliseconds(mFrameSeconds);
  return mFrameMs;
}

void FrameTimer::TogglePause() {
  mPaused = !mPaused;
  if (!mPaused) mLastCount = mCounter();
}
