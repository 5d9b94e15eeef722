/*
 * Drives FrameTimer and Timer from a fake counter, so time moves only when a test calls Advance
 * and the results do not depend on the speed of the machine. Both clocks take FakeCounter as their
 * time source; gNow is the state behind it, and the fixture sets it back to 1000 before each test.
 */
#include <gtest/gtest.h>

#include "zaxel/Timer.h"

namespace {

int64_t gNow = 0;
int64_t FakeCounter() { return gNow; }
// The counter's frequency is the platform's; express times in seconds.
void Advance(double seconds) { gNow += static_cast<int64_t>(seconds * CounterFrequency()); }

class Clocks : public ::testing::Test {
 protected:
  void SetUp() override { gNow = 1000; }
};

}  // namespace

TEST_F(Clocks, FrameTimeZeroUntilFirstTick) {
  FrameTimer clock(&FakeCounter);
  EXPECT_EQ(clock.GetFrameTime(), 0.0);
  Advance(0.010);
  clock.Tick();
  EXPECT_NEAR(clock.GetFrameTime(), 0.010, 1e-9);
}

TEST_F(Clocks, TimeScaleAppliesToFrameAndTotal) {
  FrameTimer clock(&FakeCounter);
  clock.SetTimeScale(2.0);
  Advance(0.010);
  // 10 ms of counter time at scale 2 make a 20 ms frame, which Tick returns in milliseconds.
  EXPECT_EQ(clock.Tick(), 20);
  EXPECT_NEAR(clock.GetFrameTime(), 0.020, 1e-9);
  EXPECT_NEAR(clock.GetTotalTime(), 0.020, 1e-9);
  EXPECT_EQ(clock.GetTotalMs(), 20);
}

TEST_F(Clocks, TogglePauseSkipsThePausedSpan) {
  FrameTimer clock(&FakeCounter);
  Advance(0.1);
  clock.Tick();
  clock.TogglePause();
  Advance(5.0);
  clock.Tick();
  EXPECT_EQ(clock.GetFrameTime(), 0.0);
  EXPECT_NEAR(clock.GetTotalTime(), 0.1, 1e-9);
  clock.TogglePause();
  // If the pause counted, this frame would come out as 5.003 s instead of 0.003 s.
  Advance(0.003);
  clock.Tick();
  EXPECT_NEAR(clock.GetFrameTime(), 0.003, 1e-9);
}

TEST_F(Clocks, SetPausedCountsThePausedSpanOnResume) {
  FrameTimer clock(&FakeCounter);
  clock.Tick();
  clock.SetPaused(true);
  Advance(5.0);
  clock.Tick();
  clock.SetPaused(false);
  // Unlike the second TogglePause above, SetPaused(false) does not skip the pause, so this tick
  // reports the full 5 s.
  clock.Tick();
  EXPECT_NEAR(clock.GetFrameTime(), 5.0, 1e-9);
}

TEST_F(Clocks, MillisecondsTruncate) {
  FrameTimer clock(&FakeCounter);
  // This is 0.9999 ms, which rounding would turn into 1.
  Advance(0.0009999);
  EXPECT_EQ(clock.Tick(), 0);
}

TEST_F(Clocks, StopwatchReadsOnlyOnUpdate) {
  Timer timer(&FakeCounter);
  Advance(1.5);
  timer.Update();
  EXPECT_NEAR(timer.GetElapsed(), 1.5, 1e-9);
  EXPECT_EQ(timer.mElapsedMs, 1500);
  Advance(0.25);
  EXPECT_NEAR(timer.GetElapsed(), 1.5, 1e-9);
  // Reads the counter again: 1.5 + 0.25 = 1.75, while the delta covers just the 0.25 since Update.
  EXPECT_NEAR(timer.UpdateElapsed(), 1.75, 1e-9);
  EXPECT_NEAR(timer.GetDelta(), 0.25, 1e-9);
  EXPECT_EQ(timer.mDeltaMs, 250);
  timer.Reset();
  EXPECT_EQ(timer.GetElapsed(), 0.0);
}
