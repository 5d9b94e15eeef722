// The height map's ray query: the ray is marched along x one column at a
// time and compared with the height of the cell it is over.

#include <cmath>

#include "physics/HeightMap.h"

namespace {

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool HeightMap::RayIntersect(const float ray[6], Vector3& hit) {
  return RayIntersect(Vector3(ray[0], ray[1], ray[2]), Vector3(ray[3], ray[4], ray[5]), hit);
}

namespace {

// The ray's walk over the columns of the grid: one advance moves the point
// one cell along x and the column by the sign of the ray's x direction.
struct ColumnWalk {
  Vector3 point;
  Vector3 step;
  int32_t column = 0;
  int32_t sign = 1;
  int32_t width = 0;

  // False once the walk has left the columns it could still test (the last
  // column going right, column 0 going left): the ray can only miss then.
  bool Advance() {
    point += step;
    column += sign;
    return sign > 0 ? column < width - 1 : column > 0;
  }
};

// The cell under the point, when the point lies over the marched part of the
// grid (columns 1 to width - 2); the z extent uses the x count and size, the
// map being square.
bool TestCell(int32_t column, const Vector3& point, bool& outside, Vector3& hit) {
  const float extent = HeightMap::GetWorldWidth();
  outside = column <= 0 || !(point.z > 0.0f && point.z < extent);
  if (outside) return false;
  int32_t row = static_cast<int32_t>(std::floor(point.z / HeightMap::GetCellSizeX()));
  if (HeightMap::CellHeight(column, row) > point.y) {
    hit = point;
    return true;
  }
  return false;
}

}  // namespace

bool HeightMap::RayIntersect(const Vector3& origin, const Vector3& direction, Vector3& hit) {
  const int32_t width = HeightMap::GetWidth();
  const float cell = HeightMap::GetCellSizeX();
  if (!HeightMap::HasData() || width < 2 || !IsFinite(origin) || !IsFinite(direction)) return false;

  Vector3 d = direction.GetNormalized();
  float firstColumn = std::floor(origin.x / cell);
  if (!std::isfinite(firstColumn)) return false;
  const float lastColumn = static_cast<float>(width - 1);
  const float sign = d.x > 0.0f ? 1.0f : -1.0f;
  Vector3 step(sign * cell, sign * d.y / d.x * cell, sign * d.z / d.x * cell);
  bool outside = false;

  // A ray without x travel (or one so steep that a column step overflows)
  // can only meet the cell under its origin.
  if (d.x == 0.0f || !IsFinite(step)) {
    if (!(firstColumn > 0.0f && firstColumn < lastColumn)) return false;
    return TestCell(static_cast<int32_t>(firstColumn), origin, outside, hit);
  }

  // Enter the grid along x in one move, however far away the origin is. A
  // ray already past the marched columns in its direction misses.
  ColumnWalk walk;
  walk.point = origin;
  walk.step = step;
  walk.sign = sign > 0.0f ? 1 : -1;
  walk.width = width;
  if (sign > 0.0f) {
    if (firstColumn >= lastColumn) return false;
    if (firstColumn < 0.0f) {
      walk.point += step * -firstColumn;
      firstColumn = 0.0f;
    }
  } else {
    if (firstColumn <= 0.0f) return false;
    if (firstColumn > lastColumn) {
      walk.point += step * (firstColumn - lastColumn);
      firstColumn = lastColumn;
    }
  }
  walk.column = static_cast<int32_t>(firstColumn);

  // Enter the height band, at most across the grid.
  if (step.y > 0.0f) {
    while (walk.point.y < 0.0f)
      if (!walk.Advance()) return false;
  } else if (step.y < 0.0f) {
    while (walk.point.y > kRayCeiling)
      if (!walk.Advance()) return false;
  }

  while (walk.column < width - 1) {
    if (TestCell(walk.column, walk.point, outside, hit)) return true;
    if (outside) return false;
    walk.Advance();
  }
  return false;
}
