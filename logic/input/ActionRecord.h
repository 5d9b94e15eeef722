#pragma once
// The order record of "NetDoAction": who orders, and the one value the
// order carries (a point, a target cog or a number). It travels between
// machines exactly as laid out here, 40 bytes, little-endian; the gaps and
// the reserved word are zero. The flags are bytes, so a record from another
// machine holds no invalid bool.

#include <cstddef>
#include <cstdint>

#include "zaxel/ZaxelMath.h"

struct ActionRecord {
  // The parameter block the unit receives for the record.
  enum class Form { kNone, kNumber, kTarget, kPoint };

  uint32_t player = 0;
  uint8_t hasPoint = 0;
  uint8_t gap0[3] = {0, 0, 0};
  float point[3] = {0.0f, 0.0f, 0.0f};
  uint8_t hasTarget = 0;
  uint8_t gap1[3] = {0, 0, 0};
  uint32_t targetId = 0;
  uint32_t reserved = 0;
  uint8_t hasNumber = 0;
  uint8_t gap2[3] = {0, 0, 0};
  int32_t number = 0;

  static ActionRecord None(int32_t player);
  static ActionRecord WithNumber(int32_t player, int32_t number);
  static ActionRecord WithTarget(int32_t player, uint32_t targetId);
  static ActionRecord WithPoint(int32_t player, const Vector3& point);

  // The first flag set, in the order target, point, number, decides.
  Form GetForm() const;
  Vector3 GetPoint() const { return Vector3(point[0], point[1], point[2]); }
};
static_assert(sizeof(ActionRecord) == 40);
static_assert(offsetof(ActionRecord, hasPoint) == 4);
static_assert(offsetof(ActionRecord, point) == 8);
static_assert(offsetof(ActionRecord, hasTarget) == 20);
static_assert(offsetof(ActionRecord, targetId) == 24);
static_assert(offsetof(ActionRecord, reserved) == 28);
static_assert(offsetof(ActionRecord, hasNumber) == 32);
static_assert(offsetof(ActionRecord, number) == 36);
