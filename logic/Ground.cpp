/*
 * Passes height and ray queries to HeightMap; a picked hit at y = -2 comes back at 2, while
 * SnapToGround keeps the height as read.
 */
#include "logic/Ground.h"

#include "physics/HeightMap.h"

float GetGroundHeight(float x, float z) { return HeightMap::GetHeight(x, z); }

bool PickGround(const float ray[6], Vector3& point) {
  if (!HeightMap::RayIntersect(ray, point)) return false;
  if (point.y < 0.0f) point.y = -point.y;
  return true;
}

float SnapToGround(Vector3& point) {
  point.y = GetGroundHeight(point.x, point.z);
  return point.y;
}
