// The resource in a match: its colours, attaching and dropping (what it
// had before comes back, also after a re-attach), the throw and the contact
// that removes it, "Consume" by name, "RequestAttach" on a client, its
// highlight and its packet.

#include <cmath>
#include <cstring>

#include "graphics/GraphicsZaxel.h"
#include "logic/UnitHostTest.h"
#include "logic/units/Base.h"
#include "logic/units/Queen.h"
#include "logic/units/ResSpawner.h"
#include "logic/units/Resource.h"
#include "logic/units/UnitParts.h"
#include "physics/HeightMap.h"

namespace logictest {
namespace {

class ResourceTest : public UnitHostTest {
 protected:
  Resource* MakeResource(int32_t colour, int32_t value = 15, Vector3 place = Vector3(300, 0, 300)) {
    return Make<Resource>(SpawnInfo::kResource, place, 0, 0, colour, value);
  }
  Queen* MakeQueen(Vector3 place = Vector3(320, 0, 300)) {
    return Make<Queen>(SpawnInfo::kQueen, place, 1, 50, 0);
  }
  bool Pending(const Cog* cog) const { return Game().GetPendingRemoval().count(cog->GetID()) != 0; }
  GameController& Game() const { return *LogicZaxel::Instance()->mGame; }
};

TEST_F(ResourceTest, EachColourHasItsModelAndNames) {
  struct Case {
    int32_t colour;
    const char* objectName;
    const char* displayName;
    const char* model;
  };
  const Case cases[] = {
      {0, "AGR Resource", "Agressive Resource", "Models/ArgRes.zmf"},
      {1, "DEF Resource", "Defensive Resource", "Models/DefRes.zmf"},
      {2, "INT Resource", "Intelligent Resource", "Models/IntRes.zmf"},
      {3, "Nanite Resource", "Nanite Resource", "Models/OtRes.zmf"},
      {5, "Unknown Resource", "Unknown Resource", "Models/OtRes.zmf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    Resource* resource = MakeResource(c.colour);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->mSelect.kind, SelectComp::kResource);
    EXPECT_EQ(resource->mSelect.ObjectName, c.objectName);
    EXPECT_EQ(resource->GetName(), c.displayName);
    EXPECT_EQ(resource->mModel.ModelFileName, c.model);
    EXPECT_NE(resource->mModel.GetAsset(), nullptr);
    EXPECT_EQ(resource->mGather.colour, c.colour);
    EXPECT_EQ(resource->mGather.Worth, 15);
    EXPECT_GT(resource->mBounds.BoundingRadius, 0.0f);
  }
}

TEST_F(ResourceTest, ADropGivesBackWhatTheResourceHadBeforeItWasAttached) {
  Queen* queen = MakeQueen();
  Resource* resource = MakeResource(0);
  resource->mAccelerate.Accel = Vector3(1, 2, 3);
  resource->mAccelerate.UseGravity = true;
  resource->Velocity = Vector3(4, 0, 4);
  resource->Attach(queen->GetID());
  EXPECT_EQ(resource->mGather.state, GatherState::Attached);
  EXPECT_EQ(resource->mAttachable.GetHolder(), queen->GetID());
  EXPECT_FLOAT_EQ(resource->mFollower.speed, 40.0f);
  EXPECT_FLOAT_EQ(resource->mFollower.targetDist, 20.0f);
  EXPECT_EQ(resource->mAccelerate.Accel, Vector3());
  EXPECT_FALSE(resource->mAccelerate.UseGravity);
  EXPECT_EQ(resource->Velocity, Vector3());
  resource->mGather.Carry(queen->GetID());
  EXPECT_FLOAT_EQ(resource->mFollower.targetDist, 0.0f);
  EXPECT_FLOAT_EQ(resource->mFollower.speed, 40.0f);
  // A consume that ends before its throw attaches it again: the motion it
  // had on the ground is kept.
  resource->mGather.Consume(Vector3(300, 0, 300), 1);
  resource->mGather.RequestAttach(queen->GetID());
  CallOn(resource, "Drop");
  EXPECT_EQ(resource->mGather.state, GatherState::Free);
  EXPECT_EQ(resource->mAccelerate.Accel, Vector3(1, 2, 3));
  EXPECT_TRUE(resource->mAccelerate.UseGravity);
  EXPECT_EQ(resource->Velocity, Vector3());
  // A drop with nothing saved keeps what the resource has.
  resource->mAccelerate.Accel = Vector3(5, 6, 7);
  resource->mAccelerate.UseGravity = false;
  CallOn(resource, "Drop");
  EXPECT_EQ(resource->mAccelerate.Accel, Vector3(5, 6, 7));
  EXPECT_FALSE(resource->mAccelerate.UseGravity);
}

TEST_F(ResourceTest, AThrownResourceGoesAtItsFirstContactAndOnlyABaseBursts) {
  Base* base = Make<Base>(SpawnInfo::kBase, Vector3(360, 0, 300), 1, 0, -1);
  Resource* onGround = MakeResource(1);
  Resource* onBase = MakeResource(2, 15, Vector3(340, 0, 300));
  const Vector3 none;
  // Free: contacts change nothing.
  CallOn(onGround, "Collide", none, none, none);
  CallOn(onBase, "CollideObj", base->GetID(), none, none, none);
  EXPECT_FALSE(Pending(onGround));
  EXPECT_FALSE(Pending(onBase));
  ParticleEmitter* flashes = base->mParticles.GetEmitter(Base::kBurstEmitter);
  const uint32_t before = flashes->GetLiveCount();
  onGround->mGather.Consume(base->Position, 1);
  onBase->mGather.Consume(base->Position, 1);
  EXPECT_EQ(onGround->mGather.state, GatherState::Consumed);
  CallOn(onGround, "Collide", none, none, none);
  EXPECT_TRUE(Pending(onGround));
  EXPECT_EQ(flashes->GetLiveCount(), before);
  CallOn(onBase, "CollideObj", base->GetID(), none, none, none);
  EXPECT_TRUE(Pending(onBase));
  const uint32_t burst = flashes->GetLiveCount();
  EXPECT_GT(burst, before);
  CallOn(onBase, "CollideObj", base->GetID(), none, none, none);  // once only
  EXPECT_EQ(flashes->GetLiveCount(), burst);
  const uint32_t ground = onGround->GetID();
  Frame();
  EXPECT_EQ(Cogs().AccessCog(ground), nullptr);
}

TEST_F(ResourceTest, ConsumeByNameThrowsAFreeResourceAndLeavesItFree) {
  Resource* resource = MakeResource(3);
  const Vector3 start = resource->Position;
  const Vector3 target(310, 2, 330);
  CallOn(resource, "Consume", target, uint32_t{1});
  EXPECT_EQ(resource->mGather.state, GatherState::Free);
  EXPECT_EQ(resource->Velocity, target - start + Vector3(0, 10, 0));
  EXPECT_TRUE(resource->mAccelerate.UseGravity);
  EXPECT_TRUE(resource->mModel.IsSelected());
  EXPECT_EQ(resource->mModel.GetHighlight(), Color(0, 1, 0, 1));
  RenderMethod* mem = GraphicsZaxel::Instance()->GetMethodLibrary().GetMethod("Mem");
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(resource->mModel.GetMethods().GetEntry(0).first, mem);
  const Vector3 none;
  CallOn(resource, "Collide", none, none, none);
  EXPECT_FALSE(Pending(resource));
  Frames(3);  // it is drawn with the method
}

TEST_F(ResourceTest, OnlyTheMachineThatOwnsTheGameAttachesOnRequest) {
  Queen* queen = MakeQueen();
  Resource* resource = MakeResource(0);
  Logic().mMultiplayer = true;
  Logic().mServer = false;
  CallOn(resource, "RequestAttach", queen->GetID());
  EXPECT_EQ(resource->mGather.state, GatherState::Free);
  EXPECT_EQ(resource->mAttachable.GetHolder(), 0u);
  Logic().mMultiplayer = false;
  CallOn(resource, "RequestAttach", queen->GetID());
  EXPECT_EQ(resource->mGather.state, GatherState::Attached);
  EXPECT_EQ(resource->mAttachable.GetHolder(), queen->GetID());
}

TEST_F(ResourceTest, AQueenGathersAResourceAndBringsItToHerBaseAtNormalAndFourTimesSpeed) {
  // At the faster speeds a frame's step of a boid is longer than the
  // distance at which it settles on its formation point.
  for (float speed : {1.0f, 4.0f}) {
    SCOPED_TRACE(speed);
    host->core->GetFrameTimer().SetTimeScale(speed);
    Queen* queen = MakeQueen();
    Resource* resource = MakeResource(0);
    Frame();  // the new queen's first idle takes over
    CallOn(queen, "Gather", resource->GetID());
    Seconds(10.0f);
    EXPECT_EQ(resource->mGather.state, GatherState::Attached);
    EXPECT_EQ(resource->mAttachable.GetHolder(), queen->GetID());
    EXPECT_EQ(UnitOf(queen).mAction->GetType(), UnitAction::kIdle);
    // Brought to her base: the player has gathered its colour.
    Base* base = Make<Base>(SpawnInfo::kBase, Vector3(380, 0, 300), 1, 0, -1);
    Frame();
    const PlayerInfo before = Game().GetPlayer(1);
    CallOn(queen, "Consume", base->GetID());
    Seconds(10.0f);
    EXPECT_EQ(Game().GetPlayer(1).resources[0], before.resources[0] + 1);
    EXPECT_EQ(Game().GetPlayer(1).account, before.account + 15);
    for (Cog* cog : {static_cast<Cog*>(queen), static_cast<Cog*>(base)}) Game().Remove(cog->GetID());
    Frame();
  }
}

TEST_F(ResourceTest, SelectionHighlightsWhite) {
  Resource* resource = MakeResource(0);
  CallOn(resource, "OnSelect", uint32_t{1});
  EXPECT_TRUE(resource->mModel.IsSelected());
  EXPECT_EQ(resource->mModel.GetHighlight(), Color(1, 1, 1, 0.6f));
  CallOn(resource, "OnDeselect", uint32_t{1});
  EXPECT_FALSE(resource->mModel.IsSelected());
}

TEST_F(ResourceTest, ThePacketIsTheMotionAlone) {
  Resource* resource = MakeResource(0);
  resource->Velocity = Vector3(0, -3, 0);
  NetBuffer sent = resource->GetNetUpdate();
  ASSERT_EQ(sent.Length(), 40u);
  float vy;
  std::memcpy(&vy, sent.Data() + 16, 4);
  EXPECT_EQ(vy, -3.0f);
  NetBuffer moved;
  for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f})
    moved.AppendBytes(&value, 4);
  resource->SetNetUpdate(moved);
  EXPECT_EQ(resource->Position, Vector3(1, 2, 3));
}

// On the crater's slope a spawner's pad has a steep rim: the tangent plane
// of a steep grid point, taken as a whole plane, reaches the height at which
// a carried resource hovers above the gentler ground beside it. The tests
// lay their own spawner there, whatever spawners the level has.
class CraterResourceTest : public UnitHostTest {
 protected:
  void SetUp() override {
    LogicHostTest::SetUp();
    StartMatch(2, "Data/Crater.xml");
  }
  GameController& Game() const { return *LogicZaxel::Instance()->mGame; }

  struct Carry {
    Queen* queen;
    Base* base;
    Resource* resource;
  };
  // A queen by her base on the crater's floor holds a resource by the pad's
  // rim, as a finished gather leaves it, and is told to consume it.
  Carry ConsumeFromTheRim() {
    Make<ResSpawner>(SpawnInfo::kResSpawner, Vector3(70, 0, 320), 0, 0, -1);
    Base* base = Make<Base>(SpawnInfo::kBase, Vector3(145, 32.5f, 320), 1, 0, -1);
    Queen* queen = Make<Queen>(SpawnInfo::kQueen, Vector3(145, 57, 320), 1, 50, 0);
    Resource* resource = Make<Resource>(SpawnInfo::kResource, Vector3(92, 70, 319), 0, 0, 3, 25);
    Frame();
    FlockController& flock = *UnitOf(queen).mFlockController;
    flock.AddAttachValue(resource, resource->mGather.Points, 1);
    flock.MoveBoids(resource->mGather.Points, 1, 0);
    resource->mGather.RequestAttach(queen->GetID());
    resource->Position = Vector3(92, HeightMap::GetHeight(92, 319) + 25.0f, 319);
    CallOn(queen, "Consume", base->GetID());
    return {queen, base, resource};
  }
};

// The rim's plane stands far above the rim itself; a carried resource,
// which nothing pulls down, passes above it.
TEST_F(CraterResourceTest, AResourceCarriedFromTheRimOfASpawnersPadIsNotHeldByTheRimsPlane) {
  const Carry carry = ConsumeFromTheRim();
  Seconds(1.0f);
  EXPECT_GT(carry.resource->Position.x, 100.0f)
      << "held at " << carry.resource->Position.x << "," << carry.resource->Position.y;
}

// Whatever holds a carried resource back (here the test itself, every
// frame), the consume delivers it from where it hangs once it has come no
// closer for a while, and ends.
TEST_F(CraterResourceTest, AResourceHeldOnTheWayStillReachesTheBaseAndTheConsumeEnds) {
  const Carry carry = ConsumeFromTheRim();
  Resource* resource = carry.resource;
  const uint32_t id = resource->GetID();
  const PlayerInfo before = Game().GetPlayer(1);
  const Vector3 held = resource->Position;
  for (int frame = 0; frame < 200 && Cogs().AccessCog(id); ++frame) {
    if (resource->mGather.state == GatherState::Carried) {
      resource->Position = held;
      resource->Velocity = Vector3();
    }
    Frame();
    // Held for two seconds, it is not delivered yet.
    if (frame == 40) {
      ASSERT_EQ(resource->mGather.state, GatherState::Carried);
    }
  }
  Seconds(1.0f);
  EXPECT_EQ(UnitOf(carry.queen).mAction->GetType(), UnitAction::kIdle);
  EXPECT_EQ(Game().GetPlayer(1).account, before.account + 25);
  // Its nanites came (with what regeneration adds), and the thrown
  // resource is gone.
  EXPECT_GE(UnitOf(carry.queen).mFlockController->GetNumBoids(), 75);
  EXPECT_EQ(Cogs().AccessCog(id), nullptr);
}

// Queens that keep dying at one place dig a pit there with their blasts. A
// queen in it, ordered out, flies out: the near-upright tangent planes of
// the pit's walls stand far above the rim and once held it there for good.
TEST_F(CraterResourceTest, AQueenOrderedOutOfABlastPitFliesOut) {
  const Vector3 deaths[] = {{89, 0, 84}, {100, 0, 92}, {101, 0, 103}, {103, 0, 104}, {96, 0, 97}};
  for (int k = 0; k < 6; ++k) {
    for (const Vector3& at : deaths) BlastAt(Vector3(at.x, HeightMap::GetHeight(at.x, at.z) + 25.0f, at.z));
  }
  ASSERT_LT(HeightMap::GetHeight(101, 103), 8.0f) << "the blasts no longer dig a pit";
  Queen* target = Make<Queen>(SpawnInfo::kQueen, Vector3(400, HeightMap::GetHeight(400, 420) + 25.0f, 420), 2, 50, 0);
  for (const bool attack : {true, false}) {
    SCOPED_TRACE(attack ? "attack" : "move");
    Queen* queen = Make<Queen>(SpawnInfo::kQueen, Vector3(101, HeightMap::GetHeight(101, 103) + 25.0f, 103), 1, 50, 0);
    Frame();
    if (attack) {
      CallOn(queen, "Attack", target->GetID());
    } else {
      CallOn(queen, "Move", Vector3(400, 0, 420));
    }
    // Unhindered it covers this in about two seconds.
    Seconds(8.0f);
    EXPECT_GT(queen->Position.x + queen->Position.z, 280.0f)
        << "held at " << queen->Position.x << "," << queen->Position.y << "," << queen->Position.z;
    CallOn(queen, "KillBoids", 50);
    Seconds(6.0f);
  }
}

}  // namespace
}  // namespace logictest
