// The upgrade table of a player and what a finished upgrade does to the
// player's units, those it has and those it gets later.

#include <gtest/gtest.h>

#include "logic/PlayerInfo.h"
#include "logic/units/UnitComp.h"

namespace {

// A player with two queens (200 boids at most, value 50) and a base (25,
// value 75), as the game creates them.
struct Army {
  Army() {
    for (UnitComp* queen : {&queen1, &queen2}) {
      queen->mUnitClass = UnitComp::kAggressiveClass;
      queen->mMaxBoids = 200;
      queen->mSpeed = 40.0f;
      queen->mValue = 50;
    }
    base.mMaxBoids = 25;
    base.mValue = 75;
    player.AddUnit(&queen1, 130);
    player.AddUnit(&queen2, 131);
    player.AddUnit(&base, 132);
  }
  PlayerInfo player;
  UnitComp queen1, queen2, base;
};

TEST(Upgrades, AFinishedUpgradeChangesEveryUnitOnceAndRaisesItsValue) {
  struct Case {
    int32_t key;
    float queenDamage, queenStrength, queenSpeed;
    int32_t queenMaxBoids, baseMaxBoids;
    float baseDamage;
  };
  const Case cases[] = {
      {5, 5.5f, 1.0f, 40.0f, 200, 25, 5.5f},  // DamageEnhance
      {4, 5.0f, 1.1f, 40.0f, 200, 25, 5.0f},  // StrengthEnhance
      {6, 5.0f, 1.0f, 44.0f, 200, 25, 5.0f},  // SpeedEnhance
      {3, 5.0f, 1.0f, 40.0f, 200, 75, 5.0f},  // BaseEnhance: bases only
      {7, 5.0f, 1.0f, 40.0f, 250, 25, 5.0f},  // Formations: all but bases
      {0, 5.0f, 1.0f, 40.0f, 200, 25, 5.0f},  // Suicide: a queen ability
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Army army;
    army.player.ApplyUpgrade(c.key);
    EXPECT_TRUE(army.player.upgrades.at(c.key).done);
    for (UnitComp* queen : {&army.queen1, &army.queen2}) {
      EXPECT_FLOAT_EQ(queen->mDamage, c.queenDamage);
      EXPECT_FLOAT_EQ(queen->mStrength, c.queenStrength);
      EXPECT_FLOAT_EQ(queen->mSpeed, c.queenSpeed);
      EXPECT_EQ(queen->mMaxBoids, c.queenMaxBoids);
      EXPECT_EQ(queen->mValue, 75);  // raised whatever the upgrade did
    }
    EXPECT_EQ(army.base.mMaxBoids, c.baseMaxBoids);
    EXPECT_FLOAT_EQ(army.base.mDamage, c.baseDamage);
    EXPECT_EQ(army.base.mValue, 100);
    // A second finish of the same research changes nothing.
    army.player.ApplyUpgrade(c.key);
    EXPECT_FLOAT_EQ(army.queen1.mDamage, c.queenDamage);
    EXPECT_EQ(army.queen1.mMaxBoids, c.queenMaxBoids);
    EXPECT_EQ(army.base.mMaxBoids, c.baseMaxBoids);
    EXPECT_EQ(army.queen1.mValue, 75);
  }
}

TEST(Upgrades, ALaterUnitGetsOnlyTheEnhancementsThatApplyToIt) {
  Army army;
  army.player.ApplyUpgrade(5);  // DamageEnhance
  army.player.ApplyUpgrade(3);  // BaseEnhance
  army.player.ApplyUpgrade(1);  // Fold: no figure
  UnitComp queen;
  queen.mUnitClass = UnitComp::kDefensiveClass;
  queen.mMaxBoids = 200;
  queen.mValue = 50;
  army.player.AddUnit(&queen, 140);
  EXPECT_FLOAT_EQ(queen.mDamage, 5.5f);
  EXPECT_EQ(queen.mMaxBoids, 200);
  EXPECT_EQ(queen.mValue, 75);  // DamageEnhance only
  UnitComp base;
  base.mMaxBoids = 25;
  army.player.AddUnit(&base, 141);
  EXPECT_EQ(base.mMaxBoids, 75);
  EXPECT_EQ(base.mValue, 50);  // DamageEnhance and BaseEnhance

  army.player.ApplyUpgrade(7);  // Formations
  UnitComp lateBase;
  lateBase.mMaxBoids = 25;
  army.player.AddUnit(&lateBase, 142);
  EXPECT_EQ(lateBase.mMaxBoids, 75);  // Formations is not for bases
}

TEST(Upgrades, AnUnknownKeyAndNoUpgradeLeaveTheFigures) {
  Army army;
  army.player.ApplyUpgrade(9);
  EXPECT_EQ(army.player.upgrades.size(), 8u);
  EXPECT_FLOAT_EQ(army.queen1.mDamage, 5.0f);
  EXPECT_EQ(army.queen1.mValue, 50);
  EXPECT_EQ(army.base.mValue, 75);
  EXPECT_EQ(army.base.mMaxBoids, 25);
}

}  // namespace
