/*
 * Checks how one fixed step turns velocity, gravity, drag and torque into motion. Each test builds
 * its own PhysicsWorld, sets up a cog through the lambda given to Make, steps, and compares the
 * cog's fields with values worked out by hand. The numbers depend on the order inside a step:
 * gravity and torque act in the step itself, while damping is gathered for the next one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

constexpr float kDt = PhysicsZaxel::kStep;

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(Motion, VelocityMovesThePositionAndTheDampingSlowsIt) {
  PhysicsWorld world;
  PointMass* point = world.Make<PointMass>({0, 0, 0}, [](PointMass& p) { p.Velocity = Vector3(1, 0, 0); });
  world.Step();
  EXPECT_FLOAT_EQ(point->Position.x, kDt);
  EXPECT_EQ(point->Velocity, Vector3(1, 0, 0));
  // Damping is 8 per unit of speed and is gathered after the velocity was used, so the velocity is
  // still 1 here and loses 8/60 in the next step.
  EXPECT_FLOAT_EQ(point->mobile.Force.x, -8.0f);
  world.Step();
  EXPECT_NEAR(point->Velocity.x, 1.0f - 8.0f / 60.0f, 1e-6f);
  world.Step();
  // The damping follows the current velocity, so the loss compounds: 1, 0.8667, 0.7511.
  EXPECT_NEAR(point->Velocity.x, std::pow(1.0f - 8.0f / 60.0f, 2.0f), 1e-5f);
}

TEST(Motion, GravityGivesEveryMassTheSameAcceleration) {
  PhysicsWorld world;  // gravity (0, -10, 0)
  Body* light = world.Make<Body>({10, 50, 10});
  Body* heavy = world.Make<Body>({20, 50, 20}, [](Body& b) {
    // Five times the mass must not change the fall, and Accel adds to gravity instead of replacing
    // it.
    b.mass.MassVal = 5.0f;
    b.accelerate.Accel = Vector3(1, 0, 0);
  });
  world.Step();
  EXPECT_FLOAT_EQ(light->Velocity.y, -10.0f * kDt);
  EXPECT_FLOAT_EQ(heavy->Velocity.y, -10.0f * kDt);
  EXPECT_FLOAT_EQ(heavy->Velocity.x, 1.0f * kDt);
}

TEST(Motion, AtRestNothingMovesButDragStillCounts) {
  PhysicsWorld world;
  Body* body = world.Make<Body>({10, 50, 10}, [](Body& b) {
    b.air.Scalar = 2.0f;
    // This momentum would turn the body if the rest bit did not hold the orientation too.
    b.rotate.Momentum = Vector3(0, 3, 0);
    b.Velocity = Vector3(1, 0, 0);
    b.mFlags |= PositionalCog::kAtRest;
  });
  const Quaternion orientation = body->Orientation;
  world.Step();
  EXPECT_EQ(body->Position, Vector3(10, 50, 10));
  EXPECT_EQ(body->Velocity, Vector3(1, 0, 0));
  EXPECT_EQ(body->Orientation, orientation);
  EXPECT_EQ(body->mobile.Force, Vector3(-2, 0, 0));
  // The collider's step took the bit away: the next step moves it again.
  EXPECT_EQ(body->mFlags & PositionalCog::kAtRest, 0u);
  world.Step();
  EXPECT_NE(body->Position, Vector3(10, 50, 10));
}

TEST(Motion, TorqueTurnsThroughTheSphereInertia) {
  PhysicsWorld world;
  Body* body = world.Make<Body>({10, 50, 10}, [](Body& b) {
    b.accelerate.UseGravity = false;
    b.mass.MassVal = 2.0f;
    b.rotate.Torque = Vector3(0, 1, 0);
  });
  // A solid sphere has 0.4 * mass * radius^2: mass 2 and radius 1 give 0.8, and the inverse is
  // 1.25.
  EXPECT_FLOAT_EQ(body->rotate.GetInertia()(1, 1), 0.8f);
  EXPECT_FLOAT_EQ(body->rotate.GetInverseInertia()(1, 1), 1.25f);
  EXPECT_EQ(body->rotate.GetInverseInertia()(3, 3), 0.0f);
  world.Step();
  EXPECT_FLOAT_EQ(body->rotate.AngularVelocity.y, 1.25f * kDt);
  world.Step();
  // The torque was set once and still acts in the second step, so the speed doubles.
  EXPECT_FLOAT_EQ(body->rotate.AngularVelocity.y, 2.5f * kDt);
  // Turning about +y, and still a unit quaternion.
  const Quaternion& q = body->Orientation;
  EXPECT_GT(q.y, 0.0f);
  EXPECT_EQ(q.x, 0.0f);
  EXPECT_NEAR(q.w * q.w + q.y * q.y, 1.0f, 1e-6f);

  Body* still = world.Make<Body>({30, 50, 30}, [](Body& b) { b.accelerate.UseGravity = false; });
  world.Step(10);
  EXPECT_EQ(still->Orientation, Quaternion());
}

TEST(Motion, AMassOfZeroIsImmovable) {
  PhysicsWorld world;
  Body* body = world.Make<Body>({10, 50, 10}, [](Body& b) {
    b.mass.MassVal = 0.0f;
    b.rotate.Torque = Vector3(1, 2, 3);
    b.Velocity = Vector3(0.5f, 0, 0);
  });
  world.Step(5);
  // Zero mass gives an inverse of 0 instead of a division by zero.
  EXPECT_EQ(body->mass.GetInverseMass(), 0.0f);
  EXPECT_EQ(body->Velocity, Vector3(0.5f, 0, 0));  // forces do not change it
  // The starting velocity still carries the body: 5 steps of 0.5 / 60 add about 0.0417.
  EXPECT_NEAR(body->Position.x, 10.0f + 5 * 0.5f * kDt, 1e-5f);
  EXPECT_EQ(body->rotate.AngularVelocity, Vector3());
  EXPECT_TRUE(IsFinite(body->Position));
}

}  // namespace
}  // namespace physics_test
