// The queen cog and the unit component on the test world: creation by
// type, the hover, the info text and the selection colours, the network
// packet with its tolerance, the named functions that carry ids, the
// orders' refusals, the shared regeneration clock, the damage map, dying,
// and the gatherable's states and stored form.

#include <cmath>
#include <cstring>

#include "logic/UnitFixture.h"
#include "logic/units/UnitPacket.h"
#include "zaxel/BinaryStream.h"

namespace unittest {
namespace {

using QueenUnitTest = UnitFixture;

// Copies the bytes out because the offset need not be aligned for a float, and reading through a
// cast pointer would break the aliasing rules. The caller must keep offset + 4 within the buffer;
// nothing here checks it.
float FloatAt(const NetBuffer& buffer, uint32_t offset) {
  float value;
  std::memcpy(&value, buffer.Data() + offset, sizeof(value));
  return value;
}

TEST_F(QueenUnitTest, CreateSetsTheTypesFigures) {
  // Types 0 to 2 bring their own name, class and powers. Type 5 stands for a value outside that
  // range: it keeps the name already on the cog and gets class 4 with no powers.
  struct Case {
    int32_t type;
    const char* name;
    int32_t unitClass;
    float power1, power2, power3;
  } cases[] = {{0, "Agressive Queen", 1, 2.0f, -2.0f, 0.0f},
               {1, "Defensive Queen", 2, -2.0f, 0.0f, 2.0f},
               {2, "Intelligent Queen", 3, 0.0f, 2.0f, -2.0f},
               {5, "From the file", 4, 0.0f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    Queen& queen = *static_cast<Queen*>(Cogs().CreateAndSetup("Queen"));
    // Name and transfer rate are set before Create to show what it overwrites. The known types
    // replace the name and reset the 7.0 to 0, while type 5 leaves both alone.
    queen.mSelect.ObjectName = "From the file";
    SpawnInfo record(SpawnInfo::kQueen, Vector3(), 3, 10, c.type);
    record.value = 42;
    queen.mUnit.mTransferRate = 7.0f;
    queen.Create(record);
    EXPECT_EQ(queen.GetName(), c.name);
    EXPECT_EQ(queen.mUnit.mUnitClass, c.unitClass);
    EXPECT_EQ(queen.mUnit.mPower1, c.power1);
    EXPECT_EQ(queen.mUnit.mPower2, c.power2);
    EXPECT_EQ(queen.mUnit.mPower3, c.power3);
    EXPECT_EQ(queen.mUnit.mTransferRate, c.type <= 2 ? 0.0f : 7.0f);
    // The attack sound is chosen by type, so a queen of an unknown type has none.
    EXPECT_EQ(queen.mSound.FindSound("Attack") != nullptr, c.type <= 2);
    EXPECT_EQ(queen.mUnit.mSpeed, 40.0f);
    EXPECT_EQ(queen.mUnit.mMaxBoids, 200);
    EXPECT_EQ(queen.mUnit.mValue, 42);
    EXPECT_EQ(queen.GetPlayerNumber(), 3);
    EXPECT_EQ(queen.GetQueenType(), c.type);
  }
}

TEST_F(QueenUnitTest, InitLinksTheUnitAndAddsTheSounds) {
  Queen& queen = MakeQueen(1, Queen::kDefensive, 10);
  EXPECT_EQ(queen.mSelect.kind, SelectComp::kQueen);
  // The unit component holds the queen through its interface base. The cast gives that base's
  // address, which can differ from the queen's own when a class has several bases.
  EXPECT_EQ(queen.mUnit.mUnitInterface, static_cast<UnitInterface*>(&queen));
  EXPECT_EQ(queen.mUnit.mFlockController, &queen.mFlock);
  EXPECT_EQ(queen.mUnit.mSoundPlayer, &queen.mSound);
  EXPECT_EQ(queen.mAir.Scalar, 50.0f);
  // Groups 0 and 1 exist as soon as the queen is set up, the first swarming and the second in
  // formation. Other tests move boids into group 1 without creating it.
  EXPECT_TRUE(queen.mFlock.IsInState("swarm", 0));
  EXPECT_TRUE(queen.mFlock.IsInState("form", 1));
  for (const char* sound : {"NaniteExplode", "Explode", "Hover", "Gather", "Building", "Transfering", "Fold",
                            "Suicide", "DefenseOrb", "Attack", "Attack2"}) {
    EXPECT_NE(queen.mSound.FindSound(sound), nullptr) << sound;
  }
  EXPECT_EQ(queen.mSound.FindSound("Building")->LoopDuration, 3.0f);
}

TEST_F(QueenUnitTest, TheQueenHoversTowardTwentyFiveAboveTheGround) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10);
  queen.Position.y = 35.0f;  // the ground is at 0 here
  queen.Update();
  // The vertical speed is the gap to the hover height: 25 - 35 = -10.
  EXPECT_FLOAT_EQ(queen.Velocity.y, -10.0f);
}

TEST_F(QueenUnitTest, TheInfoTextNamesOwnerTypeNanitesKillsAndStatus) {
  Game().GetPlayer(2).name = "Bea";
  Queen& queen = MakeQueen(2, Queen::kIntelligent, 37);
  queen.AddKill();
  queen.AddKill();
  EXPECT_EQ(queen.GetInfoText(),
            "Player: Bea\nType: Intelligent Queen\nNanites: 37\nKills: 2\nStatus: Vulnerable");
  // The text is built from the current state, so raising the orb is enough to change the status
  // line. It needs at least two boids, and 37 are there.
  queen.UseDefOrb();
  EXPECT_NE(queen.GetInfoText().find("\nStatus: Invulnerable"), std::string::npos);
}

TEST_F(QueenUnitTest, TheOwnerAndItsAlliesSeeGreenEveryoneElseRed) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10);
  // The allies are read from the queen's owner, and the number given to OnSelect is the player who
  // is looking. Player 4 therefore sees green through player 1's list, and player 2 sees red.
  Game().GetPlayer(1).allies = {4};
  for (int32_t player : {1, 4, 2}) {
    queen.OnSelect(player);
    EXPECT_TRUE(queen.mModel.IsSelected());
    const Color expected = player == 2 ? Color{1, 0, 0, 0.6f} : Color{0, 1, 0, 0.6f};
    EXPECT_EQ(queen.mModel.GetHighlight().r, expected.r) << player;
    EXPECT_EQ(queen.mModel.GetHighlight().g, expected.g) << player;
    EXPECT_EQ(queen.mModel.GetHighlight().a, expected.a) << player;
    queen.OnDeselect(player);
    EXPECT_FALSE(queen.mModel.IsSelected());
  }
}

TEST_F(QueenUnitTest, ThePacketHoldsPlaceMotionTurnAndBoids) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 12);
  queen.Position = Vector3(10, 0, 20);
  queen.Velocity = Vector3(1, 2, 3);
  queen.Orientation = Quaternion(1, 0, 0, 0);
  const NetBuffer packet = queen.GetNetUpdate();
  // Three floats of position, three of velocity, four of orientation and a four-byte count make 12
  // + 12 + 16 + 4 = 44. Offset 16 is thus Velocity.y, and the count starts at 40.
  ASSERT_EQ(packet.Length(), 44u);
  EXPECT_EQ(FloatAt(packet, 0), 10.0f);
  EXPECT_EQ(FloatAt(packet, 8), 20.0f);
  EXPECT_EQ(FloatAt(packet, 16), 2.0f);
  EXPECT_EQ(FloatAt(packet, 24), 1.0f);  // w first
  const uint8_t count[4] = {12, 0, 0, 0};
  // Comparing bytes instead of an integer fixes the order on the wire, lowest byte first, whatever
  // the machine running the test.
  EXPECT_EQ(std::memcmp(packet.Data() + 40, count, 4), 0);
  // Filled again with nothing moved: the same bytes.
  const NetBuffer again = queen.GetNetUpdate();
  EXPECT_EQ(std::memcmp(again.Data(), packet.Data(), 44), 0);
  EXPECT_EQ(again.Length(), 44u);
}

TEST_F(QueenUnitTest, ARemoteCountOneOffIsToleratedAndMoreIsApplied) {
  // The local queen has 30 boids. A remote 31 or 29 is left alone, 32 and 28 are taken over, and
  // counts outside 0 to 10000 are brought to the nearer end first.
  struct Case {
    int32_t remote;
    int32_t after;
  } cases[] = {{31, 30}, {29, 30}, {32, 32}, {28, 28}, {-5, 0}, {20000, 10000}};
  for (const Case& c : cases) {
    Queen& sender = MakeQueen(1, Queen::kAgressive, 1);
    Queen& local = MakeQueen(2, Queen::kAgressive, 30);
    sender.Position = Vector3(5, 6, 7);
    NetBuffer packet;
    // The count is passed separately from the sender, whose own flock has one boid, so the packet
    // can hold values no flock would have.
    WriteUnitPacket(packet, sender, c.remote);
    local.SetNetUpdate(packet);
    EXPECT_EQ(local.mFlock.GetNumBoids(), c.after) << c.remote;
    // The place is taken over even where the count is within the tolerance and ignored.
    EXPECT_EQ(local.Position, Vector3(5, 6, 7));
    EXPECT_EQ(Game().GetPlayer(2).boids, FlockTotal(2));
  }
}

TEST_F(QueenUnitTest, AShortPacketOrOneWithANonNumberIsIgnoredWhole) {
  Queen& local = MakeQueen(2, Queen::kAgressive, 30);
  local.Position = Vector3(1, 1, 1);
  Queen& sender = MakeQueen(1, Queen::kAgressive, 1);
  sender.Position = Vector3(9, 9, 9);
  NetBuffer full;
  WriteUnitPacket(full, sender, 80);
  NetBuffer shortPacket;
  // One byte less than the full 44. Both bad packets carry the place (9, 9, 9) and 80 boids, so
  // applying any part of them before the checks are done would show below.
  shortPacket.AppendBytes(full.Data(), 43);
  local.SetNetUpdate(shortPacket);
  // The bad value sits in the velocity, after a good position. The receiver therefore has to check
  // all the numbers before it stores the first.
  sender.Velocity.y = NAN;
  NetBuffer notANumber;
  WriteUnitPacket(notANumber, sender, 80);
  local.SetNetUpdate(notANumber);
  EXPECT_EQ(local.Position, Vector3(1, 1, 1));
  EXPECT_EQ(local.mFlock.GetNumBoids(), 30);
}

TEST_F(QueenUnitTest, TheNamedDamageFunctionsCarryIds) {
  Queen& attacker = MakeQueen(1, Queen::kAgressive, 20);
  Queen& target = MakeQueen(2, Queen::kDefensive, 20);
  // The two functions take their values in opposite order: TakeDamage the attacker's id and then
  // the amount, DoDamage the amount and then the target's id.
  Param hit(attacker.GetID(), 0.75f);
  target.CallFunction("TakeDamage", hit);
  EXPECT_FLOAT_EQ(target.mUnit.mDamageTaken.at(attacker.GetID()), 0.75f);
  Param deal(0.5f, target.GetID());
  attacker.CallFunction("DoDamage", deal);
  // 0.5 x 4 for Aggressive against Defensive. It replaces the 0.75 from the same attacker instead
  // of adding to it, which would give 2.75.
  EXPECT_FLOAT_EQ(target.mUnit.mDamageTaken.at(attacker.GetID()), 2.0f);
  // A target id that is no unit: nothing.
  Param nowhere(0.5f, uint32_t{999999});
  attacker.CallFunction("DoDamage", nowhere);
  Param bad(attacker.GetID(), NAN);
  target.CallFunction("TakeDamage", bad);
  EXPECT_FLOAT_EQ(target.mUnit.mDamageTaken.at(attacker.GetID()), 2.0f);
  // Counts by name.
  Param more(int32_t{5});
  target.CallFunction("AddBoids", more);
  EXPECT_EQ(target.mFlock.GetNumBoids(), 25);
  target.CallFunction("KillAllBoids");
  EXPECT_EQ(target.mFlock.GetNumBoids(), 0);
  EXPECT_EQ(Game().GetPlayer(2).boids, 0);
}

TEST_F(QueenUnitTest, OrdersOnIdsWithoutTheNeededPartChangeNothing) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 20);
  TestResource& rock = MakeResource(Vector3(110, 0, 100), 0);
  Queen& other = MakeQueen(2, Queen::kAgressive, 20);
  Step();
  // A resource has no unit, a queen no gatherable; 999999 is nothing.
  for (uint32_t id : {rock.GetID(), 999999u}) {
    queen.AttackOrder(id);
    queen.Suicide(id);
    queen.Transfer(id);
  }
  queen.Gather(other.GetID());
  queen.Gather(999999u);
  EXPECT_EQ(queen.mUnit.mPendingAction, nullptr);
  // These names are accepted but queue no order.
  for (const char* idle : {"Ability", "UpgradeAbility", "UpgradeModifier"}) queen.CallFunction(idle);
  EXPECT_EQ(queen.mUnit.mPendingAction, nullptr);
  // The ones that fit are queued.
  queen.Gather(rock.GetID());
  EXPECT_EQ(queen.mUnit.mPendingAction->GetType(), UnitAction::kGather);
  // There is one place for a waiting order, so the attack replaces the gather that has not started
  // yet.
  queen.AttackOrder(other.GetID());
  EXPECT_EQ(queen.mUnit.mPendingAction->GetType(), UnitAction::kAttack);
}

TEST_F(QueenUnitTest, StopReleasesTheCarriedResources) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 30);
  TestResource& rock = MakeResource(queen.Position, 0);
  queen.mFlock.AddAttachValue(&rock, 25, 1);
  queen.mFlock.MoveBoids(25, 1, 0);
  rock.mGather.RequestAttach(queen.GetID());
  // Stop acts at once, without an update in between: the 25 carrying boids return to the 5 in
  // group 0, and the resource is told to drop.
  queen.Stop();
  EXPECT_EQ(queen.mFlock.GetGroupCount(0), 30);
  EXPECT_EQ(queen.mUnit.GetAttachedCount(), 0);
  EXPECT_EQ(rock.mGather.state, GatherState::Free);
  EXPECT_EQ(rock.calls.back(), "Drop");
}

// ---- the unit component ----

TEST_F(QueenUnitTest, TheRegenerationClockIsSharedByEveryUnitBelowItsMaximum) {
  Queen& a = MakeQueen(1, Queen::kAgressive, 10);
  Queen& b = MakeQueen(1, Queen::kAgressive, 10);
  Queen& full = MakeQueen(2, Queen::kAgressive, 10);
  full.mUnit.mMaxBoids = 10;
  // Two units below the maximum: a boid about every 1.5 seconds between
  // them (the clock adds up twentieths, so a little over).
  Run(3.1f);
  // Both units add their time to the same clock, about 6.2 seconds in 3.1, which is enough for two
  // boids at 3 seconds each. Only the sum is checked, since which unit gets a boid depends on the
  // update order.
  EXPECT_EQ(a.mFlock.GetNumBoids() + b.mFlock.GetNumBoids(), 22);
  EXPECT_EQ(full.mFlock.GetNumBoids(), 10);
  // The full one leaves the clock alone.
  const float clock = UnitComp::RegenClock();
  // Updates the component alone, so no other unit can move the shared clock between the two
  // readings.
  full.mUnit.Update();
  EXPECT_EQ(UnitComp::RegenClock(), clock);
  EXPECT_EQ(Game().GetPlayer(1).boids, FlockTotal(1));
}

TEST_F(QueenUnitTest, TheLastAmountOfAnAttackerInAFrameCounts) {
  Queen& victim = MakeQueen(2, Queen::kAgressive, 10);
  Queen& first = MakeQueen(1, Queen::kAgressive, 10);
  Queen& second = MakeQueen(1, Queen::kAgressive, 10);
  victim.mUnit.AddDamage(0.5f, first.GetID());
  // Replaces the 0.5, as the map keeps one amount per attacker. The damage is then 0.3 + 0.4 =
  // 0.7, leaving 0.3 of the boid's health; a sum of 1.2 would have killed one.
  victim.mUnit.AddDamage(0.3f, first.GetID());
  victim.mUnit.AddDamage(0.4f, second.GetID());
  ASSERT_EQ(victim.mUnit.mDamageTaken.size(), 2u);
  victim.mUnit.Update();
  // The map is emptied once processed, or the same hits would count again in the next update.
  EXPECT_TRUE(victim.mUnit.mDamageTaken.empty());
  EXPECT_FLOAT_EQ(Queen::Shared().healthRemainder, 0.3f);
  // Reflected damage is filed under 0, without credit. That keeps it from being reflected back
  // again.
  EXPECT_FLOAT_EQ(first.mUnit.mDamageTaken.at(0), 0.075f);
  EXPECT_FLOAT_EQ(second.mUnit.mDamageTaken.at(0), 0.1f);
}

TEST_F(QueenUnitTest, ADyingUnitAsksForRemovalEveryUpdateOnceItsTimeIsUp) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10);
  queen.mUnit.Die(3.0f);
  // Enough to kill five boids if it were processed. The flock staying at 10 also shows that a
  // dying unit does not regenerate, as five seconds would have brought a boid.
  queen.mUnit.AddDamage(5.0f, 0);
  for (int update = 1; update <= 5; ++update) {
    Step(1.0f);
    // With three seconds to live, updates 1 and 2 ask nothing and updates 3, 4 and 5 ask once
    // each. Whoever handles the request must cope with the same id coming again.
    EXPECT_EQ(recorder->removed.size(), update < 3 ? 0u : size_t(update - 2)) << update;
  }
  EXPECT_EQ(recorder->removed.back(), queen.GetID());
  // The damage of a dying unit is never processed.
  EXPECT_EQ(queen.mFlock.GetNumBoids(), 10);
}

TEST_F(QueenUnitTest, NaniteModeTellsTheMenu) {
  Queen& queen = MakeQueen(1, Queen::kAgressive, 10);
  // Progress left from earlier building, to show that entering the mode starts again from 0.
  queen.mUnit.mBuildProgress = 2.0f;
  queen.mUnit.SetNaniteMode(true);
  EXPECT_TRUE(queen.mUnit.mNaniteMode);
  EXPECT_EQ(queen.mUnit.mBuildProgress, 0.0f);
  EXPECT_EQ(queen.mUnit.mBuildTime, 3.0f);
}

// ---- the gatherable ----

TEST_F(QueenUnitTest, EachGatherableOperationSetsItsStateAndTellsTheResource) {
  TestResource& rock = MakeResource(Vector3(), 2);
  EXPECT_TRUE(rock.mGather.IsFree());
  rock.mGather.RequestAttach(7);
  EXPECT_EQ(rock.calls.back(), "Attach 7");
  EXPECT_EQ(rock.mGather.state, GatherState::Attached);
  EXPECT_FALSE(rock.mGather.IsFree());
  // The gatherable does not compare ids: 8 may carry what 7 attached. Keeping to one holder is up
  // to the caller.
  rock.mGather.Carry(8);
  EXPECT_EQ(rock.calls.back(), "Follow 8");
  EXPECT_EQ(rock.mGather.state, GatherState::Carried);
  rock.mGather.Consume(Vector3(1, 2, 3), 4);
  EXPECT_EQ(rock.calls.back(), "Consume 4");
  EXPECT_EQ(rock.mGather.state, GatherState::Consumed);
  EXPECT_FALSE(rock.mGather.IsFree());
  // Drop frees the resource even from the consumed state.
  rock.mGather.Drop();
  EXPECT_EQ(rock.calls.back(), "Drop");
  EXPECT_TRUE(rock.mGather.IsFree());
  // A requested resource is not free either.
  Gatherable alone;
  // With no resource behind it to answer, the request stays open. The rock above went on to
  // Attached within the same call.
  alone.RequestAttach(3);
  EXPECT_EQ(alone.state, GatherState::Requested);
  EXPECT_FALSE(alone.IsFree());
}

// Reading is positional: a value left out is an empty element in its place.
TEST_F(QueenUnitTest, AGatherableReadWithoutWorthKeepsItsDefault) {
  // Two components of the same name in a row, the second with an empty Worth. Each Read takes the
  // next one, so the order of the two calls below matters.
  const std::string document =
      "<?xml version=\"1.0\"?><Stream><comp name=\"Fixture\" CompID=\"303\" Version=\"0\"><int "
      "name=\"Worth\">60</int>"
      "<int name=\"Points\">40</int></comp><comp name=\"Fixture\" CompID=\"303\" Version=\"0\">"
      "<int name=\"Worth\"></int><int name=\"Points\">40</int></comp></Stream>";
  XMLReader reader;
  reader.OpenBuffer(document, "gather");
  Gatherable full;
  Gatherable partial;
  reader.Read("Fixture", full);
  reader.Read("Fixture", partial);
  reader.Close();
  EXPECT_EQ(full.Worth, 60);
  EXPECT_EQ(full.Points, 40);
  // The empty element leaves the default of 25 in place and still uses up its position, so Points
  // gets its own 40.
  EXPECT_EQ(partial.Worth, 25);
  EXPECT_EQ(partial.Points, 40);
  BinaryStream stream;
  full.WriteBinary(stream);
  // Pins the length of the binary form, so a field added to it or dropped from it shows here.
  EXPECT_EQ(stream.Data().size(), 16u);
}

}  // namespace
}  // namespace unittest
