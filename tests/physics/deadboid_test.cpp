/*
 * Checks how killed boids fall, land, slide, age and return to the pool. Each test puts boids
 * straight onto a flock's dead list, steps the physics module and reads the boids through the
 * pointers it kept, which stay usable because released boids move to the pool's spare list. Small
 * scenarios come first; the last test runs a large mixed set beside a plain restatement of the
 * rules and compares the two bit by bit after each step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "PhysicsTestSupport.h"
#include "physics/HeightMap.h"

namespace physics_test {
namespace {

constexpr float kDt = PhysicsZaxel::kStep;

// Searches for the pointer itself, so another boid with equal values does not count.
bool InPool(const Boid* boid) {
  const BoidList& spare = BoidPool::Spare();
  return std::find(spare.begin(), spare.end(), boid) != spare.end();
}

class DeadBoidTest : public ::testing::Test {
 protected:
  // The resting height travels in the flock's squaredSeperationDist and is used as it stands, not
  // as a square: 0.2 over ground at 10 means lying at 10.2. Both values are set before the cog's
  // Setup runs.
  FlockOwner* MakeFlock(uint32_t deadFrames, float restingHeight = 0.2f) {
    return world.Make<FlockOwner>({0, 0, 0}, [&](FlockOwner& f) {
      f.deadBoids.DeadFrames = deadFrames;
      f.flock.DefaultInfo.squaredSeperationDist = restingHeight;
    });
  }
  // Hands the new boid to the dead list; the returned pointer is for the test to watch it with.
  static Boid* Kill(FlockOwner& owner, const Vector3& position, const Vector3& heading, float speed) {
    Boid* boid = new Boid;
    boid->position = position;
    boid->heading = heading;
    boid->speed = speed;
    owner.flock.GetDeadBoids().push_back(boid);
    return boid;
  }
  PhysicsWorld world;
};

TEST_F(DeadBoidTest, ABoidFallsForDeadFramesStepsThenGoesToThePool) {
  FlockOwner* owner = MakeFlock(200);
  Boid* boid = Kill(*owner, {0, 0, 0}, {1, 0, 0}, 6.0f);  // no terrain: it keeps its velocity
  world.Step(200);
  EXPECT_NEAR(boid->position.x, 200 * 6.0f * kDt, 1e-3f);
  // The age is raised first and then compared with "greater than", so at 200 the boid is still
  // falling. Step 201 releases it before any movement, which is why its position stays at the last
  // value.
  EXPECT_EQ(boid->deadFrames, 200u);
  EXPECT_EQ(owner->flock.GetDeadBoids().size(), 1u);
  const Vector3 last = boid->position;
  world.Step();
  EXPECT_TRUE(owner->flock.GetDeadBoids().empty());
  EXPECT_TRUE(InPool(boid));
  EXPECT_EQ(boid->deadFrames, 0u);
  EXPECT_EQ(boid->position, last);
}

TEST_F(DeadBoidTest, WithNoDeadFramesABoidIsReleasedAtOnce) {
  FlockOwner* owner = MakeFlock(0);
  Boid* first = Kill(*owner, {1, 2, 3}, {0, 1, 0}, 4.0f);
  // Two boids leave in the same step, so removing the first must not cause the second to be
  // skipped.
  Boid* second = Kill(*owner, {1, 2, 3}, {0, 1, 0}, 4.0f);
  world.Step();
  EXPECT_TRUE(InPool(first) && InPool(second));
  EXPECT_EQ(first->position, Vector3(1, 2, 3));
}

TEST_F(DeadBoidTest, AFallingBoidLiesOnTheGroundAtItsRestingHeight) {
  FlatGround(20, 10.0f);
  FlockOwner* owner = MakeFlock(500, 0.2f);
  Boid* boid = Kill(*owner, {20, 12, 20}, {0, -1, 0}, 5.0f);
  float previous = boid->position.y;
  int steps = 0;
  // Contact sets the height to ground plus resting height, 10.2 here; the margin absorbs rounding,
  // and the step limit keeps a boid that never lands from hanging the test.
  while (boid->position.y > 10.2f + 1e-4f && steps < 100) {
    previous = boid->position.y;
    world.Step();
    ++steps;
  }
  ASSERT_LT(steps, 100);
  EXPECT_LT(boid->position.y, previous);
  EXPECT_FLOAT_EQ(boid->position.y, 10.2f);
  EXPECT_FLOAT_EQ(boid->position.x, 20.0f);
  // It bounced: now rising at half its landing speed.
  EXPECT_GT(boid->heading.y, 0.0f);
}

TEST_F(DeadBoidTest, ADroppedBoidSettlesInsteadOfBouncingForEver) {
  FlatGround(20, 10.0f);
  FlockOwner* owner = MakeFlock(500, 0.2f);
  Boid* boid = Kill(*owner, {20, 14, 20}, {0.3f, -1, 0}, 3.0f);
  world.Step(400);
  // Exactly zero is reachable: a bounce too weak to outlast one step of gravity is dropped, and
  // friction clamps the remaining slide at zero.
  EXPECT_EQ(boid->speed, 0.0f);
  EXPECT_FLOAT_EQ(boid->position.y, 10.2f);
  const Vector3 resting = boid->position;
  world.Step(10);
  EXPECT_EQ(boid->position, resting);
}

TEST_F(DeadBoidTest, AGroundedBoidSlidesToAStop) {
  FlatGround(40, 0.0f);
  FlockOwner* owner = MakeFlock(500, 0.2f);
  owner->deadBoids.Kinetic = 0.5f;  // 0.5 * 10 = 5 units per second per second
  // Starting exactly at the resting height counts as contact, so friction acts from the first
  // step.
  Boid* boid = Kill(*owner, {20, 0.2f, 20}, {1, 0, 0}, 2.0f);
  world.Step();
  EXPECT_FLOAT_EQ(boid->position.y, 0.2f);
  EXPECT_NEAR(boid->speed, 2.0f - 5.0f * kDt, 1e-5f);
  // Stopping from 2 at 5 per second takes 0.4 seconds, which the 31 steps together must cover.
  world.Step(30);
  EXPECT_EQ(boid->speed, 0.0f);
  const Vector3 stopped = boid->position;
  world.Step(5);
  EXPECT_EQ(boid->position, stopped);
}

TEST_F(DeadBoidTest, AMasslessBoidFallsLikeAnyOther) {
  FlatGround(20, 0.0f);
  FlockOwner* heavy = MakeFlock(500, 0.2f);
  FlockOwner* massless = MakeFlock(500, 0.2f);
  massless->deadBoids.BoidMass = 0.0f;
  Boid* a = Kill(*heavy, {20, 30, 20}, {0, 1, 0}, 1.0f);
  Boid* b = Kill(*massless, {20, 30, 20}, {0, 1, 0}, 1.0f);
  for (int i = 0; i < 40; ++i) {
    world.Step();
    ASSERT_EQ(a->position, b->position) << "step " << i;
  }
  EXPECT_LT(a->position.y, 30.0f);
  // Thrown upward at 1, the boid loses that first, so after 40 steps it falls at 10 * 40 * kDt -
  // 1.
  EXPECT_NEAR(a->speed, 10.0f * 40 * kDt - 1.0f, 1e-3f);
}

TEST_F(DeadBoidTest, WithoutAFlockItWarnsOnceAndNeverRuns) {
  world.Make<LoneDeadBoid>({0, 0, 0});
  int warnings = 0;
  for (const std::string& line : world.host.core->GetConsole().GetLines())
    warnings += line == "Warning: DeadBoid Owner has no BoidList";
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(world.physics().GetDeadBoidComps().empty());
  // Nothing is checked afterwards; the steps only have to complete with no component listed.
  world.Step(3);
}

TEST_F(DeadBoidTest, PausedPhysicsNeitherMovesNorAgesThem) {
  FlockOwner* owner = MakeFlock(200);
  Boid* boid = Kill(*owner, {0, 0, 0}, {1, 0, 0}, 6.0f);
  world.physics().Process = false;
  // A whole second is offered, so a boid at speed 6 would clearly move if Process were ignored.
  world.physics().Advance(1.0f);
  EXPECT_EQ(boid->deadFrames, 0u);
  EXPECT_EQ(boid->position, Vector3());
}

// The rules of a dead boid's step, written out for one boid at a time: the
// component updates boids four at a time and must give these results to the
// bit.
struct OneBoidRules {
  const DeadBoidComp& comp;
  float restingHeight;
  Vector3 gravity;

  static float LengthOf(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
  // A zero vector comes back unchanged, avoiding a division by zero. Scaling by the reciprocal can
  // round differently from dividing each part, so the form matters for the bit comparison.
  static Vector3 UnitOf(const Vector3& v) {
    const float length = LengthOf(v);
    return length == 0.0f ? v : v * (1.0f / length);
  }

  // Returns false in the step that releases the boid, which then neither moves nor turns.
  // Otherwise it moves with its old velocity first; gravity, bounce and friction only affect the
  // next step's movement.
  bool Update(Boid& boid, float dt) const {
    boid.deadFrames += 1;
    if (boid.deadFrames > comp.DeadFrames) {
      boid.deadFrames = 0;
      return false;
    }
    // Skipped at exactly unit length, because normalising again could alter the last bits.
    if (boid.heading.LengthSquared() != 1.0f) boid.heading = UnitOf(boid.heading);
    Vector3 velocity = boid.heading * boid.speed;
    boid.position = boid.position + velocity * dt;
    // A stopped boid close to the ground is held there without gravity. With ground 10 and resting
    // height 0.3, one at 10.1 is lifted to 10.3; one at 11 goes on below and starts to fall.
    if (boid.speed == 0.0f) {
      const float ground = HeightMap::GetHeight(boid.position.x, boid.position.z);
      const float above = boid.position.y - ground;
      if (above >= 0.0f && above <= restingHeight) {
        boid.position.y = ground + restingHeight;
        return true;
      }
    }
    float ground;
    Vector3 normal;
    HeightMap::Sample(boid.position.x, boid.position.z, ground, normal);
    // With a zero normal the clearance below would be 0 at any height, and an airborne boid would
    // be pulled down to the ground.
    if (normal == Vector3()) normal = Vector3(0.0f, 1.0f, 0.0f);
    // Scaling the vertical gap by normal.y gives the distance to the slope's plane: a gap of 1
    // where normal.y is 0.6 counts as 0.6.
    if (normal.y * (boid.position.y - ground) > restingHeight) {
      velocity = velocity + gravity * dt;
      boid.speed = LengthOf(velocity);
      boid.heading = UnitOf(velocity);
      return true;
    }
    boid.position.y = ground + restingHeight;
    const float pressing = std::fabs(gravity.Dot(normal));
    const float intoGround = velocity.Dot(normal);
    if (intoGround < 0.0f) {
      float bounce = -comp.Restitution * intoGround;
      // A bounce no faster than what gravity takes back in one step is dropped, so bouncing ends.
      if (bounce <= pressing * dt) bounce = 0.0f;
      // Replaces the speed along the normal. With restitution 0.6 and -5 into the ground, bounce
      // is 3, and adding 3 + 5 turns -5 into 3.
      velocity = velocity + normal * (bounce - intoGround);
    }
    const Vector3 slide = velocity - normal * velocity.Dot(normal);
    const float slideSpeed = LengthOf(slide);
    if (slideSpeed > 0.0f) {
      // Clamped so that friction can stop the slide but not reverse it.
      const float slowed = std::fmax(0.0f, slideSpeed - comp.Kinetic * pressing * dt);
      // Changes only the part along the ground: slowing from 2 to 1.5 adds -0.25 of the slide and
      // leaves the bounce alone.
      velocity = velocity + slide * (slowed / slideSpeed - 1.0f);
    }
    boid.speed = LengthOf(velocity);
    // A boid that stops keeps its last heading, since there is no direction to derive from zero
    // speed.
    if (boid.speed > 0.0f) boid.heading = velocity * (1.0f / boid.speed);
    return true;
  }
};

// Comparing bytes is stricter than ==: 0.0 and -0.0 differ here.
bool SameBits(const Boid& a, const Boid& b) {
  return std::memcmp(&a.position, &b.position, sizeof(Vector3)) == 0 &&
         std::memcmp(&a.heading, &b.heading, sizeof(Vector3)) == 0 &&
         std::memcmp(&a.speed, &b.speed, sizeof(float)) == 0 && a.deadFrames == b.deadFrames;
}

TEST_F(DeadBoidTest, EveryBoidStepsAsTheOneBoidRulesSayToTheBit) {
  // Hills, with boids above them, on them, still and sliding, and beyond
  // the grid's edges; more of them than one batch holds, not a whole number
  // of batches or of fours. Some run out of time on the way.
  constexpr int32_t kWidth = 30;
  std::vector<float> heights(kWidth * kWidth);
  for (int32_t j = 0; j < kWidth; ++j)
    for (int32_t i = 0; i < kWidth; ++i) heights[j * kWidth + i] = 4.0f * std::sin(i * 0.4f) * std::cos(j * 0.3f);
  HeightMap::InitFromHeights(kWidth, kWidth, 2.5f, heights.data());
  FlockOwner* owner = MakeFlock(55, 0.3f);
  owner->deadBoids.Restitution = 0.6f;
  owner->deadBoids.Kinetic = 0.3f;
  // A fixed seed makes a failing boid and step repeatable.
  SeedRandom(5);
  const float side = HeightMap::GetWorldWidth();
  std::vector<Boid*> boids;
  std::vector<Boid> expected;
  for (int k = 0; k < 2 * static_cast<int>(DeadBoidComp::kBatch) + 37; ++k) {
    const float x = RandomFloat(-6.0f, side + 6.0f), z = RandomFloat(-6.0f, side + 6.0f);
    const float ground = HeightMap::GetHeight(x, z);
    // Mixes unit, zero and 1.3-long headings, so the normalising step is both skipped and needed.
    Vector3 heading = k % 5 == 0 ? Vector3(1, 0, 0) : k % 7 == 0 ? Vector3() : RandomUnitVector() * 1.3f;
    const bool still = k % 4 == 0;
    Boid* boid = Kill(*owner, {x, ground + (still ? RandomFloat(0.0f, 0.3f) : RandomFloat(-0.5f, 8.0f)), z}, heading,
                      still ? 0.0f : RandomFloat(0.0f, 9.0f));
    // Starting ages of 0 to 8 against a limit of 55 split the set: after 50 steps ages 6, 7 and 8
    // have passed it, while 0 to 5 reach 55 at most and remain.
    boid->deadFrames = static_cast<unsigned>(k % 9);
    boids.push_back(boid);
    // Copied only after the age is set, so both versions start out identical.
    expected.push_back(*boid);
  }
  // The 0.3 must equal the resting height given to MakeFlock above.
  const OneBoidRules rules{owner->deadBoids, 0.3f, world.physics().Gravity};
  std::vector<bool> falling(boids.size(), true);
  std::vector<const Boid*> released;
  for (int step = 0; step < 50; ++step) {
    world.Step();
    for (size_t k = 0; k < boids.size(); ++k) {
      if (!falling[k]) continue;
      falling[k] = rules.Update(expected[k], kDt);
      if (!falling[k]) released.push_back(boids[k]);
      // Also compares in the releasing step, where the age must be back at 0; later steps skip
      // that boid.
      ASSERT_TRUE(SameBits(*boids[k], expected[k])) << "boid " << k << " at step " << step;
    }
  }
  // Released boids reach the pool in the order of the list.
  const BoidList& spare = BoidPool::Spare();
  ASSERT_GE(spare.size(), released.size());
  // The pool may already hold other boids, so only its tail is compared.
  EXPECT_TRUE(std::equal(released.begin(), released.end(), std::prev(spare.end(), released.size())));
  EXPECT_FALSE(released.empty());
  EXPECT_LT(released.size(), boids.size());
}

}  // namespace
}  // namespace physics_test
