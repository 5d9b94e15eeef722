#include "platform/win32/Win32.h"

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

double FixedFrameStep() {
  static const double step = [] {
    const char* text = std::getenv("ZAXEL_FIXED_DT");
    double value = text ? std::strtod(text, nullptr) : 0.0;
    return (std::isfinite(value) && value > 0.0) ? value : 0.0;
  }();
  return step;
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
  *count = static_cast<int64_t>(GetFrameNumber()) * static_cast<int64_t>(std::llround(step * kFrequency));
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
