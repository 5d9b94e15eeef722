// The base in a match: its shared damage carry and death, the queens it
// builds for its player (three of a colour, the emergency queen), "Stop"
// against a build in the same frame, its highlight and info text, its boid
// bookkeeping and its network packet.

#include <cmath>
#include <cstring>
#include <limits>

#include "logic/UnitHostTest.h"
#include "logic/units/Base.h"
#include "logic/units/Queen.h"
#include "logic/units/UnitActions.h"

namespace logictest {
namespace {

class BaseTest : public UnitHostTest {
 protected:
  void SetUp() override {
    UnitHostTest::SetUp();
    // All bases share one carry, and it outlives a test. Without this reset the damage of one test
    // would change how soon boids die in the next.
    Base::Shared() = Base::SharedCombat{};
  }
  Base* MakeBase(int32_t boids, int32_t player = 1, Vector3 place = Vector3(300, 0, 300)) {
    return Make<Base>(SpawnInfo::kBase, place, player, boids, -1);
  }
  // The level's base of the player.
  Base* HomeBase(int32_t player) {
    // The search starts at the origin and takes the nearest base, so call this before placing more
    // bases for the player. The result is null when there is none.
    SelectComp* select = Game().FindNearestUnit(Vector3(), player, SelectComp::kBase);
    return select ? dynamic_cast<Base*>(select->GetOwner()) : nullptr;
  }
  std::vector<Queen*> QueensOf(int32_t player) {
    std::vector<Queen*> queens;
    for (uint32_t id : UnitsOf(player)) {
      if (auto* queen = dynamic_cast<Queen*>(Cogs().AccessCog(id))) queens.push_back(queen);
    }
    return queens;
  }
  int32_t PendingType(Base& base) {
    // Here -1 means that no action is waiting, which is not the same as a waiting idle action.
    return base.mUnit.mPendingAction ? base.mUnit.mPendingAction->GetType() : -1;
  }
  int32_t RunningType(Base& base) { return base.mUnit.mAction ? base.mUnit.mAction->GetType() : -1; }
  // The player's boid count against its flocks.
  void ExpectBoidsAddUp(int32_t player) {
    // The player's total is kept apart from the flocks, so each change of a flock has to be
    // reported to it; the sum over the units shows whether one was missed.
    int32_t sum = 0;
    for (const auto& [id, unit] : Game().GetPlayers().at(player).units) sum += unit->GetBoidCount();
    EXPECT_EQ(Game().GetPlayers().at(player).boids, sum);
  }
};

TEST_F(BaseTest, EveryBoidCostsTheSharedCarryAndTheLastOneKillsTheBase) {
  Base* base = MakeBase(3);
  ASSERT_NE(base, nullptr);
  const uint32_t id = base->GetID();
  base->TakeDamage({{7, 12.0f}});
  EXPECT_EQ(base->mFlock.GetNumBoids(), 1);  // 12 - 5 - 5 = 2 kept
  // The carry is what the next boid still costs. It starts at 5; after two boids the 2 left over
  // bring it down to 5 - 2 = 3.
  EXPECT_FLOAT_EQ(Base::Shared().damageCarry, 3.0f);
  EXPECT_FALSE(base->mUnit.mDying);
  // Zero and negative damage must not touch the carry, or the exact hit below would no longer be
  // enough.
  base->TakeDamage({{7, 0.0f}, {8, -1.0f}});
  EXPECT_EQ(base->mFlock.GetNumBoids(), 1);
  // Damage equal to the carry is enough: 3 against 3 takes the last boid, and with it the base.
  base->TakeDamage({{7, 3.0f}});
  EXPECT_EQ(base->mFlock.GetNumBoids(), 0);
  EXPECT_TRUE(base->mUnit.mDying);
  EXPECT_FALSE(base->mInfo.Visible);
  EXPECT_GT(base->mParticles.GetEmitter(Base::kSparkEmitter)->GetLiveCount(), 0u);
  EXPECT_GT(base->mParticles.GetEmitter(Base::kSmokeEmitter)->GetLiveCount(), 0u);
  ExpectBoidsAddUp(1);
  // The dying base stays for about three seconds: it is there after 2.8 and gone after 3.2. It is
  // looked up by ID, as the pointer is no longer good by then.
  Seconds(2.8f);
  EXPECT_NE(Cogs().AccessCog(id), nullptr);
  Seconds(0.4f);
  EXPECT_EQ(Cogs().AccessCog(id), nullptr);
}

TEST_F(BaseTest, DamageBelowTheCarryIsKeptForTheNextHit) {
  Base* base = MakeBase(4);
  // 5 - 4.5 leaves 0.5. The next hit of 0.5 takes one boid, and the carry starts again at 5.
  base->TakeDamage({{7, 4.5f}});
  EXPECT_EQ(base->mFlock.GetNumBoids(), 4);
  EXPECT_FLOAT_EQ(Base::Shared().damageCarry, 0.5f);
  base->TakeDamage({{7, 0.5f}});
  EXPECT_EQ(base->mFlock.GetNumBoids(), 3);
  EXPECT_FLOAT_EQ(Base::Shared().damageCarry, 5.0f);
  // A base without boids dies at the first positive damage.
  Base* empty = MakeBase(0, 1, Vector3(350, 0, 300));
  // The carry does not protect an empty base: 0.1 is far below 5 and still kills it.
  empty->TakeDamage({{7, 0.1f}});
  EXPECT_TRUE(empty->mUnit.mDying);
}

TEST_F(BaseTest, DamageByNameTakesIdsAndReachesTheBaseThroughItsUnit) {
  Base* base = MakeBase(10);
  Base* other = MakeBase(10, 2, Vector3(360, 0, 300));
  CallOn(base, "TakeDamage", uint32_t{7}, 6.0f);
  // Damage is first only noted under the ID of its source; the frame below hands it to the base.
  EXPECT_FLOAT_EQ(base->mUnit.mDamageTaken.at(7), 6.0f);
  CallOn(base, "DoDamage", 2.5f, other->GetID());
  EXPECT_FLOAT_EQ(other->mUnit.mDamageTaken.at(base->GetID()), 2.5f);
  CallOn(base, "DoDamage", 2.5f, uint32_t{999999});  // no such unit: nothing
  Frame();
  // The 6 cost one boid and leave 1 for the carry. The 2.5 of the other base go to the same carry,
  // and in either order they cost nobody a second boid.
  EXPECT_EQ(base->mFlock.GetNumBoids(), 9);
  ExpectBoidsAddUp(1);
}

TEST_F(BaseTest, BoidCountsChangeOnlyByWholePositiveNumbersAndAreReported) {
  Base* base = MakeBase(5);
  const int32_t before = Game().GetPlayers().at(1).boids;
  CallOn(base, "AddBoids", int32_t{0});
  CallOn(base, "AddBoids", int32_t{-3});
  CallOn(base, "KillBoids", int32_t{-3});
  EXPECT_EQ(base->mFlock.GetNumBoids(), 5);
  EXPECT_EQ(Game().GetPlayers().at(1).boids, before);
  CallOn(base, "AddBoids", int32_t{4});
  // The loss is capped at the nine boids there are: 5 + 4 - 9 = 0, five fewer than the player had
  // before.
  CallOn(base, "KillBoids", int32_t{100});
  EXPECT_EQ(base->mFlock.GetNumBoids(), 0);
  EXPECT_EQ(Game().GetPlayers().at(1).boids, before - 5);
  CallOn(base, "AddBoids", int32_t{6});
  // Two boids leave the formation, so that killing all of them has to reach both groups.
  base->mFlock.MoveBoids(2, Base::kFormation, Base::kSwarm);
  CallOn(base, "KillAllBoids");
  EXPECT_EQ(base->mFlock.GetNumBoids(), 0);
  ExpectBoidsAddUp(1);
}

TEST_F(BaseTest, ThreeOfAColourBuildAQueenOfItAtEveryBase) {
  Base* home = HomeBase(1);
  ASSERT_NE(home, nullptr);
  Base* second = MakeBase(0);
  Frame();
  PlayerInfo& player = Game().GetPlayer(1);
  const size_t queens = QueensOf(1).size();
  player.AddGathered(1);
  player.AddGathered(1);
  EXPECT_EQ(PendingType(*home), -1);
  player.AddGathered(7);  // no such colour
  EXPECT_EQ(player.resources[1], 2);
  player.AddGathered(1);
  // The third one pays for the queen: the three are spent and one order is queued.
  EXPECT_EQ(player.resources[1], 0);
  EXPECT_EQ(player.queuedQueens, std::list<int32_t>{1});
  EXPECT_EQ(PendingType(*home), UnitAction::kBuildQueen);
  // Every base is told to build, but the queue holds one order, so only the base that takes it
  // makes a queen.
  EXPECT_EQ(PendingType(*second), UnitAction::kBuildQueen);
  Seconds(1.0f);
  // One of the bases took the queen; it builds unprotected.
  Base* builder = RunningType(*home) == UnitAction::kBuildQueen ? home : second;
  EXPECT_FALSE(builder->mUnit.mInvulnerable);
  Seconds(5.5f);
  std::vector<Queen*> after = QueensOf(1);
  ASSERT_EQ(after.size(), queens + 1);
  // The colour gives the type: colour 1 makes a defensive queen. She is the last in the list as
  // the newest unit.
  EXPECT_EQ(after.back()->GetQueenType(), Queen::kDefensive);
  EXPECT_TRUE(builder->mUnit.mInvulnerable);
  ExpectBoidsAddUp(1);
}

TEST_F(BaseTest, TheLastQueenLostWithNoneQueuedStartsAnEmergencyQueen) {
  Base* home = HomeBase(1);
  std::vector<Queen*> queens = QueensOf(1);
  ASSERT_EQ(queens.size(), 1u);
  PlayerInfo& player = Game().GetPlayer(1);
  Param block(queens[0]->GetID());
  host->core->CallFunction("Game", "Remove", block);
  ASSERT_EQ(player.queuedQueens.size(), 1u);
  // Only the range of the type is fixed, so it is noted below to compare it with the queen that
  // comes out.
  EXPECT_GE(player.queuedQueens.front(), 0);
  EXPECT_LE(player.queuedQueens.front(), 2);
  // The protection falls with the order itself, before the build has begun.
  EXPECT_FALSE(home->mUnit.mInvulnerable);
  EXPECT_EQ(PendingType(*home), UnitAction::kBuildQueen);
  const int32_t type = player.queuedQueens.front();
  // Far longer than the 6.5 seconds in which a queen of three colours is done: there is still none
  // after 29.5, and she must come within the next 20 frames.
  Seconds(29.5f);
  EXPECT_TRUE(QueensOf(1).empty());
  // Counted in the frame she comes out: the regeneration clock all units
  // share gives her more soon after.
  for (int frame = 0; frame < 20 && QueensOf(1).empty(); ++frame) Frame();
  queens = QueensOf(1);
  ASSERT_EQ(queens.size(), 1u);
  EXPECT_EQ(queens[0]->GetQueenType(), type);
  EXPECT_EQ(queens[0]->mFlock.GetNumBoids(), BuildQueenAction::kLastQueenBoids);
}

TEST_F(BaseTest, TheLastQueenLostWhileOneIsQueuedBuildsNoEmergencyQueen) {
  Base* home = HomeBase(1);
  PlayerInfo& player = Game().GetPlayer(1);
  // Written straight into the queue, so that no base gets an order from it. An order found below
  // could only come from the loss of the queen.
  player.queuedQueens = {2};
  Param block(QueensOf(1).at(0)->GetID());
  host->core->CallFunction("Game", "Remove", block);
  EXPECT_EQ(player.queuedQueens, std::list<int32_t>{2});
  EXPECT_TRUE(home->mUnit.mInvulnerable);
  EXPECT_EQ(PendingType(*home), -1);
}

TEST_F(BaseTest, AStopInTheSameFrameDropsTheBuild) {
  Base* home = HomeBase(1);
  Frame();
  PlayerInfo& player = Game().GetPlayer(1);
  player.queuedQueens = {2};
  const size_t queens = QueensOf(1).size();
  CallOn(home, "Stop");
  CallOn(home, "BuildNextQueen");
  // The stop came first and holds the waiting place as an idle action; the build that follows in
  // the same frame does not replace it.
  EXPECT_EQ(PendingType(*home), UnitAction::kIdle);
  // Longer than an ordinary build takes, so a build that had started after all would show. The
  // order stays in the queue for later.
  Seconds(7.0f);
  EXPECT_EQ(QueensOf(1).size(), queens);
  EXPECT_EQ(player.queuedQueens, std::list<int32_t>{2});
  // The emergency order still takes the protection, and it stays off.
  CallOn(home, "Stop");
  CallOn(home, "BuildEmergencyQueen");
  Seconds(1.0f);
  EXPECT_FALSE(home->mUnit.mInvulnerable);
  EXPECT_EQ(RunningType(*home), UnitAction::kIdle);
}

TEST_F(BaseTest, OwnerAndAlliesSeeItGreenEveryoneElseRed) {
  Base* home = HomeBase(1);
  Game().GetPlayer(1).allies = {3};
  struct Case {
    uint32_t player;
    Color colour;
  };
  // The owner, an ally, another player, and player 0, who is neither and therefore sees red.
  const Case cases[] = {
      {1, {0, 1, 0, 0.6f}}, {3, {0, 1, 0, 0.6f}}, {2, {1, 0, 0, 0.6f}}, {0, {1, 0, 0, 0.6f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    CallOn(home, "OnSelect", c.player);
    EXPECT_TRUE(home->mModel.IsSelected());
    EXPECT_EQ(home->mModel.GetHighlight(), c.colour);
    CallOn(home, "OnDeselect", c.player);
    EXPECT_FALSE(home->mModel.IsSelected());
  }
}

TEST_F(BaseTest, TheInfoTextShowsOwnerNanitesProtectionAndTheBuildAccount) {
  Base* base = MakeBase(12);
  Game().GetPlayer(1).account = 40;
  EXPECT_EQ(base->GetName(), "Base");
  EXPECT_EQ(base->mUnit.mMaxBoids, 25);
  EXPECT_EQ(base->mUnit.mValue, 75);
  EXPECT_EQ(base->GetInfoText(), "Player: Main Player\nNanites: 12\nStatus: Invulnerable\nBuild account: 40");
  base->mUnit.mInvulnerable = false;
  EXPECT_NE(base->GetInfoText().find("\nStatus: Vulnerable\n"), std::string::npos);
}

// Writes the layout the base reads: the floats as raw bytes, then the count as four bytes. The
// number of floats is left open so that a packet can be made too short.
NetBuffer PacketOf(std::initializer_list<float> values, int32_t boids) {
  NetBuffer packet;
  for (float value : values) packet.AppendBytes(&value, 4);
  packet.AppendI32(boids);
  return packet;
}

TEST_F(BaseTest, ThePacketCarriesTheMotionAndTheBoidCount) {
  Base* base = MakeBase(12);
  base->Position = Vector3(10, 0, 20);
  base->Velocity = Vector3();
  base->Orientation = Quaternion(1, 0, 0, 0);
  NetBuffer sent = base->GetNetUpdate();
  // Ten floats and one count: 10 * 4 + 4 = 44 bytes, with the count at byte 40 and its lowest byte
  // first.
  ASSERT_EQ(sent.Length(), 44u);
  const uint8_t twelve[] = {12, 0, 0, 0};
  EXPECT_EQ(std::memcmp(sent.Data() + 40, twelve, 4), 0);
  float x, z, w;
  // Position is at byte 0, velocity at 12 and orientation at 24, with w first.
  std::memcpy(&x, sent.Data(), 4);
  std::memcpy(&z, sent.Data() + 8, 4);
  std::memcpy(&w, sent.Data() + 24, 4);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(z, 20.0f);
  EXPECT_EQ(w, 1.0f);
  // Making a packet changes nothing in the base, so a second one is the same byte for byte.
  EXPECT_EQ(std::memcmp(base->GetNetUpdate().Data(), sent.Data(), 44), 0);
}

TEST_F(BaseTest, AReceivedCountWithinOneIsLeftAlone) {
  Base* base = MakeBase(30);
  const std::initializer_list<float> still = {40, 1, 50, 0, 0, 0, 1, 0, 0, 0};
  struct Case {
    int32_t received, expected;
  };
  // Each case starts from the count the one before left. From 30, both 31 and 29 are off by one
  // and ignored; 32 is off by two and taken; then 28 is taken, and -5 becomes 0.
  const Case cases[] = {{31, 30}, {29, 30}, {32, 32}, {28, 28}, {-5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.received);
    NetBuffer packet = PacketOf(still, c.received);
    base->SetNetUpdate(packet);
    EXPECT_EQ(base->mFlock.GetNumBoids(), c.expected);
  }
  EXPECT_EQ(base->Position, Vector3(40, 1, 50));
  ExpectBoidsAddUp(1);
  // A short packet or one with a value that is not a number changes nothing.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  NetBuffer notFinite = PacketOf({1, 2, 3, 0, 0, 0, nan, 0, 0, 0}, 9);
  // Nine floats instead of ten make 40 bytes, four too few. Both packets carry another position
  // and a count of 9, so even a partly applied one would show.
  NetBuffer shortPacket = PacketOf({1, 2, 3, 0, 0, 0, 1, 0, 0}, 9);
  base->SetNetUpdate(notFinite);
  base->SetNetUpdate(shortPacket);
  EXPECT_EQ(base->Position, Vector3(40, 1, 50));
  EXPECT_EQ(base->mFlock.GetNumBoids(), 0);
}

TEST_F(BaseTest, AResourceThatHitsTheBaseMakesItBurst) {
  Base* base = MakeBase(0);
  // Compared with the count before, since particles could already be alive.
  const uint32_t flashes = base->mParticles.GetEmitter(Base::kBurstEmitter)->GetLiveCount();
  CallOn(base, "ConsumeResponse", Vector3(300, 5, 300));
  EXPECT_GT(base->mParticles.GetEmitter(Base::kBurstEmitter)->GetLiveCount(), flashes);
}

}  // namespace
}  // namespace logictest
