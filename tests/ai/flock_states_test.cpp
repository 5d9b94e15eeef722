// The flock states through the frame loop on the fixed 1/60 s clock: swarm,
// form (targets, arrival and "RequestAttach"), the two attack states and
// the hurl.

#include <gtest/gtest.h>

#include <cmath>

#include "ai/AITestSupport.h"
#include "ai/DMMesh.h"
#include "ai/FlockState.h"
#include "ai/Steering.h"

namespace aitest {
namespace {

// Runs the flock states through whole frames and compares each boid's target, position, heading
// and speed with values worked out in the test. A test places boids and attach entries by hand,
// sets the state, then lets world.Frames carry the update. Expected travel is speed times kStep,
// which holds only at time scale 1 and unpaused. The random sequence and the formation angle are
// shared beyond one flock, so tests seed or reset them before the frame they measure. Targets come
// from a small square mesh whose order list decides which boid gets which corner.
constexpr float kStep = 1.0f / 60.0f;
const char* const kSquare = "DmMeshes/Square.ZM";
// Four corners, ordered farthest first as ZMGenerator would: 0, 2, 1, 3.
const std::vector<Vector3> kCorners = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
// Boid i of a cog's share goes to corner kCornerOrder[i], so the second boid gets corner 2, at
// (-1, 0, 0).
const std::vector<int> kCornerOrder = {0, 2, 1, 3};

class FlockStateTest : public ::testing::Test {
 protected:
  // The mesh file is written before a test body makes any cog that names it.
  void SetUp() override { WriteMeshFile(kSquare, kCorners, kCornerOrder); }

  // An empty mesh leaves the cog's file name alone, but T must still have an attachable, because
  // the lambda is compiled for it either way.
  template <class T = FlockCog>
  T* Unit(const Vector3& position, const std::string& mesh = "") {
    return world.Make<T>(position, [&](T& cog) {
      if (!mesh.empty()) cog.attachable.MeshFileName = mesh;
    });
  }
  TargetCog* Target(const Vector3& position, const std::string& mesh = kSquare) {
    return world.Make<TargetCog>(position,
                                 [&](TargetCog& cog) { cog.attachable.MeshFileName = mesh; });
  }
  static std::vector<Boid*> Boids(FlockController& flock, int group) {
    BoidList& list = flock.GetGroups()[group].boids;
    return {list.begin(), list.end()};
  }

  AIWorld world;
};

// ---- swarm ----

TEST_F(FlockStateTest, ASwarmOfOneHasNoJitterAndLongFramesAreCut) {
  struct Run {
    unsigned seed;
    float timeScale;
  };
  std::vector<Vector3> headings;
  // The first two runs differ only in their seed. The third stretches the frame to 30 / 60 = 0.5
  // s, which the state must cut.
  for (const Run& run : {Run{1, 1.0f}, Run{777, 1.0f}, Run{5, 30.0f}}) {
    FlockCog* unit = Unit(Vector3(0, 0, 0));
    unit->flock.AddBoids(1, 0);
    Boid& boid = *Boids(unit->flock, 0)[0];
    boid.position = Vector3(20, 0, 0);
    boid.heading = Vector3(0, 0, 1);
    unit->flock.SetState("swarm", 0);
    world.core().GetFrameTimer().SetTimeScale(run.timeScale);
    world.Frames(1);  // the new scale starts with this frame
    // Seeded after the warm-up frame, so the measured frame starts at a known point of the random
    // sequence.
    SeedRandom(run.seed);
    const Vector3 before = boid.position;
    world.Frames(1);
    const float info = unit->flock.GetGroupInfo(0)->maxSpeed;
    EXPECT_FLOAT_EQ(boid.speed, info);
    // At most 0.1 s of travel, whatever the frame time.
    const float dt = std::min(world.FrameTime(), SwarmState::kMaxStep);
    EXPECT_NEAR((boid.position - before).Length(), dt * info, 1e-4f);
    // The third run takes a longer step, so its heading cannot be compared with the others.
    if (run.timeScale == 1.0f) headings.push_back(boid.heading);
    // The next run must start with a single boid in a single flock again.
    world.Destroy(unit);
  }
  EXPECT_NEAR(world.FrameTime(), 0.5f, 1e-4f);
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(headings[0], headings[1]);  // the random draws did not matter
}

TEST_F(FlockStateTest, ASwarmOfTwoJitters) {
  std::vector<Vector3> headings;
  for (unsigned seed : {1u, 777u}) {
    FlockCog* unit = Unit(Vector3(0, 0, 0));
    unit->flock.AddBoids(2, 0);
    // New boids get random headings, so both are put in one place with one heading. After that
    // only the seed differs between the two rounds.
    for (Boid* boid : Boids(unit->flock, 0)) {
      boid->position = Vector3(20, 0, 0);
      boid->heading = Vector3(0, 0, 1);
    }
    unit->flock.SetState("swarm", 0);
    SeedRandom(seed);
    world.Frames(1);
    headings.push_back(Boids(unit->flock, 0)[0]->heading);
    world.Destroy(unit);
  }
  EXPECT_NE(headings[0], headings[1]);
}

// ---- form ----

TEST_F(FlockStateTest, FormSharesTheBoidsOutByValueAndRequestsEachCogOnce) {
  FlockCog* unit = Unit(Vector3(0, 0, 0));
  TargetCog* first = Target(Vector3(10, 0, 0));
  TargetCog* second = Target(Vector3(-10, 0, 0));
  // Must show up in the second cog's targets, added to its position.
  second->attachable.offset = Vector3(0, 5, 0);
  FlockController& flock = unit->flock;
  flock.CreateGroup(1);
  flock.AddBoids(5, 1);
  flock.AddAttachValue(first, 3, 1);
  // The entries ask for 3 + 3 boids and there are 5: the first cog gets boids 0 to 2, the second
  // the remaining 3 and 4.
  flock.AddAttachValue(second, 3, 1);
  flock.SetState("form", 1);
  world.Frames(1);

  const float scale = flock.GetGroupInfo(1)->dmMeshScale;
  const std::vector<Boid*> boids = Boids(flock, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(boids[size_t(i)]->target,
              kCorners[size_t(kCornerOrder[size_t(i)])] * scale + first->Position);
  }
  for (int i = 0; i < 2; ++i) {
    // The corner order starts again for each cog: boid 4 is the second of its share and gets
    // corner 2, not the fifth place in the list.
    EXPECT_EQ(boids[size_t(3 + i)]->target, kCorners[size_t(kCornerOrder[size_t(i)])] * scale +
                                                second->Position + Vector3(0, 5, 0));
  }
  const std::string toFirst =
      std::to_string(first->GetID()) + " RequestAttach " + std::to_string(unit->GetID());
  const std::string toSecond =
      std::to_string(second->GetID()) + " RequestAttach " + std::to_string(unit->GetID());
  EXPECT_EQ(CountCalls(toFirst), 0);  // still on their way
  // Ten seconds of flight, long enough for each boid to arrive and then rest for many frames.
  // Arrival puts a boid exactly on its target, so the positions can be compared without a
  // tolerance.
  world.Frames(600);
  for (Boid* boid : boids) {
    EXPECT_EQ(boid->position, boid->target);
    EXPECT_EQ(boid->speed, 0.0f);
  }
  EXPECT_EQ(CountCalls(toFirst), 1);
  // One request although the boids go on resting there, and although this cog got only two of the
  // three boids it was valued at.
  EXPECT_EQ(CountCalls(toSecond), 1);
  EXPECT_TRUE(flock.GetFirstAttach(1)->requested);
}

TEST_F(FlockStateTest, AFormBoidRestsWithinRangeAndFliesStraightBeyondIt) {
  FlockCog* unit = Unit(Vector3(0, 0, 0));
  TargetCog* target = Target(Vector3(0, 0, 0));
  FlockController& flock = unit->flock;
  flock.AddBoids(2, 0);
  flock.AddAttachValue(target, 2, 0);
  const float scale = flock.GetGroupInfo(0)->dmMeshScale;
  const float maxSpeed = flock.GetGroupInfo(0)->maxSpeed;
  // The squared distance is held against frame time x speed: 0.04 is below 1/60 x 5.45 = 0.09, so
  // this boid is put on its corner in one frame.
  const Vector3 near = kCorners[0] * scale + Vector3(0, 0.2f, 0);  // 0.04 squared < 1/60 x 5.45
  // Straight above its corner, so the way there is exactly (0, -1, 0) and only y changes.
  const Vector3 far = kCorners[2] * scale + Vector3(0, 10, 0);
  std::vector<Boid*> boids = Boids(flock, 0);
  boids[0]->position = near;
  boids[1]->position = far;
  flock.SetState("form", 0);
  world.Frames(1);
  EXPECT_EQ(boids[0]->position, kCorners[0] * scale);
  EXPECT_EQ(boids[0]->speed, 0.0f);
  EXPECT_FLOAT_EQ(boids[1]->speed, maxSpeed);
  EXPECT_EQ(boids[1]->heading, Vector3(0, -1, 0));  // the turn limit is overridden
  EXPECT_NEAR(boids[1]->position.y, 10.0f - maxSpeed * kStep, 1e-4f);
  // One boid of the two has arrived, which is not enough for a request.
  EXPECT_EQ(CountCalls(std::to_string(target->GetID()) + " RequestAttach " +
                       std::to_string(unit->GetID())),
            0);

  // Paused: no step, no zero heading, nothing requested for the boid not there.
  world.core().GetFrameTimer().SetPaused(true);
  world.Frames(3);
  for (Boid* boid : boids) EXPECT_NEAR(boid->heading.Length(), 1.0f, 1e-5f);
  EXPECT_EQ(CountCalls(std::to_string(target->GetID()) + " RequestAttach " +
                       std::to_string(unit->GetID())),
            0);
}

TEST_F(FlockStateTest, FormLeavesSurplusBoidsAndCogsWithoutAMeshAlone) {
  FlockCog* unit = Unit(Vector3(0, 0, 0));
  TargetCog* square = Target(Vector3(0, 0, 0));
  TargetCog* missing = Target(Vector3(0, 0, 0), "DmMeshes/NoSuchMesh.ZM");
  ASSERT_EQ(missing->attachable.GetMesh(), nullptr);
  FlockController& flock = unit->flock;
  flock.AddBoids(7, 0);
  // A mark no corner can produce, so a boid that still has it was given no target.
  const Vector3 untouched(99, 99, 99);
  for (Boid* boid : Boids(flock, 0)) boid->target = untouched;
  // More boids than the square's order holds.
  flock.AddAttachValue(square, 6, 0);
  // Of the seven boids the square's entry covers 0 to 5, but its order ends after four. Boid 6
  // falls to the cog without a mesh.
  flock.AddAttachValue(missing, 1, 0);
  flock.SetState("form", 0);
  world.Frames(1);
  std::vector<Boid*> boids = Boids(flock, 0);
  EXPECT_NE(boids[3]->target, untouched);
  for (int i : {4, 5, 6}) EXPECT_EQ(boids[size_t(i)]->target, untouched) << i;

  // The entry without a mesh ends the walk where it begins.
  flock.DropAllAttach(0);
  flock.AddAttachValue(square, 2, 0);
  flock.AddAttachValue(missing, 2, 0);
  // A usable mesh, but it comes after the entry that ends the walk, so boids 4 and 5 get no target
  // from it.
  flock.AddAttachValue(square, 2, 0);
  for (Boid* boid : boids) boid->target = untouched;
  world.Frames(1);
  EXPECT_NE(boids[1]->target, untouched);
  for (int i : {2, 3, 4, 5, 6}) EXPECT_EQ(boids[size_t(i)]->target, untouched) << i;
}

// ---- attack ----

TEST_F(FlockStateTest, AttackSteersOneBoidAFrameByTheFirstListInTurn) {
  FlockCog* unit = Unit(Vector3(0, 0, 0));
  BareFlockCog* enemy = world.Make<BareFlockCog>(Vector3(40, 0, 0));
  enemy->flock.AddBoids(3, 0);
  FlockController& flock = unit->flock;
  flock.CreateGroup(2);
  flock.AddBoids(4, 2);
  flock.AddAttach(enemy, 2);
  flock.SetState("attack", 2);
  auto* attack = static_cast<AttackState*>(flock.GetState("attack"));
  std::vector<int> counters;
  for (int frame = 0; frame < 5; ++frame) {
    // Read before the frame, because the update moves the counter on. With four boids it runs 0,
    // 1, 2, 3 and wraps to 0.
    counters.push_back(attack->GetTurnCounter());  // the boid steered by list A this frame
    world.Frames(1);
  }
  EXPECT_EQ(counters, (std::vector<int>{0, 1, 2, 3, 0}));
  world.Frames(2);
  ASSERT_EQ(attack->GetTurnCounter(), 3);
  // Two boids are left while the counter stands at 3, past the end of the group.
  flock.KillBoids(2);
  world.Frames(1);  // back to 0, then on to the next
  EXPECT_EQ(attack->GetTurnCounter(), 1);

  // Every boid flew at full speed, its aim distance measured after the step.
  for (Boid* boid : Boids(flock, 2)) {
    EXPECT_FLOAT_EQ(boid->speed, flock.GetGroupInfo(2)->maxSpeed);
    // The enemy's group has no state, so its boids stay where they appeared, at the enemy's
    // position. The tolerance covers what small difference remains.
    EXPECT_NEAR(boid->aimDistance, (enemy->Position - boid->position).Length(), 0.2f);
  }
}

TEST_F(FlockStateTest, AttackSkipsAnEnemyWithoutAFlock) {
  FlockCog* unit = Unit(Vector3(0, 0, 0));
  TargetCog* rock = Target(Vector3(30, 0, 0));
  unit->flock.AddBoids(3, 0);
  unit->flock.AddAttach(rock, 0);
  for (const char* state : {"attack", "attackFormation"}) {
    unit->flock.SetState(state, 0);
    world.Frames(2);
    // Boids appear at the unit, here the origin, so a position still at zero means that neither
    // state moved them.
    for (Boid* boid : Boids(unit->flock, 0)) EXPECT_EQ(boid->position, Vector3()) << state;
  }
}

TEST_F(FlockStateTest, ABoidCloseToItsAimTurnsAway) {
  FlockCog* unit = Unit(Vector3(0, 0, 0));
  BareFlockCog* enemy = world.Make<BareFlockCog>(Vector3(0, 50, 0));
  enemy->flock.AddBoids(1, 0);
  FlockController& flock = unit->flock;
  flock.AddBoids(2, 0);
  flock.AddAttach(enemy, 0);
  std::vector<Boid*> boids = Boids(flock, 0);
  // One within the close radius (100 squared) heading at the aim, one far off.
  boids[0]->position = Vector3(0, 45, 0);
  boids[0]->heading = Vector3(0, 1, 0);
  boids[1]->position = Vector3(0, 50, -60);
  boids[1]->heading = Vector3(0, 0, 1);
  flock.SetState("attack", 0);
  world.Frames(20);
  EXPECT_LT(boids[0]->heading.y, 0.9f);   // pulling away from the aim
  EXPECT_GT(boids[1]->heading.z, 0.99f);  // still seeking it
}

// ---- attack formation ----

class AttackFormationTest : public FlockStateTest {
 protected:
  // The angle is static and outlives a test, so each one starts it at 0 or would inherit what the
  // last one left.
  void SetUp() override {
    FlockStateTest::SetUp();
    AttackFormationState::FormationAngle() = 0.0f;
  }
  // The four boids match the square's four corners. The enemy is not returned; a test that needs
  // it takes it from the first attach entry of group 2.
  FlockCog* Former(const Vector3& position, const Vector3& enemyAt, float spin) {
    FlockCog* unit = Unit(position, kSquare);
    unit->ability.AttackingMeshRotationSpeed = spin;
    BareFlockCog* enemy = world.Make<BareFlockCog>(enemyAt);
    unit->flock.AddBoids(4, 2);
    unit->flock.AddAttach(enemy, 2);
    unit->flock.SetState("attackFormation", 2);
    return unit;
  }
  // Where the corner lands under the rotation.
  static Vector3 Placed(const Quaternion& q, int corner, float scale, const Vector3& center) {
    // A copy, because Rotate changes its argument. The corner is turned first, then scaled, then
    // shifted to the centre, so the turn is about the shape's own middle.
    Vector3 v = kCorners[size_t(corner)];
    q.Rotate(v);
    return v * scale + center;
  }
};

TEST_F(AttackFormationTest, TheShapeFacesTheEnemyAroundTheOwner) {
  struct Case {
    const char* name;
    Vector3 enemy;
  };
  // Straight ahead along -x the shape makes a half turn about the vertical.
  for (const Case& c :
       {Case{"along z", {5, 0, 40}}, Case{"behind", {-35, 3, 0}}, Case{"ahead", {45, 0, 0}}}) {
    SCOPED_TRACE(c.name);
    FlockCog* unit = Former(Vector3(5, 0, 0), c.enemy, 0.0f);
    world.Frames(1);
    // Height is left out: the enemy at (-35, 3, 0) seen from (5, 0, 0) gives (-1, 0, 0), and the
    // shape stays level.
    const Vector3 direction = Vector3(c.enemy.x - 5, 0, c.enemy.z).GetNormalized();
    // The turn starts from +x because corner 0, the first in the order, lies there. That corner is
    // therefore the one that ends up facing the enemy.
    const Quaternion q = Quaternion::RotationBetween(Vector3(1, 0, 0), direction);
    const float scale = unit->flock.GetGroupInfo(2)->dmMeshScale;
    std::vector<Boid*> boids = Boids(unit->flock, 2);
    for (int i = 0; i < 4; ++i) {
      const Vector3 expected = Placed(q, kCornerOrder[size_t(i)], scale, unit->Position);
      EXPECT_NEAR((boids[size_t(i)]->target - expected).Length(), 0.0f, 1e-5f) << i;
    }
    // The front corner points at the enemy.
    const Vector3 front = boids[0]->target - unit->Position;
    EXPECT_NEAR(front.GetNormalized().Dot(direction), 1.0f, 1e-5f);
    EXPECT_NEAR(front.y, 0.0f, 1e-5f);
    world.Destroy(unit);
  }
}

TEST_F(AttackFormationTest, SpinningFormationsShareOneAngle) {
  FlockCog* a = Former(Vector3(0, 0, 0), Vector3(0, 0, 50), 2.0f);
  Former(Vector3(100, 0, 0), Vector3(100, 0, -50), 2.0f);
  // Two flocks each add 1/60 x 2.0, so one frame turns the shared angle by about 0.067, twice what
  // a single flock would.
  world.Frames(1);
  // Each flock's update turned the angle on by its frame time x speed.
  EXPECT_NEAR(AttackFormationState::FormationAngle(), 2 * kStep * 2.0f, 1e-5f);
  world.Frames(1);
  const float angle =
      2 * kStep * 2.0f;  // a's rotation of this frame used the angle before its turn
  const Quaternion q = Quaternion::FromAxisAngle(Vector3(0, 1, 0).Cross(Vector3(0, 0, 1)), angle);
  const float scale = a->flock.GetGroupInfo(2)->dmMeshScale;
  EXPECT_NEAR(
      (Boids(a->flock, 2)[1]->target - Placed(q, kCornerOrder[1], scale, a->Position)).Length(),
      0.0f, 1e-4f);
}

TEST_F(AttackFormationTest, PausedBoidsStayAndMissingPartsAreHandled) {
  FlockCog* unit = Former(Vector3(0, 0, 0), Vector3(0, 0, 50), 0.0f);
  std::vector<Boid*> boids = Boids(unit->flock, 2);
  // Moved off its place in the shape, so the next frame has a distance to cover.
  boids[0]->position = Vector3(3, 4, 5);
  world.Frames(1);
  const Vector3 moved = boids[0]->position;
  EXPECT_NE(moved, Vector3(3, 4, 5));
  world.core().GetFrameTimer().SetPaused(true);
  world.Frames(3);
  EXPECT_EQ(boids[0]->position, moved);
  for (Boid* boid : boids) {
    // A paused frame has no length, so a division by the frame time would show here as an infinite
    // or undefined number.
    EXPECT_TRUE(std::isfinite(boid->position.x) && std::isfinite(boid->heading.x));
    EXPECT_EQ(boid->speed, 0.0f);
  }
  world.core().GetFrameTimer().SetPaused(false);

  // The enemy straight above: last frame's rotation stands.
  const Vector3 target = boids[1]->target;
  // With height left out, an enemy right overhead gives no direction to face.
  unit->flock.GetFirstAttach(2)->target.Get()->GetPositional()->Position = Vector3(0, 30, 0);
  world.Frames(1);
  EXPECT_EQ(boids[1]->target, target);

  // Without an owner mesh nothing is assigned; without an Ability Info the
  // shape does not spin.
  const Vector3 behind(0, 0, -50);
  BareFlockCog* bare = world.Make<BareFlockCog>(behind);
  FormerCog* plain =
      world.Make<FormerCog>(behind, [](FormerCog& c) { c.attachable.MeshFileName = kSquare; });
  for (FlockController* flock : {&bare->flock, &plain->flock}) {
    flock->AddBoids(2, 0);
    for (Boid* boid : Boids(*flock, 0)) boid->target = Vector3(7, 7, 7);
    // Both new flocks take the first unit as their enemy. It is at the origin and they are at z =
    // -50, so the direction to face is +z.
    flock->AddAttach(unit, 0);
    flock->SetState("attackFormation", 0);
  }
  // Not zero, so a flock without an Ability Info that applied the angle would miss the expected
  // target, which is built from the facing alone.
  AttackFormationState::FormationAngle() = 1.0f;
  world.Frames(1);
  EXPECT_EQ(Boids(bare->flock, 0)[0]->target, Vector3(7, 7, 7));
  const float scale = plain->flock.GetGroupInfo(0)->dmMeshScale;
  const Quaternion facing = Quaternion::RotationBetween(Vector3(1, 0, 0), Vector3(0, 0, 1));
  EXPECT_NEAR((Boids(plain->flock, 0)[0]->target - Placed(facing, 0, scale, behind)).Length(), 0.0f,
              1e-5f);
  // An exact comparison works because the first unit, still in formation, has a spin of 0 and adds
  // nothing.
  EXPECT_EQ(AttackFormationState::FormationAngle(), 1.0f);
}

// ---- hurl ----

TEST_F(FlockStateTest, HurledBoidsFlyStraightUntilTheirTargetGoes) {
  FlockCog* unit = Unit(Vector3(0, 0, 0));
  TargetCog* target = Target(Vector3(0, 0, 100));
  FlockController& flock = unit->flock;
  flock.CreateGroup(2);
  flock.AddBoids(1, 0);
  flock.AddAttach(target, 2);
  // The launch gives the boid its target, heading and speed. The state set next must keep them,
  // which is why the heading is saved only after SetState.
  flock.LaunchBoids(1, 2, 0);
  flock.SetState("hurlBoid", 2);
  Boid& boid = *Boids(flock, 2)[0];
  const Vector3 heading = boid.heading;
  world.Frames(1);
  EXPECT_NEAR((boid.position - heading * (boid.speed * kStep)).Length(), 0.0f, 1e-5f);
  EXPECT_EQ(boid.heading, heading);
  // Measured before the step, from the launch point.
  EXPECT_FLOAT_EQ(boid.aimDistance, 100.0f);
  // The target lies along +z from the launch point, so the dot product of the heading with that
  // direction is just heading.z.
  EXPECT_FLOAT_EQ(boid.aimDot, heading.z);
  world.Destroy(target);
  // Read after the target is gone but before the next frames, so any step taken without a target
  // would show.
  const Vector3 stopped = boid.position;
  world.Frames(2);
  EXPECT_EQ(boid.position, stopped);
}

}  // namespace
}  // namespace aitest
