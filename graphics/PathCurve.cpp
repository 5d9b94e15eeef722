/*
 * Turns control points into a smooth curve that can be walked by distance. Build makes the Bezier
 * polygon and samples it into the arc table; Lookup then goes from distance to curve parameter,
 * and At from parameter to point. Velocity and Distance need no curve: they shape a run over time,
 * Distance being the area under Velocity scaled to end at 1.
 */
#include "graphics/PathCurve.h"

#include <cmath>
#include <list>

namespace {

constexpr float kTolerance = 0.001f;
// Subdivision stops here whatever the error (points that are not numbers
// never meet the tolerance).
constexpr uint32_t kMaxDepth = 16;

float Pi() { return 2.0f * std::asin(1.0f); }

struct Sample {
  float u;
  float length;
  Vector3 position;
  uint32_t depth;  // halvings of the interval that ends here
};

}  // namespace

// The curve passes through every control point. The handles on either side of an inner point lie
// half the neighbours' difference away, in opposite directions, so the joint has no kink. On one
// axis, points 0, 2, 6 give 0, 1, -1, 2, 5, 4, 6.
std::vector<Vector3> PathCurve::BezierPolygon(const std::vector<Vector3>& p) {
  std::vector<Vector3> c;
  const size_t n = p.size();
  if (n < 2) return c;
  c.reserve(3 * (n - 1) + 1);
  c.push_back(p[0]);
  c.push_back(p[0] + (p[1] - p[0]) / 2.0f);
  for (size_t i = 1; i + 1 < n; ++i) {
    Vector3 t = (p[i + 1] - p[i - 1]) / 2.0f;
    c.push_back(p[i] - t);
    c.push_back(p[i]);
    c.push_back(p[i] + t);
  }
  c.push_back(p[n - 1] + (p[n - 2] - p[n - 1]) / 2.0f);
  c.push_back(p[n - 1]);
  return c;
}

void PathCurve::Build(const std::vector<Vector3>& controlPoints) {
  mCurvePoints.clear();
  mTable.clear();
  mTotalLength = 0.0f;
  if (controlPoints.size() < 2) return;
  mCurvePoints = BezierPolygon(controlPoints);
  BuildArcTable(static_cast<uint32_t>(controlPoints.size()));
  // Points that all coincide give length 0, and the table's division by it gives no usable
  // numbers. Dropping the table makes IsValid false, while At still works from the polygon.
  if (!(mTotalLength > 0.0f) || !std::isfinite(mTotalLength)) {
    mTable.clear();
    mTotalLength = 0.0f;
  }
}

Vector3 PathCurve::At(float u) const {
  if (mCurvePoints.size() < 4) return mCurvePoints.empty() ? Vector3() : mCurvePoints.front();
  if (!(u >= 0.0f)) u = 0.0f;
  if (u > 1.0f) u = 1.0f;
  const uint32_t segments = static_cast<uint32_t>((mCurvePoints.size() - 1) / 3);
  float x = float(segments) * u;
  uint32_t k = static_cast<uint32_t>(x);
  // At u = 1, x equals the segment count; stepping back one segment gives t = 1, the curve's end.
  // With 3 segments, u = 0.5 gives x = 1.5, so k = 1 and t = 0.5.
  if (k >= segments) k = segments - 1;
  float t = x - float(k);
  const Vector3& c0 = mCurvePoints[3 * k];
  const Vector3& c1 = mCurvePoints[3 * k + 1];
  const Vector3& c2 = mCurvePoints[3 * k + 2];
  const Vector3& c3 = mCurvePoints[3 * k + 3];
  return c0 + (c1 - c0) * (3.0f * t) + (c0 - c1 * 2.0f + c2) * (3.0f * t * t) +
         (c3 - c2 * 3.0f + c1 * 3.0f - c0) * (t * t * t);
}

// Works from the front of a list sorted by u. The first interval is either accepted, moving its
// start into the table, or halved and looked at again, so entries come out in order.
void PathCurve::BuildArcTable(uint32_t controlCount) {
  std::list<Sample> work;
  for (uint32_t i = 0; i < controlCount; ++i) {
    float u = float(i) / float(controlCount - 1);
    work.push_back({u, 0.0f, At(u), 0});
  }
  while (work.size() > 1) {
    auto a = work.begin();
    auto b = std::next(a);
    b->length = (b->position - a->position).Length();
    float m = (a->u + b->u) / 2.0f;
    Vector3 middle = At(m);
    // How much longer the two half chords are than the whole one: near 0 where the curve is almost
    // straight.
    float error = (a->position - middle).Length() + (middle - b->position).Length() - b->length;
    // A sample's depth is that of the interval it ends.
    uint32_t depth = b->depth;
    if (!(error > kTolerance) || depth >= kMaxDepth) {
      mTable.push_back({a->u, a->length});
      work.pop_front();
    } else {
      work.insert(b, {m, 0.0f, middle, depth + 1});
      b->depth = depth + 1;
    }
  }
  // The last sample starts no interval, so the loop leaves it in the list.
  mTable.push_back({work.front().u, work.front().length});
  // Chord lengths become running sums, then shares of the total: 0, 3, 1 turn into 0, 3, 4 and
  // then 0, 0.75, 1.
  for (ArcEntry& entry : mTable) {
    mTotalLength += entry.s;
    entry.s = mTotalLength;
  }
  for (ArcEntry& entry : mTable) entry.s /= mTotalLength;
}

// The search only moves forward, so a caller whose s falls must reset index to 0. With entries (u,
// s) of (0, 0), (0.5, 0.75), (1, 1), s = 0.875 stops at index 2, halfway between its neighbours,
// and returns 0.75.
float PathCurve::Lookup(float s, uint32_t& index) const {
  if (mTable.size() < 2) return 0.0f;
  const uint32_t last = static_cast<uint32_t>(mTable.size() - 1);
  if (index > last) index = last;
  while (index < last && s > mTable[index].s) ++index;
  // The first entry has none before it to interpolate from.
  if (index == 0) index = 1;
  const ArcEntry& before = mTable[index - 1];
  const ArcEntry& after = mTable[index];
  float span = after.s - before.s;
  float f = span > 0.0f ? (s - before.s) / span : 0.0f;
  return (1.0f - f) * before.u + f * after.u;
}

// A quarter cosine wave up, a flat stretch, and a quarter wave down: 0 at t = 0, about 0.71 at
// 0.1, 1 from 0.2 to 0.8, and about 0.71 again at 0.9.
float PathCurve::Velocity(float t) {
  const float halfPi = Pi() / 2.0f;
  if (t < kEaseIn) return std::cos(halfPi * t / kEaseIn - halfPi);
  if (t < kEaseOut) return 1.0f;
  return std::cos(halfPi * (t - kEaseOut) / (1.0f - kEaseOut));
}

float PathCurve::Distance(float t) {
  const float pi = Pi();
  const float a = kEaseIn, b = kEaseOut;
  // The whole area under Velocity: about 0.127 + 0.6 + 0.127 = 0.855. Dividing by it makes the
  // distance at t = 1 come to 1; t = 0.5 gives 0.427 / 0.855 = 0.5.
  const float d = 2.0f * a / pi + (b - a) + 2.0f * (1.0f - b) / pi;
  if (t < a) return (2.0f * a / pi) * (std::sin(pi / 2.0f * t / a - pi / 2.0f) + 1.0f) / d;
  if (t < b) return (2.0f * a / pi + t - a) / d;
  return (2.0f * a / pi + (b - a) +
          (2.0f * (1.0f - b) / pi) * std::sin(pi / 2.0f * (t - b) / (1.0f - b))) /
         d;
}
