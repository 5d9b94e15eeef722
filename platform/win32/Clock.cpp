#include "platform/win32/Win32.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace win32 {
namespace {

constexpr int64_t kFrequency = 1'000'000'000;  // nanoseconds

int64_t SteadyNanoseconds() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

uint64_t QuitAfterFrames() {
  static const uint64_t frames = [] {
    const char* text = std::getenv("ZAXEL_QUIT_AFTER");
    return text ? std::strtoull(text, nullptr, 10) : 0ull;
  }();
  return frames;
}

namespace {
// Seconds from the environment; 0 when unset, not a number or not above 0.
double PositiveSeconds(const char* name) {
  const char* text = std::getenv(name);
  double value = text ? std::strtod(text, nullptr) : 0.0;
  return (std::isfinite(value) && value > 0.0) ? value : 0.0;
}
}  // namespace

double FixedFrameStep() {
  static const double step = PositiveSeconds("ZAXEL_FIXED_DT");
  return step;
}

double FrameJitter() {
  static const double jitter = PositiveSeconds("ZAXEL_FRAME_JITTER");
  return jitter;
}

bool QueryPerformanceFrequency(int64_t* frequency) {
  *frequency = kFrequency;
  return true;
}

bool QueryPerformanceCounter(int64_t* count) {
  *count = SteadyNanoseconds();
  return true;
}

bool QueryFrameCounter(int64_t* count) {
  double step = FixedFrameStep();
  if (step <= 0.0) return QueryPerformanceCounter(count);
  const uint64_t frame = GetFrameNumber();
  const int64_t ticks = static_cast<int64_t>(std::llround(step * kFrequency));
  *count = static_cast<int64_t>(frame) * ticks;
  // A display's frames never last exactly alike. Each frame's tick is moved
  // later by a fixed amount drawn from its number, below one step, so that
  // single frames vary while the clock keeps the step's pace on average and
  // a run stays repeatable.
  const int64_t spread = std::min<int64_t>(std::llround(FrameJitter() * kFrequency), ticks - 1);
  if (spread > 0) {
    uint64_t mixed = (frame + 1) * 0x9E3779B97F4A7C15ull;
    mixed ^= mixed >> 31;
    mixed *= 0xBF58476D1CE4E5B9ull;
    mixed ^= mixed >> 27;
    *count += static_cast<int64_t>(mixed % static_cast<uint64_t>(spread + 1));
  }
  return true;
}

void Sleep(uint32_t milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

}  // namespace win32
