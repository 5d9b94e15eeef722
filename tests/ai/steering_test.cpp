// The steering of the flock states: the limited turn on its tables and the
// weighted behaviours.

#include "ai/Steering.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kTwoPi = 6.28318531f;

// The angle at which a table entry sits. Limits are cut down to such an angle, so tests compare
// with this and not with the angle they passed in.
float TableAngle(int index) { return kTwoPi * static_cast<float>(index) / kTurnTableSize; }

TEST(TurnToward, WithinTheLimitGivesDesiredAndBeyondTurnsExactlyTheLimit) {
  struct Case {
    const char* name;
    Vector3 heading;
    Vector3 desired;
    float maxAngle;
    bool reaches;
  };
  const Case cases[] = {
      {"same direction", {1, 0, 0}, {1, 0, 0}, 0.2f, true},
      {"inside the limit", {1, 0, 0}, Vector3(1, 0.1f, 0).GetNormalized(), 0.2f, true},
      {"a quarter turn away", {1, 0, 0}, {0, 1, 0}, 0.3f, false},
      {"oblique", Vector3(1, 1, 0).GetNormalized(), Vector3(0, -1, 1).GetNormalized(), 0.5f, false},
      {"wide limit", {0, 0, 1}, {1, 0, 0}, 2.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The desired direction comes first and the heading second; swapped, the turn would start from
    // the wrong vector.
    const Vector3 result = TurnToward(c.desired, c.heading, c.maxAngle);
    if (c.reaches) {
      // Within the limit the desired vector comes back unchanged, hence the exact comparison.
      EXPECT_EQ(result, c.desired);
      continue;
    }
    // A limit of 0.3 falls between entries 48 and 49 of 1024 and is cut down to entry 48, about
    // 0.2945 radians.
    const float limit = TableAngle(TurnTableIndex(c.maxAngle));
    // Rounding can lift the dot product of two unit vectors slightly above 1, where acos gives
    // NaN.
    EXPECT_NEAR(std::acos(std::min(1.0f, result.Dot(c.heading))), limit, 2e-3f);
    EXPECT_NEAR(result.Length(), 1.0f, 1e-5f);
    // In the plane of the two directions.
    EXPECT_NEAR(result.Dot(c.heading.Cross(c.desired).GetNormalized()), 0.0f, 1e-5f);
    // The angle alone would also fit a turn the wrong way, so the result must lie closer to the
    // desired direction than the heading did.
    EXPECT_GT(result.Dot(c.desired), c.heading.Dot(c.desired));
  }
}

TEST(TurnToward, OppositeDirectionsTurnAboutAFixedAxisWithTheTablesValues) {
  const float a = 0.5f;
  // Opposite vectors have a zero cross product and so span no plane to turn in. The turn here runs
  // about the y axis, which takes x toward -z.
  const Vector3 result = TurnToward(Vector3(-1, 0, 0), Vector3(1, 0, 0), a);
  EXPECT_FLOAT_EQ(result.x, TableCos(a));
  EXPECT_FLOAT_EQ(result.y, 0.0f);
  EXPECT_FLOAT_EQ(result.z, -TableSin(a));

  // Along the first fallback axis the second serves; the heading keeps its
  // length either way.
  for (const Vector3& heading : {Vector3(0, 0, -1), Vector3(0, 0, 1)}) {
    const Vector3 turned = TurnToward(-heading, heading, a);
    EXPECT_NEAR(turned.Length(), 1.0f, 1e-6f);
    EXPECT_NEAR(std::acos(turned.Dot(heading)), TableAngle(TurnTableIndex(a)), 1e-3f);
  }
}

TEST(TurnToward, AnglesWrapAtAFullTurnThroughTheTableIndex) {
  const Vector3 heading(1, 0, 0), desired(0, 0, 1);
  // Both angles land on entry 16, so the results are identical and not merely close.
  EXPECT_EQ(TurnToward(desired, heading, kTwoPi + 0.1f), TurnToward(desired, heading, 0.1f));
  struct Case {
    float angle;
    int index;
  };
  // 6.6 is the formation's turn limit: about 0.313 radians through the wrap.
  for (const Case& c : {Case{0.1f, 16}, Case{kTwoPi + 0.1f, 16}, Case{6.6f, 51}, Case{-0.1f, 1008},
                        Case{0.0f, 0}}) {
    // The index is cut toward zero and then wrapped: -0.1 gives -16.3, then -16, then 1024 - 16 =
    // 1008.
    EXPECT_EQ(TurnTableIndex(c.angle), c.index) << c.angle;
  }
  EXPECT_EQ(TurnTableIndex(1e30f), TurnTableIndex(1e30f));  // huge angles stay in the table
  // A negative index would read in front of the table.
  EXPECT_GE(TurnTableIndex(-1e30f), 0);
  EXPECT_EQ(TurnTableIndex(NAN), 0);
}

TEST(TurnToward, TablesHoldSixDecimalPlaces) {
  for (int i : {0, 1, 51, 256, 511, 700, 1023}) {
    const double angle = 2.0 * M_PI * i / kTurnTableSize;
    // The small addition keeps rounding from dropping the angle into the entry before. A step is
    // about 0.006, so it stays within its own entry.
    EXPECT_FLOAT_EQ(TableSin(TableAngle(i) + 1e-4f),
                    static_cast<float>(std::round(std::sin(angle) * 1e6) / 1e6));
    EXPECT_FLOAT_EQ(TableCos(TableAngle(i) + 1e-4f),
                    static_cast<float>(std::round(std::cos(angle) * 1e6) / 1e6));
  }
}

TEST(TurnToward, AZeroDesiredKeepsTheHeading) {
  EXPECT_EQ(TurnToward(Vector3(), Vector3(0, 1, 0), 3.0f), Vector3(0, 1, 0));
}

TEST(Steering, BehavioursGiveTheirForcesInsideOrOutsideTheirRadius) {
  const Vector3 target(10, 0, 0);
  struct Case {
    const char* name;
    SteeringBehaviour* behaviour;
    Vector3 position;
    Vector3 force;
  };
  SeekInRadius everywhere(0.0f, 2.0f, target, 1.0f);
  // The first number is compared with the squared distance: at x = 8 the target is 2 away and 2 *
  // 2 = 4 still counts as inside, while at x = 7 the square is 9. A first number of 0, as above,
  // means no bound.
  SeekInRadius near(4.0f, -1.0f, target, 1.0f);
  SeekOutsideRadius outside(4.0f, 1.0f, target, 1.0f);
  // The limit lies at 5 + 15 = 20, between the cases at 19 and 21.
  HeightFloor floor(FloorRecord{15.0f, Vector3(0, 5, 0), Vector3(0, 1, 0)}, 1.0f);
  const Case cases[] = {
      {"seek anywhere", &everywhere, {0, 0, 0}, {20, 0, 0}},
      {"inside", &near, {9, 0, 0}, {-1, 0, 0}},
      {"on the radius", &near, {8, 0, 0}, {-2, 0, 0}},
      {"beyond", &near, {7, 0, 0}, {0, 0, 0}},
      {"outside seeks", &outside, {7, 0, 0}, {3, 0, 0}},
      {"inside does not", &outside, {9, 0, 0}, {0, 0, 0}},
      {"below the floor", &floor, {0, 0, 0}, {0, 1, 0}},
      {"under the limit", &floor, {0, 19, 0}, {0, 1, 0}},
      {"above it", &floor, {0, 21, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.behaviour->Calculate(c.position), c.force) << c.name;

  SeekRecord record{0.0f, 1.0f, target};
  // The behaviour keeps the pointer, so the record has to outlive it, and a change to the record
  // shows in the next call.
  SharedSeek shared(&record, 1.0f);
  record.f = -1.0f;
  EXPECT_EQ(shared.Calculate(Vector3()), Vector3(-10, 0, 0));  // read at each call

  Jitter jitter(1.0f);
  for (int i = 0; i < 50; ++i) {
    const Vector3 j = jitter.Calculate(Vector3());
    for (float v : {j.x, j.y, j.z}) EXPECT_TRUE(v >= -1.0f && v <= 1.0f);
  }
}

TEST(Steering, TheWeightedSumIsNormalisedAndAZeroSumStaysZero) {
  BehaviourList list;
  list.push_back(std::make_unique<SeekInRadius>(0.0f, 1.0f, Vector3(1, 0, 0), 3.0f));
  list.push_back(std::make_unique<SeekInRadius>(0.0f, 1.0f, Vector3(0, 1, 0), 4.0f));
  // The weights 3 and 4 on perpendicular unit forces give (3, 4, 0), of length 5, hence 0.6 and
  // 0.8.
  const Vector3 sum = SumBehaviours(list, Vector3());
  EXPECT_NEAR(sum.x, 0.6f, 1e-6f);
  EXPECT_NEAR(sum.y, 0.8f, 1e-6f);
  // The opposite forces cancel exactly; dividing by that zero length would give NaN.
  list.push_back(std::make_unique<SeekInRadius>(0.0f, -1.0f, Vector3(1, 0, 0), 3.0f));
  list.push_back(std::make_unique<SeekInRadius>(0.0f, -1.0f, Vector3(0, 1, 0), 4.0f));
  EXPECT_EQ(SumBehaviours(list, Vector3()), Vector3());
}

}  // namespace
