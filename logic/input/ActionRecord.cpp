/*
 * Builds order records that carry at most one value and tells which one a record holds. The
 * builders start from None, so the flags and fields they do not set stay zero.
 */
#include "logic/input/ActionRecord.h"

// The field is unsigned, so a player of -1 is stored as 4294967295.
ActionRecord ActionRecord::None(int32_t player) {
  ActionRecord record;
  record.player = static_cast<uint32_t>(player);
  return record;
}

ActionRecord ActionRecord::WithNumber(int32_t player, int32_t number) {
  ActionRecord record = None(player);
  record.hasNumber = 1;
  record.number = number;
  return record;
}

ActionRecord ActionRecord::WithTarget(int32_t player, uint32_t targetId) {
  ActionRecord record = None(player);
  record.hasTarget = 1;
  record.targetId = targetId;
  return record;
}

ActionRecord ActionRecord::WithPoint(int32_t player, const Vector3& point) {
  ActionRecord record = None(player);
  record.hasPoint = 1;
  record.point[0] = point.x;
  record.point[1] = point.y;
  record.point[2] = point.z;
  return record;
}

// The flags decide, not the values: WithNumber(2, 0) still gives kNumber.
ActionRecord::Form ActionRecord::GetForm() const {
  if (hasTarget) return Form::kTarget;
  if (hasPoint) return Form::kPoint;
  if (hasNumber) return Form::kNumber;
  return Form::kNone;
}
