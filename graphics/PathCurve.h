#pragma once
// A smooth path through control points: a chain of cubic Bezier segments,
// an arc-length table that maps normalised distance to the curve parameter,
// and the eased speed profile of a run (speeding up over the first fifth,
// slowing down over the last).

#include <cstdint>
#include <vector>

#include "zaxel/ZaxelMath.h"

class PathCurve {
 public:
  struct ArcEntry {
    float u;  // curve parameter
    float s;  // normalised distance, 0 to 1
  };

  // The ease-in end and ease-out start of a run.
  static constexpr float kEaseIn = 0.2f;
  static constexpr float kEaseOut = 0.8f;

  // The Bezier control polygon (3(n - 1) + 1 points) and the arc table. A
  // curve needs two control points and some length; otherwise it stays
  // empty.
  void Build(const std::vector<Vector3>& controlPoints);
  bool IsValid() const { return mTable.size() >= 2 && mTotalLength > 0.0f; }

  // The point at u (clamped to 0..1; not a number counts as 0).
  Vector3 At(float u) const;
  // The curve parameter at normalised distance s, resuming the forward
  // search at index (kept by the caller between calls).
  float Lookup(float s, uint32_t& index) const;

  // The speed profile at run time t (0..1): velocity 0 to 1, and the
  // distance covered so far, normalised.
  static float Velocity(float t);
  static float Distance(float t);

  const std::vector<Vector3>& CurvePoints() const { return mCurvePoints; }
  const std::vector<ArcEntry>& Table() const { return mTable; }
  float TotalLength() const { return mTotalLength; }

  static std::vector<Vector3> BezierPolygon(const std::vector<Vector3>& controlPoints);

 private:
  void BuildArcTable(uint32_t controlCount);

  std::vector<Vector3> mCurvePoints;
  std::vector<ArcEntry> mTable;
  float mTotalLength = 0.0f;
};
