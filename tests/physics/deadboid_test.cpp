#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestSupport.h"
#include "physics/HeightMap.h"

namespace physics_test {
namespace {

constexpr float kDt = PhysicsZaxel::kStep;

bool InPool(const Boid* boid) {
  const BoidList& spare = BoidPool::Spare();
  return std::find(spare.begin(), spare.end(), boid) != spare.end();
}

class DeadBoidTest : public ::testing::Test {
 protected:
  FlockOwner* MakeFlock(uint32_t deadFrames, float restingHeight = 0.2f) {
    return world.Make<FlockOwner>({0, 0, 0}, [&](FlockOwner& f) {
      f.deadBoids.DeadFrames = deadFrames;
      f.flock.DefaultInfo.squaredSeperationDist = restingHeight;
    });
  }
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
  Boid* boid = Kill(*owner, {20, 0.2f, 20}, {1, 0, 0}, 2.0f);
  world.Step();
  EXPECT_FLOAT_EQ(boid->position.y, 0.2f);
  EXPECT_NEAR(boid->speed, 2.0f - 5.0f * kDt, 1e-5f);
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
  EXPECT_NEAR(a->speed, 10.0f * 40 * kDt - 1.0f, 1e-3f);
}

TEST_F(DeadBoidTest, WithoutAFlockItWarnsOnceAndNeverRuns) {
  world.Make<LoneDeadBoid>({0, 0, 0});
  int warnings = 0;
  for (const std::string& line : world.host.core->GetConsole().GetLines())
    warnings += line == "Warning: DeadBoid Owner has no BoidList";
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(world.physics().GetDeadBoidComps().empty());
  world.Step(3);
}

TEST_F(DeadBoidTest, PausedPhysicsNeitherMovesNorAgesThem) {
  FlockOwner* owner = MakeFlock(200);
  Boid* boid = Kill(*owner, {0, 0, 0}, {1, 0, 0}, 6.0f);
  world.physics().Process = false;
  world.physics().Advance(1.0f);
  EXPECT_EQ(boid->deadFrames, 0u);
  EXPECT_EQ(boid->position, Vector3());
}

}  // namespace
}  // namespace physics_test
