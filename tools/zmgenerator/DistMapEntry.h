#pragma once
// One vertex's entry of a distance map.

namespace dist_state {
constexpr int kAlive = 0;       // final distance
constexpr int kNarrowBand = 1;  // tentative distance
constexpr int kFar = 2;         // no distance yet
}  // namespace dist_state

struct DistMapEntry {
  float distance = 0.0f;
  int state = dist_state::kFar;
};
