#pragma once
// Clocks on the high-resolution counter: Timer is a plain stopwatch, and
// FrameTimer the game clock, which can be paused and scaled.

#include <cstdint>

// Where a clock reads its counter; tests give their own.
using CounterSource = int64_t (*)();
int64_t PerformanceCounter();
// The counter of the game clock: the performance counter, or the fixed-step
// frame counter when ZAXEL_FIXED_DT is set.
int64_t FrameCounter();
int64_t CounterFrequency();

class Timer {
 public:
  explicit Timer(CounterSource counter = &PerformanceCounter);

  void Reset();
  // Reads the counter once and refreshes every field.
  void Update();
  double GetElapsed() const { return mElapsedSeconds; }
  double GetDelta() const { return mDeltaSeconds; }
  double UpdateElapsed() {
    Update();
    return mElapsedSeconds;
  }

  int32_t mElapsedMs = 0;
  int32_t mDeltaMs = 0;

 private:
  CounterSource mCounter;
  int64_t mStartCount = 0;
  int64_t mElapsedTicks = 0;
  double mSecondsPerTick = 0.0;
  double mDeltaSeconds = 0.0;
  double mElapsedSeconds = 0.0;
};

class FrameTimer {
 public:
  explicit FrameTimer(CounterSource counter = &FrameCounter);

  // Once per frame from the core loop; returns the frame's whole milliseconds.
  int32_t Tick();
  // The time step of every module: 0 while paused.
  double GetFrameTime() const { return mPaused ? 0.0 : mFrameSeconds; }
  double GetTotalTime() const { return mTotalSeconds; }
  int32_t GetTotalMs() const { return mTotalMs; }
  int32_t GetFrameMs() const { return mFrameMs; }
  double GetTimeScale() const { return mTimeScale; }
  bool IsPaused() const { return mPaused; }

  // Takes effect at the next tick.
  void SetTimeScale(double scale) { mTimeScale = scale; }
  // Resuming re-bases the count, so the paused span is not counted.
  void TogglePause();
  // Sets the flag only: the first tick after resuming counts the paused span.
  void SetPaused(bool paused) { mPaused = paused; }

 private:
  CounterSource mCounter;
  bool mPaused = false;
  double mTimeScale = 1.0;
  int64_t mLastCount = 0;
  int64_t mFrameTicks = 0;
  int32_t mTotalMs = 0;
  int32_t mFrameMs = 0;
  double mSecondsPerTick = 0.0;
  double mFrameSeconds = 0.0;
  double mTotalSeconds = 0.0;
};
