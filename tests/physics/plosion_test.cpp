/*
 * Checks the plosion, a sphere whose radius changes with time and which adds velocity to the
 * bodies inside it. Most tests call its Step directly, so gravity and damping cannot disturb the
 * velocities; the last one goes through the world's step to check how the module handles a list of
 * them. Targets come from the quad tree while UseQuadTree is on, and from the module's lists when
 * it is off.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "physics/Plosion.h"
#include "physics/QuadTree.h"

namespace physics_test {
namespace {

constexpr float kDt = PhysicsZaxel::kStep;
const Vector3 kCentre(100, 10, 100);

class PlosionTest : public ::testing::Test {
 protected:
  // The world member is constructed before SetUp runs and has initialised the tree by then, as
  // BuildTree requires.
  void SetUp() override { QuadTree::BuildTree(642.5f); }

  // The speed is the change of the radius per second, so a negative one shrinks the plosion.
  static Physics::Plosion* Create(float speed, float start, float end, float strength) {
    return static_cast<Physics::Plosion*>(CreatePlosion(speed, start, end, strength, kCentre));
  }
  // A body that only the plosion moves (the module is not stepped).
  Body* Target(const Vector3& offset) { return world.Make<Body>(kCentre + offset); }
  // Steps the plosion itself until it ends; returns the number of its steps.
  static int StepsToEnd(Physics::Plosion& plosion, float& lastRadius) {
    int steps = 0;
    do {
      // Taken before the step, so at the end it holds the last radius that was still allowed. The
      // limit of 1000 keeps a plosion that never ends from hanging the test.
      lastRadius = plosion.GetRadius();
      ++steps;
    } while (plosion.Step(kDt) && steps < 1000);
    return steps;
  }
  PhysicsWorld world;
};

TEST_F(PlosionTest, AGrowingPlosionEndsOnceItPassesItsEndRadius) {
  Physics::Plosion* plosion = Create(10.0f, 0.0f, 5.0f, 3.0f);
  EXPECT_STREQ(plosion->GetTypeName(), "Physics::Plosion");
  EXPECT_EQ(plosion->GetName(), "A Physical Plosion");
  Body* target = Target({4.9f, 0, 0});
  ASSERT_TRUE(plosion->Step(kDt));
  EXPECT_FLOAT_EQ(plosion->GetRadius(), 10.0f / 60.0f);
  float before = 0.0f;
  int steps = 1 + StepsToEnd(*plosion, before);
  // The radius grows by 10 / 60 a step and reaches 5 after 30, which is not yet past the end; step
  // 31 passes it. The 1 is the step made above.
  EXPECT_EQ(steps, 31);
  EXPECT_LE(before, 5.0f);
  EXPECT_GT(plosion->GetRadius(), 5.0f);
  // It pushed while the target was inside, but not in its last step.
  EXPECT_GT(target->Velocity.x, 0.0f);
  const Vector3 pushed = target->Velocity;
  EXPECT_FALSE(plosion->Step(kDt));
  EXPECT_EQ(target->Velocity, pushed);
}

TEST_F(PlosionTest, AShrinkingPlosionEndsBelowItsEndRadius) {
  Physics::Plosion* plosion = Create(-2.0f, 3.0f, 1.0f, -1.0f);
  float before = 0.0f;
  int steps = StepsToEnd(*plosion, before);
  // From 3 to 1 at 2 / 60 a step takes 60 steps and one more to fall below; rounding may shift
  // that by one.
  EXPECT_NEAR(steps, 61, 1);
  EXPECT_LT(plosion->GetRadius(), 1.0f);
  EXPECT_GE(before, 1.0f);
}

TEST_F(PlosionTest, ThePushFallsFromTheCentreToTheEdge) {
  Physics::Plosion* plosion = Create(0.0f, 10.0f, 20.0f, 5.0f);
  // There is no direction to push in at the centre, so the velocity must stay exactly zero and not
  // become NaN.
  Body* atCentre = Target({0, 0, 0});
  Body* inside = Target({9, 0, 0});
  Body* pulledSide = Target({0, 0, -5});
  Body* onEdge = Target({0, 10, 0});
  inside->mFlags |= PositionalCog::kAtRest;
  ASSERT_TRUE(plosion->Step(kDt));
  EXPECT_EQ(atCentre->Velocity, Vector3());
  EXPECT_NEAR(inside->Velocity.x, 0.5f, 1e-5f);  // 0.9 of the radius: 0.1 of the strength
  EXPECT_EQ(inside->mFlags & PositionalCog::kAtRest, 0u);
  // Halfway out, half of the strength of 5 is left, pointing away from the centre.
  EXPECT_NEAR(pulledSide->Velocity.z, -2.5f, 1e-5f);
  EXPECT_EQ(onEdge->Velocity, Vector3());
  // Every step inside pushes again, unscaled by the step or the mass.
  ASSERT_TRUE(plosion->Step(kDt));
  EXPECT_NEAR(inside->Velocity.x, 1.0f, 1e-5f);
}

TEST_F(PlosionTest, AnEndRadiusBelowTheMinimumIsRaised) {
  // A shrinking plosion ends below its end radius, so an end of 0 would let the radius turn
  // negative first.
  Physics::Plosion* plosion = Create(-1.0f, 2.0f, 0.0f, 1.0f);
  EXPECT_EQ(plosion->GetEndRadius(), Physics::Plosion::kMinEndRadius);
  EXPECT_FALSE(Create(0.0f, 0.001f, 1.0f, 1.0f)->Step(kDt));  // too small to live
}

TEST_F(PlosionTest, ObjectsWithoutAQuadTreeEntryArePushedOnlyByTheLists) {
  Physics::Plosion* plosion = Create(0.0f, 10.0f, 20.0f, 5.0f);
  // A PointMass has no tree entry, so the first step misses it although it lies inside the radius.
  PointMass* point = world.Make<PointMass>(kCentre + Vector3(5, 0, 0));
  ASSERT_TRUE(plosion->Step(kDt));
  EXPECT_EQ(point->Velocity, Vector3());
  world.physics().UseQuadTree = false;
  ASSERT_TRUE(plosion->Step(kDt));
  EXPECT_NEAR(point->Velocity.x, 2.5f, 1e-5f);
}

TEST_F(PlosionTest, ThePassStepsEachPlosionOnceAndDestroysTheEndedOnes) {
  // A first step takes the radius to 0.167, past the end of 0.1. Two ending plosions in a row
  // would expose a pass that skips the next entry after removing one.
  Physics::Plosion* ending1 = Create(10.0f, 0.0f, 0.1f, 1.0f);
  Physics::Plosion* ending2 = Create(10.0f, 0.0f, 0.1f, 1.0f);
  Physics::Plosion* going1 = Create(1.0f, 0.0f, 10.0f, 1.0f);
  Physics::Plosion* going2 = Create(1.0f, 0.0f, 10.0f, 1.0f);
  const size_t cogs = world.cogs().CogCount();
  world.Step();
  EXPECT_FLOAT_EQ(going1->GetRadius(), kDt);
  EXPECT_FLOAT_EQ(going2->GetRadius(), kDt);
  const auto& live = world.physics().GetPlosions();
  // The ended ones leave the module's list during the step, but their cogs exist until the flush.
  ASSERT_EQ(live.size(), 2u);
  EXPECT_TRUE(world.cogs().IsPendingDestroy(ending1));
  EXPECT_TRUE(world.cogs().IsPendingDestroy(ending2));
  EXPECT_FALSE(world.cogs().IsPendingDestroy(going1));
  world.cogs().FlushDestroyed();
  EXPECT_EQ(world.cogs().CogCount(), cogs - 2);
  // Each remaining plosion holds one entry in the tree.
  EXPECT_EQ(QuadTree::EntryCount(), 2u);
}

}  // namespace
}  // namespace physics_test
