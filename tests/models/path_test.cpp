// Path curves: the Bezier polygon, evaluation, the arc table and its
// lookup, the eased speed profile, and the guards against degenerate
// control points.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/PathCurve.h"

namespace test {
namespace {

// Compares one component at a time, so a failure names the axis. The tolerance is absolute and
// applies to each axis separately, not to the distance between the points.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(PathCurve, ThreePointsGiveTheBezierPolygonAndTheMiddleAtHalf) {
  std::vector<Vector3> points = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
  // Two cubic segments share the point at index 3: 0, 5, 0, 10 and then 10, 20, 15, 20. Two
  // segments need 3 x 2 + 1 = 7 entries, and the comparison is exact and in order.
  std::vector<Vector3> expected = {{0, 0, 0},  {5, 0, 0},  {0, 0, 0}, {10, 0, 0},
                                   {20, 0, 0}, {15, 0, 0}, {20, 0, 0}};
  EXPECT_EQ(PathCurve::BezierPolygon(points), expected);
  PathCurve curve;
  curve.Build(points);
  ExpectNear(curve.At(0.5f), Vector3(10, 0, 0));
  ExpectNear(curve.At(0.0f), Vector3(0, 0, 0));
  ExpectNear(curve.At(1.0f), Vector3(20, 0, 0));
}

TEST(PathCurve, TwoPointsMakeAStraightSegmentMeasuredByItsLength) {
  PathCurve curve;
  curve.Build({{0, 0, 0}, {0, 0, 30}});
  // Fatal on a mismatch, because the next two lines index into the list.
  ASSERT_EQ(curve.CurvePoints().size(), 4u);
  EXPECT_EQ(curve.CurvePoints()[1], Vector3(0, 0, 15));
  EXPECT_EQ(curve.CurvePoints()[2], Vector3(0, 0, 15));
  // Must hold before front() and back() below, which are undefined on an empty table.
  ASSERT_TRUE(curve.IsValid());
  EXPECT_NEAR(curve.TotalLength(), 30.0f, 0.01f);
  const auto& table = curve.Table();
  // The table stores distance as a fraction from 0 to 1, while TotalLength stays in world units,
  // 30 here.
  EXPECT_EQ(table.front().s, 0.0f);
  EXPECT_FLOAT_EQ(table.back().s, 1.0f);
  for (size_t i = 1; i < table.size(); ++i) EXPECT_GE(table[i].s, table[i - 1].s);
  // Halfway along the distance is halfway along the line.
  uint32_t index = 0;
  ExpectNear(curve.At(curve.Lookup(0.5f, index)), Vector3(0, 0, 15), 0.05f);
}

TEST(PathCurve, SpeedProfileEasesInAndOut) {
  struct Case {
    float t, velocity, distance;
  };
  // A negative distance means that only the velocity is checked: at t = 0.2 the profile already
  // runs at full speed.
  for (const Case& c : {Case{0.0f, 0.0f, 0.0f}, Case{0.5f, 1.0f, 0.5f}, Case{0.99999f, 0.0f, 1.0f},
                        Case{0.2f, 1.0f, -1.0f}}) {
    EXPECT_NEAR(PathCurve::Velocity(c.t), c.velocity, 1e-3f) << c.t;
    if (c.distance >= 0) {
      EXPECT_NEAR(PathCurve::Distance(c.t), c.distance, 1e-3f) << c.t;
    }
  }
  for (float t = 0.01f; t < 1.0f; t += 0.01f) {
    EXPECT_GT(PathCurve::Distance(t), PathCurve::Distance(t - 0.01f)) << t;
  }
}

// A distance past the end (rounding), one that is not a number, and a
// search index left past the table all stay inside the table.
TEST(PathCurve, LookupNeverLeavesTheTable) {
  PathCurve curve;
  curve.Build({{0, 0, 0}, {5, 2, 0}, {9, 0, 4}, {12, 1, 9}});
  ASSERT_TRUE(curve.IsValid());
  // Relies on the assertion above: with an empty table, size() - 1 would wrap to a huge index.
  const uint32_t last = uint32_t(curve.Table().size() - 1);
  // NaN makes every ordered comparison false, so a search or clamp built on < and > can let it
  // through.
  for (float s : {1.0000001f, 2.0f, std::numeric_limits<float>::quiet_NaN(), -1.0f,
                  std::numeric_limits<float>::infinity()}) {
    uint32_t index = 0;
    float u = curve.Lookup(s, index);
    EXPECT_LE(index, last) << s;
    Vector3 p = curve.At(u);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << s;
  }
  // Lookup reads the index as well as writing it, so a value kept from a longer table has to be
  // pulled back into range.
  uint32_t stale = last + 50;
  curve.Lookup(0.5f, stale);
  EXPECT_LE(stale, last);
}

TEST(PathCurve, DegenerateControlPointsGiveNoCurveToMoveOn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<Vector3> points;
  };
  // Fewer than two points, or points with no distance between them, leave no length to divide by
  // when distances become fractions.
  for (const Case& c : {Case{"none", {}}, Case{"one", {{1, 2, 3}}},
                        Case{"coincident", {{4, 4, 4}, {4, 4, 4}, {4, 4, 4}}},
                        Case{"not a number", {{0, 0, 0}, {nan, 0, 0}, {3, 0, 0}}}}) {
    PathCurve curve;
    curve.Build(c.points);  // must return: no endless subdivision
    EXPECT_FALSE(curve.IsValid()) << c.name;
    EXPECT_TRUE(curve.Table().empty()) << c.name;
  }
}

}  // namespace
}  // namespace test
