// The unit actions on queens of the test world: the hand-over of orders,
// the approach and its bands, moving, folding, attacking, the suicide
// attack, gathering, consuming, transferring and the timed building work,
// each with the edge its rules name.

#include <cmath>

#include "logic/UnitFixture.h"

namespace unittest {
namespace {

using UnitActionTest = UnitFixture;

// The log is held by reference and read after the action is gone, for example for its deleted
// count, so it has to outlive the action; the tests take it from NewLog for that reason.
std::unique_ptr<UnitAction> Counting(ActionLog& log, int32_t type, int tag = 0) {
  return std::make_unique<CountingAction>(log, type, tag);
}

// The range is a squared distance: the default 5000 reaches about 70.71 units. The inner action
// moves into the approach, which enters and exits it as the target comes into and goes out of
// range.
std::unique_ptr<UnitAction> Approach(Cog& target, std::unique_ptr<UnitAction> inner, float range = 5000.0f) {
  return std::make_unique<ApproachAction>(true, &target, std::move(inner), range);
}

// Both orders come between two steps. The idle that Stop queues is not replaced by the Move, so
// the queen is idle with no speed after the step and the Move is lost, not kept for later.
TEST_F(UnitActionTest, AnIdlePendingWinsOverEveryLaterOrderOfTheFrame) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10);
  Step();
  queen.Stop();
  queen.Move(Vector3(300, 0, 300));
  Step();
  EXPECT_EQ(queen.mUnit.mAction->GetType(), UnitAction::kIdle);
  EXPECT_EQ(queen.mUnit.mPendingAction, nullptr);
  EXPECT_EQ(queen.Velocity.x, 0.0f);
}

// An order that equals the running one is dropped without being entered, so repeating a command
// every frame does not restart it. The orders compared here share target, inner type and range;
// changing the target alone is enough to make them differ.
TEST_F(UnitActionTest, TheSameOrderAgainLeavesTheRunningOneUntouched) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10);
  Queen& a = MakeQueen(2, Queen::kDefensive, 10, Vector3(110, 0, 100));
  Queen& b = MakeQueen(2, Queen::kDefensive, 10, Vector3(90, 0, 100));
  ActionLog& first = NewLog();
  ActionLog& again = NewLog();
  ActionLog& other = NewLog();
  Step();
  queen.mUnit.SetAction(Approach(a, Counting(first, UnitAction::kAttack)));
  Step();
  EXPECT_EQ(first.enters, 1);
  queen.mUnit.SetAction(Approach(a, Counting(again, UnitAction::kAttack)));
  Step();
  EXPECT_EQ(again.deleted, 1);
  EXPECT_EQ(again.enters, 0);
  EXPECT_EQ(first.enters, 1);
  EXPECT_EQ(first.exits, 0);
  // After two steps there is a single update: the step that enters the inner action does not also
  // update it, and the repeated order does not cost the running one its turn.
  EXPECT_EQ(first.updates, 1);
  // Another target: the first approach exits with its inner action.
  queen.mUnit.SetAction(Approach(b, Counting(other, UnitAction::kAttack)));
  Step();
  EXPECT_EQ(first.exits, 1);
  EXPECT_EQ(first.deleted, 1);
  EXPECT_EQ(other.enters, 1);
}

// If two moves counted as equal, the second would be dropped like a repeated attack order and the
// queen would go on towards x 200. The destination and the negative speed both show that the newer
// move took over.
TEST_F(UnitActionTest, AMoveNeverEqualsAnotherMove) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10);
  queen.Move(Vector3(200, 0, 100));
  Step();
  queen.Move(Vector3(0, 0, 100));
  Step();
  auto* move = dynamic_cast<MoveAction*>(queen.mUnit.mAction.get());
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->GetDestination().x, 0.0f);
  EXPECT_LT(queen.Velocity.x, 0.0f);
}

// One row of the band test: the distance between the two queens, whether the inner action must be
// entered there, and whether the queen must still have speed.
struct BandCase {
  float distance;
  bool inRange;
  bool driving;
};

// Squared, the rows read against 5000: 70.75 gives 5005.6, out of range; 70.70 gives 4998.5 and
// 70.55 gives 4977.3, in range but still driving; 70.50 gives 4970.3, where the queen stops. The
// gap between entering and stopping keeps a unit from halting right on the edge of its range.
TEST_F(UnitActionTest, TheApproachRunsItsInnerActionWithinRangeAndStopsInsideTheBand) {
  // Range 5000: in range within 70.71, driving beyond 70.53.
  const BandCase cases[] = {{70.75f, false, true},
                            {70.70f, true, true},
                            {70.55f, true, true},
                            {70.50f, true, false},
                            {10.0f, true, false}};
  for (const BandCase& c : cases) {
    Queen& queen = MakeQueen(1, Queen::kAgressive, 10, Vector3(100, 0, 100));
    Queen& target = MakeQueen(2, Queen::kAgressive, 10, Vector3(100 + c.distance, 0, 100));
    ActionLog& log = NewLog();
    queen.mUnit.SetAction(Approach(target, Counting(log, UnitAction::kTransfer)));
    // StepAction makes the pending action the current one, then a single Update runs it. Calling
    // them directly keeps the distance exact; at 40 units a second, a frame of movement would jump
    // across a band less than a fifth of a unit wide.
    queen.mUnit.StepAction();
    queen.mUnit.mAction->Update(queen.mUnit);
    // Entering and driving are checked apart because the second and third rows need both at once.
    EXPECT_EQ(log.enters, c.inRange ? 1 : 0) << c.distance;
    EXPECT_EQ(queen.Velocity.x != 0.0f, c.driving) << c.distance;
    if (c.driving) {
      EXPECT_NEAR(queen.Velocity.Length(), 40.0f, 1e-3f);
    }
  }
}

// A range of 0 is stored as 0.25, the square of half a unit. At 0.45 the square is 0.2025, so the
// inner action is entered, yet the queen keeps its speed, unlike with a wide range, where it stops
// inside the band.
TEST_F(UnitActionTest, ARangeOfNothingMeansWithinHalfAUnitAndKeepsSteering) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10, Vector3(100, 0, 100));
  Queen& target = MakeQueen(2, Queen::kAgressive, 10, Vector3(100.45f, 0, 100));
  ActionLog& log = NewLog();
  auto approach =
      std::make_unique<ApproachAction>(true, &target, Counting(log, UnitAction::kBuildBase), 0.0f);
  EXPECT_FLOAT_EQ(approach->GetRange(), 0.25f);
  queen.mUnit.SetAction(std::move(approach));
  queen.mUnit.StepAction();
  queen.mUnit.mAction->Update(queen.mUnit);
  EXPECT_EQ(log.enters, 1);
  EXPECT_GT(queen.Velocity.x, 0.0f);
  // At 0.55 the square is 0.3025, above 0.25, so the very next update exits the inner action. The
  // target is moved rather than the queen, which shows that the distance is measured afresh on
  // each update.
  target.Position.x = 100.55f;
  queen.mUnit.mAction->Update(queen.mUnit);
  EXPECT_EQ(log.exits, 1);
}

// The end takes two steps: in the first the approach finds its target gone and queues an idle, in
// the second that idle becomes current, clears the speed and resets the flock.
TEST_F(UnitActionTest, AGoneTargetEndsTheApproachAndTheIdleStopsTheUnit) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10, Vector3(100, 0, 100));
  TestResource& rock = MakeResource(Vector3(300, 0, 100), 0);
  ActionLog& log = NewLog();
  queen.mUnit.SetAction(Approach(rock, Counting(log, UnitAction::kGather)));
  Step();
  EXPECT_GT(queen.Velocity.x, 0.0f);
  // Group 0 is put into another state first, so that finding it in swarm at the end proves the
  // idle reset it.
  queen.mFlock.SetState("attackFormation", 0);
  Cogs().DestroyCog(&rock);
  // The flush completes the destruction before the next step; the rock reference must not be used
  // from here on.
  Cogs().FlushDestroyed();
  Step();
  EXPECT_EQ(queen.mUnit.mPendingAction->GetType(), UnitAction::kIdle);
  Step();
  EXPECT_EQ(queen.mUnit.mAction->GetType(), UnitAction::kIdle);
  EXPECT_EQ(queen.Velocity.x, 0.0f);
  EXPECT_TRUE(queen.mFlock.IsInState("swarm", 0));
}

// Die has to exit the running action itself, since a dead unit gets no further update in which the
// exit could happen. The target is 50 units away, well in range, so the inner action has been
// entered before the death.
TEST_F(UnitActionTest, ADyingUnitExitsItsApproachAndItsInnerAction) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10, Vector3(100, 0, 100));
  Queen& target = MakeQueen(2, Queen::kAgressive, 10, Vector3(150, 0, 100));
  ActionLog& log = NewLog();
  queen.mUnit.SetAction(Approach(target, Counting(log, UnitAction::kAttack)));
  Step();
  // At 50 units the approach has already stopped the queen, so a zero speed would prove nothing; a
  // value on each axis shows that Die clears it.
  queen.Velocity = Vector3(1, 2, 3);
  queen.mUnit.Die(5.0f);
  EXPECT_EQ(log.exits, 1);
  EXPECT_EQ(queen.Velocity, Vector3());
  Step();
  EXPECT_EQ(log.updates, 0);
}

// The destination is 0.4 units away, less than a frame's travel, so the move must land on the
// point rather than overshoot it. The positions are therefore compared exactly, without a
// tolerance.
TEST_F(UnitActionTest, AMoveArrivesExactlyAndASpeedOfNothingIdles) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10, Vector3(100, 0, 100));
  queen.Move(Vector3(100.4f, 3, 100));
  Step();
  EXPECT_EQ(queen.Position.x, 100.4f);
  EXPECT_EQ(queen.Position.z, 100.0f);
  EXPECT_EQ(queen.Velocity, Vector3());
  EXPECT_EQ(queen.mUnit.mPendingAction->GetType(), UnitAction::kIdle);

  Queen& still = MakeQueen(1, Queen::kAgressive, 10);
  // Without speed the move could never arrive, so it has to queue an idle in its first step
  // instead of running forever.
  still.mUnit.mSpeed = 0.0f;
  still.Move(Vector3(0, 0, 0));
  Step();
  EXPECT_EQ(still.mUnit.mPendingAction->GetType(), UnitAction::kIdle);
}

// The orders are refused in the call itself: nothing becomes pending, so a NaN or infinite
// coordinate never reaches a position or speed. Move gets the bad value in x and Fold in z, so
// neither check may stop at one axis.
TEST_F(UnitActionTest, MoveAndFoldRefuseAPointThatIsNotANumber) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10);
  Step();
  for (float bad : {NAN, INFINITY}) {
    queen.Move(Vector3(bad, 0, 0));
    queen.Fold(Vector3(0, 0, bad));
  }
  EXPECT_EQ(queen.mUnit.mPendingAction, nullptr);
}

// A quarter of 10 boids is 2.5, of which 2 whole boids are lost and 8 remain. While the fold runs
// the whole flock sits in group 1; the survivors return to group 0 once it ends.
TEST_F(UnitActionTest, AFoldCostsAQuarterAndLandsTheFlockAboveTheDestination) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10, Vector3(100, 25, 100));
  queen.mUnit.mMaxBoids = 0;  // no regeneration
  const Vector3 destination(160, 0, 140);
  queen.Fold(destination);
  Step();
  EXPECT_EQ(queen.mFlock.GetGroupCount(1), 10);
  std::vector<Vector3> before;
  // The positions are kept in group order and later compared by index with the 8 survivors. That
  // works as long as the losses come from the end of the order and the survivors keep their
  // places.
  for (Boid* boid : queen.mFlock.GetGroups().at(1).boids) before.push_back(boid->position);
  Run(3.0f);
  Step();  // the idle takes over
  EXPECT_EQ(queen.mFlock.GetNumBoids(), 8);
  EXPECT_EQ(queen.mFlock.GetGroupCount(0), 8);
  EXPECT_EQ(queen.Position.x, 160.0f);
  EXPECT_EQ(queen.Position.z, 140.0f);
  // The jump works out as (60, 0, 40): the destination's height is 25 below the queen's, and the
  // added 25 cancels it, so the boids keep their height.
  const Vector3 jump = destination - Vector3(100, 25, 100) + Vector3(0, 25, 0);
  int i = 0;
  for (Boid* boid : queen.mFlock.GetBoidList()) {
    EXPECT_NEAR(boid->position.x, before[size_t(i)].x + jump.x, 1e-3f);
    EXPECT_NEAR(boid->position.y, before[size_t(i)].y + jump.y, 1e-3f);
    ++i;
  }
  EXPECT_EQ(Game().GetPlayer(1).boids, 8);
}

// The boids are paid and the jump made when the fold completes, not when it starts, so an exit
// after one of its three seconds has nothing to give back except the group: all 10 boids are in
// group 0 again.
TEST_F(UnitActionTest, AFoldReplacedBeforeItsTimeCostsNothing) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10, Vector3(100, 25, 100));
  queen.Fold(Vector3(160, 0, 140));
  Run(1.0f);
  // The move shares the queen's x, so any change in x could come only from the fold's jump.
  queen.Move(Vector3(100, 0, 120));
  Step();
  EXPECT_EQ(queen.mFlock.GetGroupCount(0), 10);
  EXPECT_EQ(queen.Position.x, 100.0f);
}

// Of 40 boids the three types send three quarters, a quarter and a half into group 2: 30, 10 and
// 20. The tolerance of one allows for rounding to whole boids.
TEST_F(UnitActionTest, TheAttackBalanceFollowsTheClass) {
  struct Case {
    int32_t type;
    int attackers;
  } cases[] = {{Queen::kAgressive, 30}, {Queen::kDefensive, 10}, {Queen::kIntelligent, 20}};
  for (const Case& c : cases) {
    Queen& queen = MakeQueen(1, c.type, 40, Vector3(100, 0, 100));
    Queen& target = MakeQueen(2, Queen::kDefensive, 200, Vector3(110, 0, 100));
    // A maximum equal to the flock's size leaves no room for regrowth, which keeps the shares a
    // fraction of exactly 40.
    queen.mUnit.mMaxBoids = 40;
    queen.AttackOrder(target.GetID());
    // Only the attacker is updated, so nothing the target would do in its own turn can change the
    // counts.
    for (int i = 0; i < 10; ++i) queen.mUnit.Update();
    EXPECT_NEAR(queen.mFlock.GetGroupCount(2), c.attackers, 1) << c.type;
    EXPECT_EQ(queen.mFlock.GetNumBoids(), 40);
    EXPECT_EQ(target.mUnit.mAssailants.front(), queen.GetID());
    EXPECT_FALSE(target.mUnit.mDamageTaken.empty());
  }
}

// The attack checks for the orb while it runs, not just when ordered. The first update after the
// orb queues the idle; the second exits the attack, which returns the boids to group 0 and takes
// the queen off the target's list of assailants.
TEST_F(UnitActionTest, AnOrbRaisedDuringAnAttackEndsIt) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 40, Vector3(100, 0, 100));
  Queen& target = MakeQueen(2, Queen::kDefensive, 50, Vector3(110, 0, 100));
  queen.AttackOrder(target.GetID());
  Steps(5);
  ASSERT_GT(queen.mFlock.GetGroupCount(2), 0);
  target.UseDefOrb();
  queen.mUnit.Update();
  EXPECT_EQ(queen.mUnit.mPendingAction->GetType(), UnitAction::kIdle);
  queen.mUnit.Update();
  EXPECT_EQ(queen.mFlock.GetGroupCount(2), 0);
  EXPECT_EQ(queen.mFlock.GetGroupCount(0), queen.mFlock.GetNumBoids());
  EXPECT_TRUE(target.mUnit.mAssailants.empty());
  // And a new attack on it is refused.
  queen.AttackOrder(target.GetID());
  queen.Suicide(target.GetID());
  EXPECT_EQ(queen.mUnit.mPendingAction, nullptr);
}

// The approach stays the current action throughout, so no new order is needed after the return. At
// x -100 the target is 210 units away, and one update is enough to call the boids back and clear
// the assailants.
TEST_F(UnitActionTest, LeavingTheRangeExitsTheAttackAndComingBackEntersIt) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 40, Vector3(100, 0, 100));
  Queen& target = MakeQueen(2, Queen::kDefensive, 50, Vector3(110, 0, 100));
  queen.AttackOrder(target.GetID());
  Steps(3);
  EXPECT_GT(queen.mFlock.GetGroupCount(2), 0);
  queen.Position.x = -100.0f;
  queen.mUnit.Update();
  EXPECT_EQ(queen.mFlock.GetGroupCount(2), 0);
  EXPECT_TRUE(target.mUnit.mAssailants.empty());
  queen.Position.x = 100.0f;
  // Two updates are needed: the first enters the attack again and the second sends boids. The
  // single assailant at the end shows that entering twice does not list the queen twice.
  queen.mUnit.Update();
  queen.mUnit.Update();
  EXPECT_GT(queen.mFlock.GetGroupCount(2), 0);
  EXPECT_EQ(target.mUnit.mAssailants.size(), 1u);
}

// With frames of a twentieth of a second, each update adds 0.125 boids. The separate update and
// the 40 of the two-second run give 41 x 0.125 = 5.125, so 5 whole boids are launched and the
// remainder waits.
TEST_F(UnitActionTest, ASuicideLaunchesTwoAndAHalfBoidsASecond) {
  Queen& queen = MakeQueen(1, Queen::kDefensive, 100, Vector3(100, 0, 100));
  Queen& target = MakeQueen(2, Queen::kDefensive, 200, Vector3(110, 0, 100));
  queen.Suicide(target.GetID());
  Step();  // enters
  queen.mUnit.mAction->Update(queen.mUnit);
  // Recorded without kill credit, at twice the attack's rate.
  EXPECT_FLOAT_EQ(target.mUnit.mDamageTaken.at(0), kStep * 2.5f);
  Run(2.0f);
  // 5.0 / 4.0 x 2 per second: 5 boids in two seconds (and one frame).
  EXPECT_EQ(queen.mFlock.GetGroupCount(2), 5);
  EXPECT_LT(target.mFlock.GetNumBoids(), 200);
}

// ---- resources ----

TEST_F(UnitActionTest, AGatherWaitsForEnoughBoidsThenCommitsThem) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 20, Vector3(100, 0, 100));
  TestResource& rock = MakeResource(Vector3(130, 0, 100), 0, 25);
  queen.Gather(rock.GetID());
  Steps(3);
  EXPECT_EQ(queen.mFlock.GetGroupCount(1), 0);
  queen.AddBoids(5);
  Step();
  EXPECT_EQ(queen.mFlock.GetGroupCount(1), 25);
  EXPECT_EQ(queen.mUnit.GetAttachedCount(), 1);
  // The cover group's form state asks; the resource attaches.
  rock.mGather.RequestAttach(queen.GetID());
  Step();
  EXPECT_EQ(queen.mUnit.mPendingAction->GetType(), UnitAction::kIdle);
  // The attachment outlasts the action: the gather is over, but its boids must stay in group 1 to
  // hold the resource.
  EXPECT_EQ(queen.mFlock.GetGroupCount(1), 25);
  // Gathering it again goes idle at once.
  Step();
  queen.Gather(rock.GetID());
  Step();
  EXPECT_EQ(queen.mUnit.mPendingAction->GetType(), UnitAction::kIdle);
}

// Committing boids does not reserve the resource, so both queens can have 25 on it at once. The
// attach request settles it, and the loser's own gather then returns its 25 to group 0 and drops
// its attachment.
TEST_F(UnitActionTest, OfTwoGatherersTheFirstToAttachKeepsTheResource) {
  Queen& first = MakeQueen(1, Queen::kAgressive, 30, Vector3(100, 0, 100));
  Queen& second = MakeQueen(2, Queen::kAgressive, 30, Vector3(120, 0, 100));
  TestResource& rock = MakeResource(Vector3(110, 0, 100), 1, 25);
  first.Gather(rock.GetID());
  second.Gather(rock.GetID());
  Steps(2);
  EXPECT_EQ(first.mFlock.GetGroupCount(1), 25);
  EXPECT_EQ(second.mFlock.GetGroupCount(1), 25);
  rock.mGather.RequestAttach(first.GetID());
  Steps(2);
  EXPECT_EQ(first.mFlock.GetGroupCount(1), 25);
  EXPECT_EQ(second.mFlock.GetGroupCount(1), 0);
  EXPECT_EQ(second.mFlock.GetGroupCount(0), 30);
  EXPECT_EQ(second.mUnit.GetAttachedCount(), 0);
  EXPECT_EQ(rock.mAttachable.GetHolder(), first.GetID());
}

TEST_F(UnitActionTest, AConsumeAtAnEnemyOrWithNothingCarriedGoesIdle) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 30, Vector3(100, 0, 100));
  Queen& enemy = MakeQueen(2, Queen::kAgressive, 30, Vector3(110, 0, 100));
  Queen& friendly = MakeQueen(1, Queen::kDefensive, 30, Vector3(110, 0, 110));
  queen.Consume(enemy.GetID());
  Step();
  EXPECT_EQ(queen.mUnit.mPendingAction->GetType(), UnitAction::kIdle);
  // The idle has to take over before the next order, because a pending idle would win over the
  // Consume.
  Step();
  queen.Consume(friendly.GetID());
  Steps(2);
  EXPECT_EQ(queen.mUnit.mAction->GetType(), UnitAction::kConsume);
  EXPECT_EQ(queen.mUnit.mPendingAction->GetType(), UnitAction::kIdle);
  // An id that is no unit of the match leaves the queen as it is.
  Step();
  // These ids are refused in the call, so nothing is pending, whereas the enemy's id above was
  // accepted and ended in an idle.
  queen.Consume(0);
  queen.Consume(424242);
  EXPECT_EQ(queen.mUnit.mPendingAction, nullptr);
}

// The account gains 40 in each case, whatever the colour or the flock's size; the boids gained
// depend on both. A flock of 190 grows to 200, while one of 205 gains none and is not cut back
// either.
TEST_F(UnitActionTest, AConsumedResourceCreditsTheAccountAndComesHomeAsGain) {
  struct Case {
    int32_t colour;
    int32_t boids;
    int32_t gained;
  } cases[] = {
      {Gatherable::kNanite, 190, 10}, {Gatherable::kNanite, 205, 0}, {Gatherable::kAggressive, 100, 0}};
  for (const Case& c : cases) {
    Queen& queen = MakeQueen(1, Queen::kAgressive, c.boids, Vector3(100, 0, 100));
    Queen& home = MakeQueen(1, Queen::kDefensive, 10, Vector3(150, 0, 100));
    TestResource& rock = MakeResource(Vector3(100, 0, 100), c.colour, 25, 40);
    // This sets up by hand what a finished gather leaves behind: the resource attached and 25
    // boids in group 1. Consuming must return them to group 0.
    queen.mFlock.AddAttachValue(&rock, 25, 1);
    queen.mFlock.MoveBoids(25, 1, 0);
    rock.mGather.RequestAttach(queen.GetID());
    // Read anew for each case, since the earlier cases have already added to the same player's
    // account.
    const int32_t account = Game().GetPlayer(1).account;
    queen.Consume(home.GetID());
    Step();
    EXPECT_EQ(rock.mGather.state, GatherState::Carried);
    EXPECT_EQ(rock.calls.back(), "Follow " + std::to_string(home.GetID()));
    // Within 15 units of the receiving unit it is delivered.
    rock.Position = Vector3(140, 0, 100);
    Step();
    EXPECT_EQ(rock.mGather.state, GatherState::Consumed) << c.colour;
    EXPECT_EQ(rock.calls.back(), "Consume 1");
    EXPECT_EQ(queen.mFlock.GetNumBoids(), c.boids + c.gained) << c.boids;
    EXPECT_EQ(queen.mFlock.GetGroupCount(1), 0);
    EXPECT_EQ(Game().GetPlayer(1).account, account + 40);
    EXPECT_EQ(Game().GetPlayer(1).boids, FlockTotal(1));
    if (c.gained > 0) {
      // The new boids belong to the carrying queen's flock but appear at the receiving queen, at x
      // 150 rather than 100.
      const Boid* newest = queen.mFlock.GetBoidList().back();
      EXPECT_NEAR(newest->position.x, 150.0f, 1.0f);
      EXPECT_NEAR(newest->position.z, 100.0f, 1.0f);
    }
  }
}

TEST_F(UnitActionTest, ATransferToAFullUnitGoesIdleAtOnce) {
  Queen& giver = MakeQueen(1, Queen::kAgressive, 30, Vector3(100, 0, 100));
  Queen& full = MakeQueen(1, Queen::kAgressive, 200, Vector3(110, 0, 100));
  giver.Transfer(full.GetID());
  Step();
  Step();
  EXPECT_EQ(giver.mUnit.mPendingAction->GetType(), UnitAction::kIdle);
}

// Ten boids a second for one second take the receiver from 10 to about 20. The sum must stay
// exactly 40, so a boid is never lost or doubled on the way, and both players' totals must follow
// because the boids change owner.
TEST_F(UnitActionTest, ATransferMovesBoidsAtTheRateAndReportsAMoveBetweenPlayers) {
  Queen& giver = MakeQueen(1, Queen::kAgressive, 30, Vector3(100, 0, 100));
  Queen& taker = MakeQueen(2, Queen::kAgressive, 10, Vector3(110, 0, 100));
  giver.mUnit.mMaxBoids = 0;
  taker.mUnit.mMaxBoids = 50;
  giver.Transfer(taker.GetID());
  Step();
  giver.mUnit.mTransferRate = 10.0f;
  Run(1.0f);
  EXPECT_NEAR(taker.mFlock.GetNumBoids(), 20, 1);
  EXPECT_EQ(giver.mFlock.GetNumBoids() + taker.mFlock.GetNumBoids(), 40);
  EXPECT_EQ(Game().GetPlayer(1).boids, FlockTotal(1));
  EXPECT_EQ(Game().GetPlayer(2).boids, FlockTotal(2));
}

// ---- building ----

TEST_F(UnitActionTest, ABaseCostsOneHundredAndReplacesTheQueenAndThePoint) {
  for (int32_t account : {99, 100}) {
    recorder->created.clear();
    recorder->removed.clear();
    Queen& queen = MakeQueen(1, Queen::kAgressive, 37, Vector3(100, 0, 100));
    queen.mUnit.mMaxBoids = 0;
    Param block(SpawnInfo(SpawnInfo::kBasePoint, Vector3(100.3f, 0, 100), 0, 0, -1));
    Core().CallFunction("Game", "Create", block);
    // The new point is found as the last entry of the unit map, which relies on the newest unit
    // having the highest id.
    const uint32_t point = std::prev(Game().GetUnits().end())->first;
    Game().GetPlayer(1).account = account;
    queen.BuildBase(point);
    Step();
    if (account < 100) {
      EXPECT_EQ(queen.mUnit.mPendingAction->GetType(), UnitAction::kIdle);
      EXPECT_EQ(Game().GetPlayer(1).account, 99);
      continue;
    }
    EXPECT_EQ(Game().GetPlayer(1).account, 0);
    // Cleared after the start so that the check below sees just what the building work creates.
    recorder->created.clear();
    Run(2.9f);
    EXPECT_TRUE(recorder->created.empty());
    // Built within a frame or two of the 3 seconds (the clock adds up
    // twentieths); the queen and the point go when the idle takes over.
    Steps(5);
    ASSERT_EQ(recorder->created.size(), 1u);
    const SpawnInfo& base = recorder->created[0];
    EXPECT_EQ(base.kind, SpawnInfo::kBase);
    EXPECT_EQ(base.player, 1);
    EXPECT_EQ(base.boids, 37);
    EXPECT_FLOAT_EQ(base.position.x, queen.Position.x);
    EXPECT_FLOAT_EQ(base.position.z, queen.Position.z);
    EXPECT_EQ(base.position.y, 0.0f);
    EXPECT_EQ(base.variant, -1);
    EXPECT_EQ(recorder->removed, (std::vector<uint32_t>{queen.GetID(), point}));
    EXPECT_EQ(Game().GetPlayer(1).account, 0);
  }
}

// The account goes from 150 to 50 at the start and back to 150 when the move replaces the work.
// Neither the queen nor the point may be removed, as that belongs to completion.
TEST_F(UnitActionTest, ABaseInterruptedBeforeItsTimeIsRefunded) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 37, Vector3(100, 0, 100));
  Param block(SpawnInfo(SpawnInfo::kBasePoint, Vector3(100, 0, 100), 0, 0, -1));
  Core().CallFunction("Game", "Create", block);
  const uint32_t point = std::prev(Game().GetUnits().end())->first;
  Game().GetPlayer(1).account = 150;
  queen.BuildBase(point);
  Run(1.0f);
  EXPECT_EQ(Game().GetPlayer(1).account, 50);
  queen.Move(Vector3(200, 0, 200));
  Step();
  EXPECT_EQ(Game().GetPlayer(1).account, 150);
  EXPECT_TRUE(recorder->removed.empty());
}

TEST_F(UnitActionTest, BuildBaseTakesOnlyABasePoint) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 37);
  Queen& other = MakeQueen(2, Queen::kAgressive, 37);
  Step();
  queen.BuildBase(other.GetID());
  queen.BuildBase(123456);
  EXPECT_EQ(queen.mUnit.mPendingAction, nullptr);
}

// One action works through the whole queue: the first queen comes between 5.9 and 6.1 seconds and
// the second between 11.9 and 12.1, in queue order. The base keeps its boids in group 1 and stays
// vulnerable between them, and both are undone when the queue is empty.
TEST_F(UnitActionTest, QueuedQueensComeOutOneBuildTimeApart) {
  Queen& base = MakeQueen(1, Queen::kAgressive, 30, Vector3(100, 0, 100));
  base.mUnit.mMaxBoids = 0;
  PlayerInfo& player = Game().GetPlayer(1);
  player.queuedQueens = {1, 2};
  base.mUnit.SetAction(std::make_unique<BuildQueenAction>(BuildQueenAction::kNextQueenTime));
  Step();
  EXPECT_EQ(base.mFlock.GetGroupCount(1), 30);
  EXPECT_FALSE(base.mUnit.mInvulnerable);
  recorder->created.clear();
  Run(5.9f);
  EXPECT_TRUE(recorder->created.empty());
  Run(0.2f);
  ASSERT_EQ(recorder->created.size(), 1u);
  EXPECT_EQ(recorder->created[0].kind, SpawnInfo::kQueen);
  EXPECT_EQ(recorder->created[0].variant, 1);
  EXPECT_EQ(recorder->created[0].boids, 50);
  EXPECT_EQ(base.mFlock.GetGroupCount(1), 30);
  Run(5.8f);
  EXPECT_EQ(recorder->created.size(), 1u);
  Run(0.2f);
  ASSERT_EQ(recorder->created.size(), 2u);
  EXPECT_EQ(recorder->created[1].variant, 2);
  Step();
  EXPECT_EQ(base.mFlock.GetGroupCount(0), 30);
  EXPECT_TRUE(base.mUnit.mInvulnerable);
  EXPECT_EQ(base.mUnit.mAction->GetType(), UnitAction::kIdle);
}

// With no other units the queen comes with 25 boids instead of the 50 of the test above.
TEST_F(UnitActionTest, APlayerWithoutOtherUnitsGetsASmallerQueen) {
  Queen& base = MakeQueen(1, Queen::kAgressive, 30, Vector3(100, 0, 100));
  PlayerInfo& player = Game().GetPlayer(1);
  player.otherUnits = 0;
  player.queuedQueens = {0};
  base.mUnit.SetAction(std::make_unique<BuildQueenAction>(BuildQueenAction::kEmergencyQueenTime));
  Run(30.1f);
  ASSERT_FALSE(recorder->created.empty());
  EXPECT_EQ(recorder->created.back().boids, 25);
}

// The started flag belongs to the player, not the base, which is how the second base is refused
// without being charged. An interruption clears the flag and returns the 25; after completion,
// leaving the action must do neither, so the account stays at 35.
TEST_F(UnitActionTest, AnUpgradeIsPaidOnceAndRefundedWhenInterrupted) {
  Queen& base = MakeQueen(1, Queen::kAgressive, 30);
  Queen& second = MakeQueen(1, Queen::kAgressive, 30);
  PlayerInfo& player = Game().GetPlayer(1);
  player.account = 60;
  base.mUnit.SetAction(std::make_unique<UpgradeAction>(5));
  Step();
  EXPECT_EQ(player.account, 35);
  EXPECT_TRUE(player.upgrades[5].started);
  // Another base cannot start the same upgrade meanwhile.
  second.mUnit.SetAction(std::make_unique<UpgradeAction>(5));
  Step();
  EXPECT_EQ(player.account, 35);
  EXPECT_EQ(second.mUnit.mPendingAction->GetType(), UnitAction::kIdle);
  base.Move(Vector3(0, 0, 0));
  Step();
  EXPECT_EQ(player.account, 60);
  EXPECT_FALSE(player.upgrades[5].started);
  // Completed, it is not refunded.
  base.mUnit.SetAction(std::make_unique<UpgradeAction>(5));
  Run(30.1f);
  base.Move(Vector3(0, 0, 0));
  Step();
  EXPECT_EQ(player.account, 35);
}

// With 1000 in the account the first three refusals cannot be about money: number 2 is already
// done, and 8 and -1 are outside the table.
TEST_F(UnitActionTest, AnUpgradeDoneOrOffTheTableOrTooDearIsRefused) {
  Queen& base = MakeQueen(1, Queen::kAgressive, 30);
  PlayerInfo& player = Game().GetPlayer(1);
  player.account = 1000;
  player.upgrades[2].done = true;
  for (int32_t number : {2, 8, -1}) {
    base.mUnit.SetAction(std::make_unique<UpgradeAction>(number));
    Step();
    EXPECT_EQ(base.mUnit.mPendingAction->GetType(), UnitAction::kIdle) << number;
    // Lets the idle take over, since a pending idle would win over the next upgrade in the loop.
    Step();
  }
  // One short of the 25 that an upgrade cost in the test above, so it must be refused with nothing
  // taken.
  player.account = 24;
  base.mUnit.SetAction(std::make_unique<UpgradeAction>(3));
  Step();
  EXPECT_EQ(base.mUnit.mPendingAction->GetType(), UnitAction::kIdle);
  EXPECT_EQ(player.account, 24);
  // Asking for an unknown number must not add an entry for it, as a map's index operator would;
  // count looks it up without inserting one.
  EXPECT_EQ(player.upgrades.count(8), 0u);
}

}  // namespace
}  // namespace unittest
