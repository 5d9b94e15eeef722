#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PhysicsTestSupport.h"
#include "physics/HeightMap.h"
#include "physics/QuadTree.h"

namespace physics_test {
namespace {

constexpr float kDt = PhysicsZaxel::kStep;

// A body that only moves as it is told: no gravity.
void Drifting(Body& body, const Vector3& velocity) {
  body.accelerate.UseGravity = false;
  body.Velocity = velocity;
}

class ColliderTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    QuadTree::BuildTree(642.5f);
    world.physics().UseQuadTree = GetParam();
  }
  PhysicsWorld world;
};

TEST_P(ColliderTest, OverlappingSpheresArePushedApartAndTold) {
  Body* a = world.Make<Body>({100, 50, 100}, [](Body& b) { Drifting(b, {}); });
  Body* b = world.Make<Body>({101.5f, 50, 100}, [](Body& b) { Drifting(b, {}); });
  world.Step();
  // a is tested first: moved 0.5 along the normal so that they are 2 apart;
  // then b finds them exactly 2 apart, which is no contact.
  EXPECT_EQ(a->Position, Vector3(99.5f, 50, 100));
  EXPECT_EQ(b->Position, Vector3(101.5f, 50, 100));
  ASSERT_EQ(a->objectHits.size(), 1u);
  EXPECT_TRUE(b->objectHits.empty());
  const Hit& hit = a->objectHits[0];
  EXPECT_EQ(hit.otherId, b->GetID());
  EXPECT_EQ(hit.normal, Vector3(-1, 0, 0));
  EXPECT_EQ(hit.corrected, Vector3(99.5f, 50, 100));
  EXPECT_EQ(hit.point, Vector3(100.5f, 50, 100));
  EXPECT_EQ(a->Velocity, Vector3());  // not approaching: no impulse
}

TEST_P(ColliderTest, AStaticColliderIsHitButNeverMoves) {
  StaticBody* wall = world.Make<StaticBody>({100, 50, 100});
  Body* ball = world.Make<Body>({101.5f, 50, 100}, [](Body& b) { Drifting(b, {-2, 0, 0}); });
  EXPECT_EQ(world.physics().GetStaticColliders().size(), 1u);
  world.Step();
  ASSERT_EQ(ball->objectHits.size(), 1u);
  EXPECT_EQ(ball->objectHits[0].otherId, wall->GetID());
  EXPECT_FLOAT_EQ(ball->Position.x, 102.0f);
  EXPECT_FLOAT_EQ(ball->Velocity.x, 2.0f);  // restitution 1: the mean of both
  EXPECT_EQ(wall->Position, Vector3(100, 50, 100));
  EXPECT_EQ(wall->Velocity, Vector3());
}

TEST_P(ColliderTest, MovingBodiesShareTheImpulse) {
  Body* a = world.Make<Body>({100, 50, 100}, [](Body& b) { Drifting(b, {1, 0, 0}); });
  Body* b = world.Make<Body>({101.9f, 50, 100}, [](Body& b) {
    Drifting(b, {-1, 0, 0});
    b.mFlags |= PositionalCog::kAtRest;
  });
  world.Step();
  // Head on, equal masses, restitution 1: they swap velocities, and b is
  // woken up by the hit.
  EXPECT_FLOAT_EQ(a->Velocity.x, -1.0f);
  EXPECT_FLOAT_EQ(b->Velocity.x, 1.0f);
  EXPECT_EQ(a->objectHits.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(QuadTreeAndLists, ColliderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "QuadTree" : "Lists"; });

TEST(Collider, CoincidentCentresSeparateUpward) {
  PhysicsWorld world;
  Body* a = world.Make<Body>({10, 10, 10});
  Body* b = world.Make<Body>({10, 10, 10});
  Contact contact;
  ASSERT_TRUE(a->collider.TestSphere(b->collider, contact));
  EXPECT_EQ(contact.normal, Vector3(0, 1, 0));
  EXPECT_EQ(contact.correctedPosition, Vector3(10, 12, 10));
  Body* apart = world.Make<Body>({12, 10, 10});
  EXPECT_FALSE(a->collider.TestSphere(apart->collider, contact));
}

// Level ground at height 10 under a 100 x 100 world, with its four walls.
class GroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FlatGround(40, 10.0f);
    const float w = HeightMap::GetWorldWidth();
    world.physics().mWorldPlanes = {{1, 0, 0, -5}, {-1, 0, 0, w - 5}, {0, 0, 1, -5}, {0, 0, -1, w - 5}};
  }
  // A ball of radius 1 a little into the ground after its first move.
  Body* Drop(float restitution, const Vector3& velocity) {
    return world.Make<Body>({50, 10.95f, 50}, [&](Body& b) {
      Drifting(b, velocity);
      b.collider.Restitution = restitution;
    });
  }
  PhysicsWorld world;
};

TEST_F(GroundTest, ABallBouncesWithItsRestitution) {
  Body* elastic = Drop(1.0f, {0, -3, 0});
  world.Step();
  ASSERT_EQ(elastic->terrainHits.size(), 1u);
  EXPECT_EQ(elastic->terrainHits[0].normal, Vector3(0, 1, 0));
  EXPECT_FLOAT_EQ(elastic->Position.y, 11.0f);
  EXPECT_FLOAT_EQ(elastic->Velocity.y, 3.0f);
  EXPECT_EQ(elastic->mFlags & PositionalCog::kAtRest, 0u);
}

TEST_F(GroundTest, ADeadBallStopsAndRestsEveryOtherStep) {
  Body* dead = Drop(0.0f, {0, -3, 0});
  world.Step();
  EXPECT_EQ(dead->Velocity, Vector3());
  EXPECT_NE(dead->mFlags & PositionalCog::kAtRest, 0u);
  const Vector3 resting = dead->Position;
  dead->accelerate.UseGravity = true;
  world.Step();  // sits this one out and wakes
  EXPECT_EQ(dead->Position, resting);
  EXPECT_EQ(dead->mFlags & PositionalCog::kAtRest, 0u);
  EXPECT_EQ(dead->terrainHits.size(), 1u);
  world.Step();  // falls a little, lands, rests again
  EXPECT_EQ(dead->terrainHits.size(), 2u);
  EXPECT_NE(dead->mFlags & PositionalCog::kAtRest, 0u);
}

TEST_F(GroundTest, ASlowBounceComesToRest) {
  Body* ball = Drop(0.1f, {0, -3, 0});
  ball->rotate.AngularVelocity = Vector3(0, 1, 0);
  world.Step();  // leaves at 0.3: 0.09 is below MinSpeed 0.25
  EXPECT_EQ(ball->Velocity, Vector3());
  EXPECT_EQ(ball->rotate.AngularVelocity, Vector3());
  EXPECT_NE(ball->mFlags & PositionalCog::kAtRest, 0u);
}

TEST_F(GroundTest, ASeparatingContactIsCorrectedWithoutAnImpulse) {
  Body* rising = Drop(1.0f, {0, 2, 0});
  rising->Position.y = 10.5f;
  world.Step();
  EXPECT_EQ(rising->terrainHits.size(), 1u);
  EXPECT_FLOAT_EQ(rising->Position.y, 11.0f);
  EXPECT_FLOAT_EQ(rising->Velocity.y, 2.0f);
}

TEST_F(GroundTest, FrictionStopsASlowSlideAndSlowsAFastOne) {
  world.physics().MinSpeed = 0.0f;
  auto slide = [&](float speed) {
    Body* ball = Drop(0.0f, {speed, -1, 0});
    ball->friction.Static = 0.5f;
    ball->friction.Kinetic = 0.2f;
    return ball;
  };
  Body* slow = slide(0.3f);
  Body* fast = slide(3.0f);
  fast->Position.z = 80.0f;
  world.Step();
  // The normal impulse is 1. Stopping the slow slide takes less than 0.5 of
  // it, so its contact point stops (the ball rolls); the fast one loses 0.2.
  const Vector3 contact = slow->Position - Vector3(0, 1, 0);
  EXPECT_NEAR(slow->collider.VelocityAt(contact).x, 0.0f, 1e-5f);
  EXPECT_LT(slow->Velocity.x, 0.3f);
  EXPECT_FLOAT_EQ(fast->Velocity.x, 3.0f - 0.2f);
}

TEST_F(GroundTest, TheWallsTurnABallBackAboveTheGround) {
  Body* ball = world.Make<Body>({5.5f + 2.0f * kDt, 50, 50}, [](Body& b) { Drifting(b, {-2, 0, 0}); });
  world.Step();
  ASSERT_EQ(ball->terrainHits.size(), 1u);
  EXPECT_EQ(ball->terrainHits[0].normal, Vector3(1, 0, 0));
  EXPECT_FLOAT_EQ(ball->Position.x, 6.0f);
  EXPECT_FLOAT_EQ(ball->Velocity.x, 2.0f);
}

// A cliff's tangent plane is nearly upright and goes on without end; a
// ball flying over the cliff's top edge is above all the ground there and
// must not be turned back by it.
TEST(Collider, ABallAboveACliffTopIsNotHeldByTheCliffsPlane) {
  constexpr int32_t kWidth = 40;
  std::vector<float> heights(static_cast<size_t>(kWidth) * kWidth, 0.0f);
  for (int32_t j = 0; j < kWidth; ++j) {
    for (int32_t i = kWidth / 2; i < kWidth; ++i) heights[static_cast<size_t>(j) * kWidth + i] = 100.0f;
  }
  HeightMap::InitFromHeights(kWidth, kWidth, 2.5f, heights.data());
  PhysicsWorld world;
  Body* ball = world.Make<Body>({50.5f, 101.5f, 50}, [](Body& b) { Drifting(b, {2, 0, 0}); });
  world.Step();
  EXPECT_TRUE(ball->terrainHits.empty());
  EXPECT_FLOAT_EQ(ball->Velocity.x, 2.0f);
  EXPECT_GT(ball->Position.x, 50.5f);
}

TEST_F(GroundTest, NothingThatCannotGiveWayTakesAnImpulse) {
  // Massless (infinitely heavy) bodies against the ground and each other:
  // positions are corrected, no impulse is divided by zero.
  Body* a = world.Make<Body>({50, 10.95f, 50}, [](Body& b) {
    Drifting(b, {0, -3, 0});
    b.mass.MassVal = 0.0f;
  });
  Body* b = world.Make<Body>({51.5f, 10.95f, 50}, [](Body& b) {
    Drifting(b, {-1, -3, 0});
    b.mass.MassVal = 0.0f;
  });
  world.Step(3);
  for (Body* body : {a, b}) {
    EXPECT_TRUE(std::isfinite(body->Velocity.x) && std::isfinite(body->Velocity.y));
    EXPECT_TRUE(std::isfinite(body->Position.x) && std::isfinite(body->Position.y));
    EXPECT_TRUE(std::isfinite(body->rotate.AngularVelocity.y));
  }
  EXPECT_FLOAT_EQ(a->Velocity.y, -3.0f);
}

TEST(Collider, ReadsAndWritesItsComponentsAndAZeroMassFromAFile) {
  PhysicsWorld world;
  FlatGround(40, 0.0f);
  auto* body = static_cast<Body*>(
      world.cogs().LoadCog("TestBody", std::string(QV_PHYSICS_FIXTURES) + "/zero-mass-body.xml"));
  EXPECT_EQ(body->Position, Vector3(50, 3, 50));
  EXPECT_EQ(body->mass.MassVal, 0.0f);
  EXPECT_FLOAT_EQ(body->collider.Restitution, 0.25f);
  EXPECT_FLOAT_EQ(body->bounds.BoundingRadius, 1.5f);
  EXPECT_FLOAT_EQ(body->friction.Kinetic, 0.3f);
  EXPECT_FLOAT_EQ(body->air.Scalar, 0.5f);
  EXPECT_EQ(body->rotate.Torque, Vector3(0, 1, 0));
  EXPECT_FALSE(body->accelerate.UseGravity);
  world.Step(60);
  EXPECT_TRUE(std::isfinite(body->Position.y));

  // Written again, it reads back the same.
  XMLWriter writer;
  ASSERT_TRUE(writer.Open("again.xml"));
  WriteCog(writer, *body);
  writer.Close();
  auto* again = static_cast<Body*>(world.cogs().LoadCog("TestBody", "again.xml"));
  EXPECT_EQ(again->mass.MassVal, 0.0f);
  EXPECT_FLOAT_EQ(again->collider.Restitution, 0.25f);
  EXPECT_EQ(again->rotate.Torque, Vector3(0, 1, 0));
  EXPECT_EQ(again->bounds.CenterMass, body->bounds.CenterMass);
}

}  // namespace
}  // namespace physics_test
