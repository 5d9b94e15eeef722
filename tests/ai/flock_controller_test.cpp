// The Flock Controller's groups, boids and attach lists, on one unit of a
// started engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ai/AITestSupport.h"
#include "ai/FlockState.h"

namespace aitest {
namespace {

// Exercises one unit's flock controller through direct calls, and runs a frame only where the
// order of work inside a frame matters. SetUp adds groups 1 and 2 beside group 0, which the tests
// use without creating it. Most tests snapshot a group's boid pointers, call the controller, then
// compare lists and counts: boids travel between groups, the dead list and the spare pool as the
// same objects, so pointer equality shows which boid went where. The spare pool is shared by the
// controllers, so a call on one can change what another finds there.
class FlockControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unit = world.Make<FlockCog>(Vector3(1, 2, 3));
    unit->flock.CreateGroup(1);
    unit->flock.CreateGroup(2);
  }
  // Copies the pointers, not the boids, so a snapshot keeps its old order after the group's list
  // has changed. The group is used as an index and must exist.
  std::vector<Boid*> Boids(int group) {
    BoidList& list = unit->flock.GetGroups()[group].boids;
    return {list.begin(), list.end()};
  }
  // Takes its argument by value, so the caller's snapshot keeps its own order.
  static std::vector<Boid*> Reversed(std::vector<Boid*> boids) {
    std::reverse(boids.begin(), boids.end());
    return boids;
  }
  static bool InPool(const Boid* boid) {
    const BoidList& spare = BoidPool::Spare();
    return std::find(spare.begin(), spare.end(), boid) != spare.end();
  }
  // Groups 0, 1 and 2, then the total. The total stands beside its parts, so one comparison also
  // catches a total that has drifted from the lists.
  std::vector<int> Counts() {
    FlockController& f = unit->flock;
    return {f.GetGroupCount(0), f.GetGroupCount(1), f.GetGroupCount(2), f.GetNumBoids()};
  }

  AIWorld world;
  FlockCog* unit = nullptr;
};

TEST_F(FlockControllerTest, NewBoidsStartAtTheOwnerWithARandomHeadingAndSpeed) {
  FlockController& flock = unit->flock;
  EXPECT_EQ(world.ai().GetFlocks(), std::vector<FlockController*>{&flock});
  flock.AddBoids(5, 1);
  EXPECT_EQ(Counts(), (std::vector<int>{0, 5, 0, 5}));
  for (Boid* boid : Boids(1)) {
    EXPECT_EQ(boid->position, Vector3(1, 2, 3));
    EXPECT_NEAR(boid->heading.Length(), 1.0f, 1e-5f);
    EXPECT_TRUE(boid->speed >= 0.0f && boid->speed <= flock.DefaultInfo.maxSpeed);
    EXPECT_EQ(boid->emitTimer, 1.0f);
  }
  EXPECT_EQ(world.ai().GetTotalBoids(), 5);

  // Group 0's position pointer decides where boids appear, for one call.
  Vector3 elsewhere(50, 0, 50);
  FlockInfo& info = *flock.GetGroupInfo(0);
  // The new pointer is to a local variable, so the saved one has to go back before the test ends,
  // or the group would be left pointing at a dead object.
  Vector3* saved = info.ownerPosition;
  info.ownerPosition = &elsewhere;
  // The boid joins group 2, yet it appears at the position that group 0 points to.
  flock.AddBoids(1, 2);
  info.ownerPosition = saved;
  EXPECT_EQ(Boids(2)[0]->position, elsewhere);
}

TEST_F(FlockControllerTest, RemovedBoidsAreReusedFromTheEndOfThePool) {
  FlockController& flock = unit->flock;
  flock.AddBoids(4, 1);
  const std::vector<Boid*> before = Boids(1);
  // Boids leave from the end of the group: before[3] first, then before[2], which makes before[2]
  // the last in the pool.
  flock.RemoveBoids(2, 1);
  EXPECT_TRUE(InPool(before[3]) && InPool(before[2]));
  flock.AddBoids(2, 0);
  // The pool gives its last first: the boid removed second comes back first.
  EXPECT_EQ(Boids(0), (std::vector<Boid*>{before[2], before[3]}));
  EXPECT_EQ(Counts(), (std::vector<int>{2, 2, 0, 4}));
  flock.RemoveBoids(5, 2);  // an empty group: nothing
  EXPECT_EQ(flock.GetNumBoids(), 4);
}

TEST_F(FlockControllerTest, KillsTakeTheLastBoidOfTheLowestGroupIntoTheDeadList) {
  FlockController& flock = unit->flock;
  flock.AddBoids(1, 0);
  flock.AddBoids(5, 1);
  const std::vector<Boid*> zero = Boids(0), one = Boids(1);
  // Group 0 gives its only boid, then group 1 gives its last two, one[4] and one[3], in that
  // order.
  flock.KillBoids(3);
  const BoidList& dead = flock.GetDeadBoids();
  EXPECT_EQ(std::vector<Boid*>(dead.begin(), dead.end()),
            (std::vector<Boid*>{zero[0], one[4], one[3]}));
  EXPECT_EQ(Counts(), (std::vector<int>{0, 3, 0, 3}));
  for (const Boid* boid : dead) EXPECT_EQ(boid->emitTimer, 1.0f);

  flock.KillBoid(1, 1);  // by list position
  EXPECT_EQ(flock.GetDeadBoids().back(), one[1]);
  // Group 1 is down to one[0] and one[2], so position 2 is just past the last.
  flock.KillBoid(2, 1);  // past the end: nothing
  flock.KillBoid(-1, 1);
  flock.KillLastBoid(2);
  EXPECT_EQ(Counts(), (std::vector<int>{0, 2, 0, 2}));
  // Asks for more than the two that are left and stops when the groups are empty. The dead list
  // then holds 3 + 1 + 2 = 6.
  flock.KillBoids(10);
  EXPECT_EQ(flock.GetNumBoids(), 0);
  EXPECT_EQ(flock.GetDeadBoids().size(), 6u);
  flock.ClearDeadBoids();
  EXPECT_TRUE(flock.GetDeadBoids().empty());
}

TEST_F(FlockControllerTest, MovingAndBalancingShiftTheLastBoidsBetweenGroups) {
  FlockController& flock = unit->flock;
  flock.AddBoids(4, 0);
  const std::vector<Boid*> four = Boids(0);
  // The arguments are count, destination, source. A count above the group's size moves the whole
  // group, here 4 of the 10 asked for.
  flock.MoveBoids(10, 1, 0);
  EXPECT_EQ(Boids(1), Reversed(four));  // the last first
  EXPECT_EQ(Counts(), (std::vector<int>{0, 4, 0, 4}));
  flock.MoveBoids(0, 0, 1);
  flock.MoveBoids(-3, 0, 1);
  EXPECT_EQ(flock.GetGroupCount(1), 4);

  flock.AddBoids(6, 2);
  flock.MoveBoids(4, 2, 1);  // group 2: 10, group 1: 0
  struct Step {
    int a, b;
  };
  for (const Step& step : {Step{2, 8}, Step{3, 7}, Step{3, 7}}) {
    // The steps fit moving half the gap, rounded down, between the ratio times the second group
    // and the first. With 0 and 10 the gap is 5 and two move; with 2 and 8 it is 2 and one moves;
    // with 3 and 7 it is 0.5 and none moves.
    flock.BalanceGroups(0.5f, 1, 2);
    EXPECT_EQ(flock.GetGroupCount(1), step.a);
    EXPECT_EQ(flock.GetGroupCount(2), step.b);
  }
  flock.BalanceGroups(0.0f, 2, 1);  // d = -7: three go back
  EXPECT_EQ(flock.GetGroupCount(2), 4);
  // Only the total is checked: whatever moves, no boid may be lost.
  flock.BalanceGroups(NAN, 1, 2);  // a ratio that is no number counts as 0
  EXPECT_EQ(flock.GetNumBoids(), 10);
}

TEST_F(FlockControllerTest, BoidsAreCountedGroupAfterGroup) {
  FlockController& flock = unit->flock;
  flock.AddBoids(2, 1);
  flock.AddBoids(3, 2);
  EXPECT_EQ(flock.GetBoid(0), Boids(1)[0]);
  // Group 0 is empty, so indices 0 and 1 fall in group 1 and index 2 is the first boid of group 2.
  // FindGroupOfBoid below counts in the same way.
  EXPECT_EQ(flock.GetBoid(2), Boids(2)[0]);
  EXPECT_EQ(flock.GetBoid(4), Boids(2)[2]);
  EXPECT_EQ(flock.GetBoid(5), nullptr);
  EXPECT_EQ(flock.GetBoid(-1), nullptr);
  EXPECT_EQ(flock.FindGroupOfBoid(1), 1);
  EXPECT_EQ(flock.FindGroupOfBoid(2), 2);
  EXPECT_EQ(flock.FindGroupOfBoid(5), -1);
}

TEST_F(FlockControllerTest, ATargetDestroyedGivesItsBoidsBackBeforeTheStateRuns) {
  FlockController& flock = unit->flock;
  TargetCog* target = world.Make<TargetCog>(Vector3(100, 0, 0));
  flock.AddBoids(5, 1);
  // The value 3 is the number of boids this target takes, and so the number that returns to group
  // 0 when it is destroyed.
  flock.AddAttachValue(target, 3, 1);
  flock.SetState("swarm", 1);
  const std::vector<Boid*> boids = Boids(1);
  // Built while the target still exists, because its ID is read from it.
  const std::string dropped = std::to_string(target->GetID()) + " Drop";
  world.Destroy(target);
  world.Frames(1);
  EXPECT_EQ(flock.GetGroupCount(0), 3);
  EXPECT_EQ(flock.GetGroupCount(1), 2);
  EXPECT_EQ(flock.GetFirstAttach(1), nullptr);
  // The three went back first: group 0 has no state, so they did not move.
  for (int i : {2, 3, 4}) EXPECT_EQ(boids[size_t(i)]->position, Vector3(1, 2, 3));
  for (int i : {0, 1}) EXPECT_NE(boids[size_t(i)]->position, Vector3(1, 2, 3));
  EXPECT_EQ(CountCalls(dropped), 0);
}

TEST_F(FlockControllerTest, DropTellsOnlyTheCogsThisUnitHolds) {
  FlockController& flock = unit->flock;
  TargetCog* ours = world.Make<TargetCog>(Vector3());
  TargetCog* theirs = world.Make<TargetCog>(Vector3());
  TargetCog* free = world.Make<TargetCog>(Vector3());
  ours->attachable.SetHolder(unit->GetID());
  // An ID that is not this unit's, so the entry stands for a cog held by someone else.
  theirs->attachable.SetHolder(9999);
  for (Cog* cog : {static_cast<Cog*>(ours), static_cast<Cog*>(theirs), static_cast<Cog*>(free)})
    flock.AddAttach(cog, 1);
  ASSERT_NE(flock.GetFirstAttach(1), nullptr);
  EXPECT_EQ(flock.GetFirstAttach(1)->target.GetID(), ours->GetID());
  EXPECT_FALSE(flock.GetFirstAttach(1)->requested);

  AttachList copy;
  flock.GetAttachList(copy, 1);
  EXPECT_EQ(copy.size(), 3u);
  // Source and destination are one list here. A copy that cleared its destination first would
  // leave it empty.
  flock.GetAttachList(*flock.GetGroupInfo(1)->attachList, 1);  // its own list: unchanged
  EXPECT_EQ(flock.GetGroupInfo(1)->attachList->size(), 3u);

  // The entry leaves the list, but the cog gets no Drop call and keeps its holder.
  flock.DropAttach(theirs, 1);
  EXPECT_EQ(theirs->attachable.GetHolder(), 9999u);
  flock.DropAttach(theirs, 1);  // not in the list any more: nothing
  flock.DropAllAttach(1);
  EXPECT_EQ(Calls(), std::vector<std::string>{std::to_string(ours->GetID()) + " Drop"});
  EXPECT_EQ(ours->attachable.GetHolder(), 0u);
  EXPECT_EQ(flock.GetFirstAttach(1), nullptr);
}

TEST_F(FlockControllerTest, TransfersAndLaunchesMoveTheLastBoids) {
  FlockController& flock = unit->flock;
  FlockCog* other = world.Make<FlockCog>(Vector3());
  flock.AddBoids(3, 0);
  const std::vector<Boid*> three = Boids(0);
  // The arguments are destination flock, count, destination group, source group. The last boid
  // goes first, so three[2] heads the other flock's group.
  flock.TransferBoids(&other->flock, 2, 1, 0);
  EXPECT_EQ(flock.GetNumBoids(), 1);
  EXPECT_EQ(other->flock.GetGroupCount(1), 2);
  EXPECT_EQ(other->flock.GetNumBoids(), 2);
  EXPECT_EQ(other->flock.GetGroups()[1].boids.front(), three[2]);
  flock.TransferBoids(nullptr, 1, 0, 0);
  // A null destination and the flock itself are both refused, so the counts stay as they were.
  flock.TransferBoids(&flock, 1, 1, 0);
  EXPECT_EQ(Counts(), (std::vector<int>{1, 0, 0, 1}));

  flock.AddBoids(2, 0);
  flock.LaunchBoids(5, 2, 0);  // no target: nothing
  EXPECT_EQ(flock.GetGroupCount(0), 3);
  // The owner is at (1, 2, 3), so the target lies exactly 30 along x. An offset of 1 across still
  // leaves x at about 30 / sqrt(901) = 0.9994.
  TargetCog* target = world.Make<TargetCog>(Vector3(31, 2, 3));
  flock.AddAttach(target, 2);
  flock.LaunchBoids(2, 2, 0);
  EXPECT_EQ(Counts(), (std::vector<int>{1, 0, 2, 3}));
  for (Boid* boid : Boids(2)) {
    EXPECT_EQ(boid->target, target->Position);
    EXPECT_EQ(boid->aimDot, 1.0f);
    EXPECT_FLOAT_EQ(boid->speed, 2.0f * flock.DefaultInfo.maxSpeed);
    EXPECT_NEAR(boid->heading.Length(), 1.0f, 1e-5f);
    EXPECT_GT(boid->heading.x, 0.99f);  // the offset of 30 plus at most 1 across
  }
  world.Destroy(target);
  flock.LaunchBoids(1, 2, 0);
  EXPECT_EQ(flock.GetGroupCount(0), 1);
}

TEST_F(FlockControllerTest, StatesAreEnteredOnceAndUnknownNamesIgnored) {
  FlockController& flock = unit->flock;
  flock.AddBoids(2, 1);
  flock.SetState("attack", 1);
  EXPECT_TRUE(flock.IsInState("attack", 1));
  for (Boid* boid : Boids(1)) EXPECT_EQ(boid->aimDot, -1.0f);
  // A mark that a second Enter would overwrite with -1.
  Boids(1)[0]->aimDot = 0.5f;
  flock.SetState("attack", 1);  // already in it: Enter does not run again
  EXPECT_EQ(Boids(1)[0]->aimDot, 0.5f);
  flock.SetState("dance", 1);
  EXPECT_TRUE(flock.IsInState("attack", 1));
  EXPECT_FALSE(flock.IsInState("dance", 1));
  for (const char* name : {"swarm", "form", "attack", "attackFormation", "hurlBoid"}) {
    EXPECT_NE(flock.GetState(name), nullptr) << name;
  }

  // Only groups with a state move with the offset.
  flock.AddBoids(1, 2);
  flock.OffsetBoids(0, 10, 0);
  EXPECT_EQ(Boids(1)[1]->position, Vector3(1, 12, 3));
  EXPECT_EQ(Boids(2)[0]->position, Vector3(1, 2, 3));
}

TEST_F(FlockControllerTest, DestroyingAControllerEmptiesTheSharedPool) {
  FlockCog* other = world.Make<FlockCog>(Vector3());
  unit->flock.AddBoids(3, 0);
  unit->flock.RemoveBoids(3, 0);
  EXPECT_EQ(BoidPool::Spare().size(), 3u);
  // The other unit never had boids of its own, yet its end empties the pool that this unit filled.
  world.Destroy(other);
  EXPECT_TRUE(BoidPool::Spare().empty());
  EXPECT_EQ(world.ai().GetFlocks().size(), 1u);
  // With nothing spare, adding must still work.
  unit->flock.AddBoids(1, 0);
  EXPECT_EQ(unit->flock.GetNumBoids(), 1);
}

}  // namespace
}  // namespace aitest
