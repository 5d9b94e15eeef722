/*
 * Computes where a boid should head and turns its heading there by a limited angle. Each behaviour
 * maps a position to a force, the weighted forces are summed and normalised, and the turn rotates
 * the current heading toward a wanted direction. The sine and cosine of that turn come from tables
 * built once, on first use.
 */
#include "ai/Steering.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

struct TurnTables {
  std::array<float, kTurnTableSize> sine;
  std::array<float, kTurnTableSize> cosine;

  TurnTables() {
    for (int i = 0; i < kTurnTableSize; ++i) {
      const double angle = 2.0 * 3.14159265358979323846 * i / kTurnTableSize;
      // Rounding clears the tiny residue of the library functions, so the sine at half a turn is
      // exactly 0.
      sine[i] = static_cast<float>(std::round(std::sin(angle) * 1e6) / 1e6);
      cosine[i] = static_cast<float>(std::round(std::cos(angle) * 1e6) / 1e6);
    }
  }
};

const TurnTables& Tables() {
  static const TurnTables tables;
  return tables;
}

constexpr float kIndexPerRadian = kTurnTableSize / (2.0f * 3.14159265f);
// Directions this close to opposite have no usable cross product.
constexpr float kOppositeTolerance = 0.01f;
const Vector3 kFallbackAxis(0.0f, 0.0f, 1.0f);
const Vector3 kSecondFallbackAxis(0.0f, 1.0f, 0.0f);

// Normalised, or zero when the vector has (nearly) no length.
Vector3 AxisOf(const Vector3& v) {
  const float squared = v.LengthSquared();
  // Written as a negated test so that a NaN length also ends in the zero vector.
  if (!(squared > 1e-12f)) return Vector3();
  return v * (1.0f / std::sqrt(squared));
}

}  // namespace

Vector3 SeekInRadius::Seek(const SeekRecord& record, const Vector3& position) {
  const Vector3 d = record.target - position;
  // r2 is the squared radius, which spares a square root: a radius of 10 is stored as 100.
  if (record.r2 == 0.0f || d.LengthSquared() <= record.r2) return d * record.f;
  return Vector3();
}

Vector3 SeekInRadius::Calculate(const Vector3& position) { return Seek(mRecord, position); }

Vector3 SeekOutsideRadius::Calculate(const Vector3& position) {
  const Vector3 d = mTarget - position;
  if (d.LengthSquared() >= mR2) return d * mF;
  return Vector3();
}

Vector3 Jitter::Calculate(const Vector3&) {
  return Vector3(RandomFloat(-1.0f, 1.0f), RandomFloat(-1.0f, 1.0f), RandomFloat(-1.0f, 1.0f));
}

Vector3 HeightFloor::Calculate(const Vector3& position) {
  const float s = (position - mFloor.point).Dot(mFloor.normal);
  // The first test keeps the push on beneath the floor even when the limit is negative.
  if (s < 0.0f || s < mFloor.limit) return mFloor.normal;
  return Vector3();
}

Vector3 SumBehaviours(const BehaviourList& list, const Vector3& position) {
  Vector3 sum;
  for (const auto& behaviour : list) sum += behaviour->Calculate(position) * behaviour->weight;
  return sum.Normalize();
}

int TurnTableIndex(float angle) {
  float scaled = angle * kIndexPerRadian;
  // Converting NaN or infinity to an integer is undefined, so such angles use index 0.
  if (!std::isfinite(scaled)) return 0;
  // Whole turns change nothing; this keeps the truncation in range.
  scaled = std::fmod(scaled, 1024.0f * 1024.0f);
  // The mask also wraps negative angles: -0.01 scales to about -1.63, truncates to -1 and becomes
  // index 1023.
  return static_cast<int>(static_cast<int32_t>(scaled) & (kTurnTableSize - 1));
}

float TableSin(float angle) { return Tables().sine[TurnTableIndex(angle)]; }
float TableCos(float angle) { return Tables().cosine[TurnTableIndex(angle)]; }

Vector3 TurnToward(const Vector3& desired, const Vector3& heading, float maxAngle) {
  if (desired.LengthSquared() == 0.0f) return heading;
  const int index = TurnTableIndex(maxAngle);
  const float c = Tables().cosine[index];
  const float dot = desired.Dot(heading);
  // The dot product is the cosine of the angle only for unit vectors, so both inputs need length
  // 1.
  if (dot >= c) return desired;
  const float s = Tables().sine[index];

  Vector3 k;
  if (std::fabs(dot + 1.0f) >= kOppositeTolerance) k = AxisOf(desired.Cross(heading));
  if (k.LengthSquared() == 0.0f) {
    // Opposite directions: any axis across the heading serves. Where the
    // heading lies along the first fallback (either way) the second is used,
    // or the turn would shrink the heading.
    if (heading != kFallbackAxis && desired != kFallbackAxis)
      k = AxisOf(heading.Cross(kFallbackAxis));
    if (k.LengthSquared() == 0.0f) k = AxisOf(heading.Cross(kSecondFallbackAxis));
    if (k.LengthSquared() == 0.0f) return heading;
  }
  // Rotation of heading about the unit axis k. As k is desired x heading, heading x k points
  // toward desired: heading +x and desired +y give k = -z and heading x k = +y.
  return heading * c + heading.Cross(k) * s + k * (k.Dot(heading) * (1.0f - c));
}
