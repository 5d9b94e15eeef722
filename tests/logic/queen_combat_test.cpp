// The queen's combat and boid bookkeeping on two queens: damage by type,
// stealing, the damage taken with its reflection and carried remainder, the
// defensive orb, kills and death. Each player's boid record must follow
// its flocks through all of it.

#include <cmath>

#include "logic/UnitFixture.h"

namespace unittest {
namespace {

// Boids are counted in two places, in the flocks themselves and in a running total on the player.
// The tests set up two queens, hit one directly without running frames, and then compare both
// counts. Values in Queen::Shared() belong to all queens at once, so what one queen leaves there
// changes the next one's result.
class QueenCombatTest : public UnitFixture {
 protected:
  // Sums the flocks afresh and compares them with the running total, so a kill, gain or steal that
  // updates one side alone shows up. It looks at players 1 and 2; a queen given to another player
  // would go unchecked.
  void ExpectPlayersMatchFlocks() {
    for (int32_t player : {1, 2}) EXPECT_EQ(Game().GetPlayer(player).boids, FlockTotal(player)) << player;
  }
};

// The damage passed in and the entry expected in the target's map. The first three rows give
// factors of 4, 1 and 0.25: 0.5 becomes 2.0, 0.5 and 0.125.
struct DamageCase {
  int32_t attacker;
  int32_t target;
  float damage;
  float recorded;
};

TEST_F(QueenCombatTest, DoDamageRecordsTheDamageOfTheAttackersType) {
  const DamageCase cases[] = {
      {Queen::kAgressive, Queen::kDefensive, 0.5f, 2.0f},
      {Queen::kDefensive, Queen::kAgressive, 0.5f, 0.5f},
      {Queen::kIntelligent, Queen::kDefensive, 0.5f, 0.125f},
      {Queen::kIntelligent, Queen::kIntelligent, 0.5f, 0.5f},
  };
  for (const DamageCase& c : cases) {
    // A fresh pair for each row keeps the target's map at one entry. The steal amount is shared
    // and does carry over from row to row, which is why it is checked once after the loop.
    Queen& attacker = MakeQueen(1, c.attacker, 20);
    Queen& target = MakeQueen(2, c.target, 20);
    attacker.DoDamage(c.damage, &target.mUnit);
    ASSERT_EQ(target.mUnit.mDamageTaken.size(), 1u);
    EXPECT_FLOAT_EQ(target.mUnit.mDamageTaken.at(attacker.GetID()), c.recorded)
        << c.attacker << " " << c.target;
  }
  // Only the Intelligent queen against a non-Intelligent one saves toward
  // a steal: 0.5 x 0.75.
  EXPECT_FLOAT_EQ(Queen::Shared().stealDoDamage, 0.375f);
}

TEST_F(QueenCombatTest, AQueenWithoutBoidsDealsNothing) {
  Queen& attacker = MakeQueen(1, Queen::kAgressive, 1);
  Queen& target = MakeQueen(2, Queen::kDefensive, 20);
  // A queen is made with one boid and then emptied, as the damage depends on the boids it has
  // left. DoDamage would record under the attacker's id and Attack under 0, so the empty map rules
  // out both.
  attacker.KillBoids(1);
  attacker.DoDamage(1.0f, &target.mUnit);
  attacker.Attack(1.0f, &target.mUnit);
  EXPECT_TRUE(target.mUnit.mDamageTaken.empty());
}

TEST_F(QueenCombatTest, AStealTakesWholeBoidsUpToTheMaximum) {
  Queen& thief = MakeQueen(1, Queen::kIntelligent, 198);
  Queen& victim = MakeQueen(2, Queen::kDefensive, 30);
  victim.mFlock.MoveBoids(1, 1, 0);  // group 0 gives first
  // 2.65 + 1.0 x 0.75 = 3.4, held to 200 - 198 = 2.
  Queen::Shared().stealDoDamage = 2.65f;
  thief.DoDamage(1.0f, &victim.mUnit);
  // Of the 3.4 saved, three whole boids could be taken, but the thief has room for two. They join
  // its group 0, and the victim falls from 30 to 28 with group 1 untouched.
  EXPECT_EQ(thief.mFlock.GetNumBoids(), 200);
  EXPECT_EQ(thief.mFlock.GetGroupCount(0), 200);
  EXPECT_EQ(victim.mFlock.GetNumBoids(), 28);
  EXPECT_EQ(victim.mFlock.GetGroupCount(1), 1);
  // The whole amount is cleared after a steal. Neither the fraction nor the boid that found no
  // room is kept for the next one.
  EXPECT_EQ(Queen::Shared().stealDoDamage, 0.0f);
  EXPECT_FLOAT_EQ(victim.mUnit.mDamageTaken.at(thief.GetID()), 0.25f);
  ExpectPlayersMatchFlocks();
}

TEST_F(QueenCombatTest, AStealPassesFromGroupToGroup) {
  Queen& thief = MakeQueen(1, Queen::kIntelligent, 10);
  Queen& victim = MakeQueen(2, Queen::kAgressive, 10);
  victim.mFlock.MoveBoids(8, 1, 0);  // group 0 holds 2, group 1 holds 8
  // Attack saves in its own counter, apart from the one DoDamage uses. Here 4.6 + 0.4 x 0.75 = 4.9
  // gives four whole boids.
  Queen::Shared().stealAttack = 4.6f;
  thief.Attack(0.4f, &victim.mUnit);  // 4.9: 2 from group 0, then 2 of group 1
  EXPECT_EQ(thief.mFlock.GetNumBoids(), 14);
  EXPECT_EQ(victim.mFlock.GetGroupCount(0), 0);
  EXPECT_EQ(victim.mFlock.GetGroupCount(1), 6);
  // The suicide attack's damage is recorded without kill credit.
  EXPECT_FLOAT_EQ(victim.mUnit.mDamageTaken.at(0), 0.1f);
  ExpectPlayersMatchFlocks();
}

// The reflected amount is what one hit of 0.6 puts on the attacker. A quarter is 0.15; for a
// Defensive victim against an Aggressive attacker that is multiplied by six, giving 0.9.
struct TakeCase {
  int32_t victim;
  float reflected;
};

TEST_F(QueenCombatTest, DamageIsCarriedToTheNextBoidAndAQuarterIsReflected) {
  for (const TakeCase& c : {TakeCase{Queen::kAgressive, 0.15f}, TakeCase{Queen::kDefensive, 0.9f}}) {
    // Without this reset the 0.8 left by the first case would still be there for the second, and
    // its first hit would leave 0.2 instead of 0.4.
    Queen::Shared() = Queen::SharedCombat();
    Queen& attacker = MakeQueen(1, Queen::kAgressive, 20);
    Queen& victim = MakeQueen(2, c.victim, 10);
    victim.TakeDamage({{attacker.GetID(), 0.6f}});
    EXPECT_EQ(victim.mFlock.GetNumBoids(), 10);
    // The remainder is the health left in the boid being worn down, starting at 1.0. The first hit
    // leaves 0.4; the second goes to -0.2, which costs one boid and leaves 0.8 of the next.
    EXPECT_FLOAT_EQ(Queen::Shared().healthRemainder, 0.4f);
    EXPECT_FLOAT_EQ(attacker.mUnit.mDamageTaken.at(0), c.reflected);
    victim.TakeDamage({{attacker.GetID(), 0.6f}});
    EXPECT_EQ(victim.mFlock.GetNumBoids(), 9);
    EXPECT_FLOAT_EQ(Queen::Shared().healthRemainder, 0.8f);
    ExpectPlayersMatchFlocks();
  }
}

TEST_F(QueenCombatTest, DamageWithoutCreditIsNotReflected) {
  Queen& victim = MakeQueen(2, Queen::kDefensive, 10);
  // Id 0 stands for damage without kill credit. From 1.0, 2.5 damage goes to -1.5, so two boids
  // die and 0.5 is left.
  victim.TakeDamage({{0, 2.5f}});
  EXPECT_EQ(victim.mFlock.GetNumBoids(), 8);
  EXPECT_FLOAT_EQ(Queen::Shared().healthRemainder, 0.5f);
  for (uint32_t id : units) {
    EXPECT_TRUE(static_cast<Queen*>(Cogs().AccessCog(id))->mUnit.mDamageTaken.empty());
  }
}

TEST_F(QueenCombatTest, AnAttackerWithoutUnitOrFlockIsSkippedButCounted) {
  Queen& thief = MakeQueen(2, Queen::kIntelligent, 10);
  Cog* bystander = Cogs().CreateAndSetup("TestResource");
  Queen::Shared().stealTakeDamage = 0.99f;
  // Both amounts still count as damage, 2.0 in all, and cost two boids. Had either been reflected,
  // the steal would have grown by 0.0625 past 1 and taken a boid.
  thief.TakeDamage({{bystander->GetID(), 1.0f}, {999999, 1.0f}});
  EXPECT_EQ(thief.mFlock.GetNumBoids(), 8);
  EXPECT_FLOAT_EQ(Queen::Shared().stealTakeDamage, 0.99f);
}

TEST_F(QueenCombatTest, AnIntelligentQueenStealsFromTheDamageItReflects) {
  Queen& attacker = MakeQueen(1, Queen::kAgressive, 10);
  Queen& thief = MakeQueen(2, Queen::kIntelligent, 10);
  Queen::Shared().stealTakeDamage = 0.9f;
  // Reflected 2.0 x 0.25 = 0.5; the steal grows by 0.125 to 1.025.
  thief.TakeDamage({{attacker.GetID(), 2.0f}});
  EXPECT_EQ(attacker.mFlock.GetNumBoids(), 9);
  // Two boids die from the damage and one is stolen back, leaving nine. The attacker loses its
  // boid at once, not through its damage map.
  EXPECT_EQ(thief.mFlock.GetNumBoids(), 10 - 2 + 1);
  ExpectPlayersMatchFlocks();
}

TEST_F(QueenCombatTest, KillBoidsIsHeldToTheFlockAndReported) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 4);
  // Ten asked of four: the player's total must drop by the four that died, or it would end at -6.
  // A negative count must not add boids either.
  queen.KillBoids(10);
  EXPECT_EQ(queen.mFlock.GetNumBoids(), 0);
  EXPECT_EQ(queen.mFlock.GetDeadBoids().size(), 4u);
  EXPECT_EQ(Game().GetPlayer(1).boids, 0);
  queen.KillBoids(-3);
  EXPECT_EQ(Game().GetPlayer(1).boids, 0);
}

TEST_F(QueenCombatTest, AddBoidsOfNothingChangesNothing) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 4);
  for (int32_t n : {0, -5}) {
    queen.AddBoids(n);
    EXPECT_EQ(queen.mFlock.GetNumBoids(), 4);
    EXPECT_EQ(Game().GetPlayer(1).boids, 4);
  }
  queen.AddBoids(3);
  EXPECT_EQ(queen.mFlock.GetGroupCount(0), 7);
  EXPECT_EQ(Game().GetPlayer(1).boids, 7);
}

TEST_F(QueenCombatTest, KillAllBoidsEmptiesEveryGroupAndDropsTheCarried) {
  Queen& queen = MakeQueen(1, Queen::kDefensive, 30);
  TestResource& rock = MakeResource(queen.Position, 0);
  // The carrying is set up by hand in both places that know of it: the flock's attach value for
  // group 1 and the gatherable's own state. Killing the boids has to undo the second as well.
  queen.mFlock.AddAttachValue(&rock, 10, 1);
  rock.mGather.RequestAttach(queen.GetID());
  queen.mFlock.MoveBoids(10, 1, 0);
  // Group 2 has to be created before boids can move there, while group 1 exists from the start.
  // The 30 boids end up as 15, 10 and 5, so emptying group 0 alone would leave 15.
  queen.mFlock.CreateGroup(2);
  queen.mFlock.MoveBoids(5, 2, 0);
  queen.KillAllBoids();
  EXPECT_EQ(queen.mFlock.GetNumBoids(), 0);
  EXPECT_EQ(rock.mGather.state, GatherState::Free);
  EXPECT_EQ(Game().GetPlayer(1).boids, 0);
}

TEST_F(QueenCombatTest, TheOrbNeedsTwoBoidsAndDrainsUntilOneIsLeft) {
  Queen& lone = MakeQueen(1, Queen::kDefensive, 1);
  lone.UseDefOrb();
  EXPECT_FALSE(lone.mUnit.mInvulnerable);
  EXPECT_TRUE(lone.mGraphicInfo.Visible);

  Queen& queen = MakeQueen(2, Queen::kDefensive, 2);
  queen.UseDefOrb();
  EXPECT_TRUE(queen.mUnit.mInvulnerable);
  EXPECT_FALSE(queen.mGraphicInfo.Visible);
  // About 2 boids a second; the orb goes down with one boid left.
  queen.mUnit.mMaxBoids = 0;  // no regeneration
  // At 2 boids a second a step of 0.3 drains 0.6. The first update takes nothing, the second
  // reaches 1.2 and takes one boid, and the third finds a single boid and lowers the orb.
  Logic().mFrameTime = 0.3f;
  queen.Update();
  EXPECT_EQ(queen.mFlock.GetNumBoids(), 2);
  queen.Update();
  EXPECT_EQ(queen.mFlock.GetNumBoids(), 1);
  EXPECT_TRUE(queen.mUnit.mInvulnerable);
  queen.Update();
  EXPECT_FALSE(queen.mUnit.mInvulnerable);
  EXPECT_TRUE(queen.mGraphicInfo.Visible);
  EXPECT_EQ(queen.mFlock.GetNumBoids(), 1);
  EXPECT_EQ(Game().GetPlayer(2).boids, 1);
  // A second toggle takes a raised orb down at once.
  queen.AddBoids(5);
  queen.UseDefOrb();
  queen.UseDefOrb();
  EXPECT_FALSE(queen.mUnit.mInvulnerable);
}

TEST_F(QueenCombatTest, ADeadQueenCreditsItsAssailantsAndLeavesAResourceOfItsType) {
  Queen& killer = MakeQueen(1, Queen::kAgressive, 20);
  Queen& victim = MakeQueen(2, Queen::kIntelligent, 1);
  victim.mUnit.mValue = 77;
  // The second assailant's cog is gone: no credit, no failure.
  const uint32_t gone = 999999;
  victim.mUnit.mAssailants = {killer.GetID(), gone};
  // Counted beforehand so that the test does not depend on how many resources the world already
  // holds.
  const size_t resourcesBefore = UnitsOfKind(SelectComp::kResource).size();

  victim.TakeDamage({{killer.GetID(), 1.0f}});
  EXPECT_EQ(victim.mFlock.GetNumBoids(), 0);
  // The killer is both a listed assailant and the dealer of the last hit, yet gets one kill.
  // Damage of exactly 1.0 is enough to finish the single boid.
  EXPECT_EQ(killer.GetKills(), 1);
  EXPECT_TRUE(victim.mUnit.mDying);
  EXPECT_FLOAT_EQ(victim.mUnit.mDeathTimer, 5.0f);
  EXPECT_FALSE(victim.mGraphicInfo.Visible);
  const std::vector<SelectComp*> resources = UnitsOfKind(SelectComp::kResource);
  ASSERT_EQ(resources.size(), resourcesBefore + 1);
  auto* left = static_cast<Resource*>(resources.back()->GetOwner());
  EXPECT_EQ(left->mGather.colour, Queen::kIntelligent);
  EXPECT_EQ(left->mGather.Worth, 77);
  EXPECT_EQ(resources.back()->player, 0);
  EXPECT_NE(killer.GetInfoText().find("\nKills: 1\n"), std::string::npos);

  // Five seconds on, the game controller is asked to remove it.
  Run(4.9f);
  EXPECT_FALSE(RemovalPending(victim.GetID()));
  // The two runs end at 4.9 and 5.1 seconds, on either side of the 5.0 timer, so rounding in the
  // summed steps cannot decide the result.
  Run(0.2f);
  EXPECT_TRUE(RemovalPending(victim.GetID()));
}

TEST_F(QueenCombatTest, TheSuicideCleanupKillsEveryHurledBoidThatPassed) {
  Queen& attacker = MakeQueen(1, Queen::kDefensive, 20);
  Queen& target = MakeQueen(2, Queen::kAgressive, 20);
  attacker.mUnit.mAction = std::make_unique<SuicideAction>(&target.mUnit);
  attacker.mFlock.CreateGroup(2);
  attacker.mFlock.MoveBoids(6, 2, 0);
  int i = 0;
  // Alternate boids get -0.5 and 0.5, three of each. A negative value marks a boid that has passed
  // the target, so three die and 20 becomes 17.
  for (Boid* boid : attacker.mFlock.GetGroups().at(2).boids) boid->aimDot = (i++ % 2 == 0) ? -0.5f : 0.5f;
  attacker.Attack(0.1f, &target.mUnit);
  EXPECT_EQ(attacker.mFlock.GetGroupCount(2), 3);
  for (Boid* boid : attacker.mFlock.GetGroups().at(2).boids) EXPECT_GT(boid->aimDot, 0.0f);
  EXPECT_EQ(attacker.mFlock.GetNumBoids(), 17);
  ExpectPlayersMatchFlocks();
}

}  // namespace
}  // namespace unittest
