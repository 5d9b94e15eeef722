// The map's marker cogs in a match: the resource spawner's cap and clock,
// the creep spawn's waves on a seeded generator and the creeps it is
// handed, the base point, and the network packets of the three.

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>

#include "logic/LogicTestSupport.h"
#include "logic/units/BasePoint.h"
#include "logic/units/CreepSpawn.h"
#include "logic/units/ResSpawner.h"
#include "logic/units/SelectComp.h"
#include "physics/HeightMap.h"

namespace logictest {
namespace {

// Keeps every "Create" record that reaches the channel "Game".
class CreateRecorder : public CogOf<CreateRecorder, PlainCog> {
 public:
  // Binds the method to the function name "Create", so that calls by that name on a channel the
  // cog subscribes to arrive in it.
  static void Register(CogClass& type) { type.AddFunction("Create", &CreateRecorder::Create); }
  // The record is copied into the list, so it outlives the parameter block of the call that
  // brought it.
  void Create(SpawnInfo record) { records.push_back(record); }
  std::vector<SpawnInfo> records;
};
// Built during static initialisation, before a test runs, so SetUp can ask for the type by its
// name.
CogTypeRegistrar<CreateRecorder> sRecorder("CreateRecorder");

class SpawnersTest : public LogicHostTest {
 protected:
  // The match starts before the recorder subscribes, so records sent while the level loads stay
  // out of the list. The game controller listens on the same channel: a recorded "Create" is also
  // carried out.
  void SetUp() override {
    LogicHostTest::SetUp();
    StartMatch(2);
    recorder = static_cast<CreateRecorder*>(Cogs().CreateAndSetup("CreateRecorder"));
    host->core->Subscribe("Game", recorder);
  }
  // Goes by the channel rather than by a direct call, so the recorder hears this record too. Tests
  // that count a wave afterwards call Taken() first to drop it.
  void Create(const SpawnInfo& record) {
    Param block(record);
    host->core->CallFunction("Game", "Create", block);
  }
  template <class T>
  T* Newest() {
    // Takes the last entry of the cog table, so call it right after the creation, before another
    // cog is made. If the last cog is of another type the cast gives null.
    return dynamic_cast<T*>(std::prev(Cogs().GetCogs().end())->second);
  }
  // One step of the spawn cog with the given frame time.
  template <class T>
  void Step(T& cog, float seconds) {
    // Sets the clock by hand and updates this one cog, so the seconds that pass for it are exact
    // and the rest of the match stands still.
    Logic().mFrameTime = seconds;
    cog.Update();
  }
  std::vector<SpawnInfo> Taken() {
    // The swap empties the recorder, so each call returns just the records that came since the
    // call before.
    std::vector<SpawnInfo> taken;
    taken.swap(recorder->records);
    return taken;
  }
  CreateRecorder* recorder = nullptr;
};

ResSpawner& FirstSpawner(GameController& game) {
  for (const auto& [id, select] : game.GetUnits()) {
    // The kind is what makes the static_cast valid: a select component of this kind belongs to a
    // ResSpawner.
    if (select->kind == SelectComp::kResourceSpawner) return *static_cast<ResSpawner*>(select->GetOwner());
  }
  // A reference cannot be null, so a level without a spawner ends the test here by an exception.
  throw std::runtime_error("no spawner");
}

TEST_F(SpawnersTest, ASpawnerThrowsAResourceEveryFifteenSecondsUpToTen) {
  ResSpawner& spawner = FirstSpawner(Game());
  EXPECT_EQ(spawner.mSelect.kind, SelectComp::kResourceSpawner);
  EXPECT_EQ(spawner.mSelect.ObjectName, "Resource Spawner");
  EXPECT_GT(spawner.mBounds.BoundingRadius, 0.0f);
  // The clock adds up over steps: 14.9 seconds give nothing, and the 0.1 below completes the
  // fifteen.
  Step(spawner, 14.9f);
  EXPECT_TRUE(Taken().empty());
  Step(spawner, 0.1f);
  std::vector<SpawnInfo> made = Taken();
  ASSERT_EQ(made.size(), 1u);
  const SpawnInfo& record = made[0];
  EXPECT_EQ(record.kind, SpawnInfo::kResource);
  EXPECT_EQ(record.player, 0);
  EXPECT_EQ(record.value, 25);
  EXPECT_EQ(record.link, static_cast<int32_t>(spawner.GetID()));
  EXPECT_GE(record.variant, 0);
  EXPECT_LE(record.variant, 3);
  EXPECT_FLOAT_EQ(record.velocity.y, 50.0f);
  // The sideways speed is random but bounded by 25; the small addition allows for float rounding.
  EXPECT_LE(std::hypot(record.velocity.x, record.velocity.z), 25.0f + 1e-3f);
  EXPECT_FLOAT_EQ(record.position.y, spawner.Position.y + 1.25f * spawner.mBounds.BoundingRadius);
  EXPECT_EQ(record.orientation, spawner.Orientation);
  // The game controller made it and told the spawner.
  EXPECT_EQ(spawner.GetResources().size(), 1u);
  EXPECT_EQ(spawner.GetTimer(), 0.0f);

  // Full: no spawn however long, and the clock stands still.
  for (uint32_t fake = 1; spawner.GetResources().size() < 10; ++fake) spawner.AddRes(fake);
  spawner.AddRes(1);  // a second time keeps one entry
  // An id that is not in the set is passed over, so the count stays at ten.
  spawner.RemoveRes(999999);
  EXPECT_EQ(spawner.GetResources().size(), 10u);
  Step(spawner, 1000.0f);
  EXPECT_TRUE(Taken().empty());
  EXPECT_EQ(spawner.GetTimer(), 0.0f);
  // A removal lets the next one come 15 seconds later.
  spawner.RemoveRes(1);
  // Had the clock saved up the 1000 seconds spent full, this step would already throw a resource.
  // It starts from zero instead.
  Step(spawner, 14.9f);
  EXPECT_TRUE(Taken().empty());
  Step(spawner, 0.1f);
  EXPECT_EQ(Taken().size(), 1u);
}

TEST_F(SpawnersTest, SpawnedColoursAreDrawnFromAllFour) {
  ResSpawner& spawner = FirstSpawner(Game());
  // A fixed seed makes the forty draws the same in each run.
  SeedRandom(7);
  std::set<int32_t> colours;
  for (int i = 0; i < 40; ++i) {
    // Taking one out before each step keeps the spawner below its cap of ten; otherwise it would
    // fall silent after ten throws and the colours would come from those alone.
    if (!spawner.GetResources().empty()) spawner.RemoveRes(*spawner.GetResources().rbegin());
    Step(spawner, 15.0f);
    for (const SpawnInfo& record : Taken()) colours.insert(record.variant);
  }
  EXPECT_EQ(colours, (std::set<int32_t>{0, 1, 2, 3}));
}

// The rules a wave's records follow, from the first to the last.
void CheckWave(const std::vector<SpawnInfo>& wave, int32_t creepValue, int32_t spawnId) {
  // The assertion returns from this helper alone, but that is enough to keep the first access
  // below off an empty vector.
  ASSERT_FALSE(wave.empty());
  // Replays the spending. With 100, the leader leaves 80 and two resources of 20 leave 40. A queen
  // of 30 boids worth 28 leaves 12, and a last queen of 20 boids ends the wave.
  int32_t budget = creepValue;
  size_t at = 0;
  const SpawnInfo& leader = wave[at++];
  EXPECT_EQ(leader.kind, SpawnInfo::kQueen);
  EXPECT_EQ(leader.value, 20);
  EXPECT_GE(leader.boids, 15);
  EXPECT_LE(leader.boids, 25);
  budget -= 20;
  int resources = 0;
  // Stops at the first record that is no resource. A resource after a later queen would then fail
  // the kind check in the next loop.
  for (; at < wave.size() && wave[at].kind == SpawnInfo::kResource; ++at, ++resources) {
    EXPECT_GT(budget, 0);
    // A fifth of the budget, capped at 25: 100 gives 20, while 150 gives 25 and not 30.
    EXPECT_EQ(wave[at].value, std::min(creepValue / 5, 25));
    EXPECT_EQ(wave[at].variant, -1);
    budget -= wave[at].value;
  }
  EXPECT_LE(resources, 4);
  for (; at < wave.size(); ++at) {
    const SpawnInfo& queen = wave[at];
    EXPECT_EQ(queen.kind, SpawnInfo::kQueen);
    EXPECT_GT(budget, 0);
    // The range of boids depends on what is left before this queen is paid for, so her value is
    // subtracted only after the branches.
    if (budget > 75) {
      EXPECT_GE(queen.boids, 25);
      EXPECT_LE(queen.boids, 75);
    } else if (budget > 25) {
      EXPECT_GE(queen.boids, 25);
      EXPECT_LE(queen.boids, budget);
    } else {
      EXPECT_EQ(queen.boids, 20);
      // A remainder of 25 or less buys one last queen. Zeroing it puts the budget below zero once
      // her value is taken off, so a further record fails the check at the top of the loop.
      budget = 0;
    }
    EXPECT_LE(std::abs(queen.value - queen.boids), 5);
    budget -= queen.value;
  }
  // Not an exact zero, since a queen's value may exceed her boids by up to 5: with 26 left, 26
  // boids worth 31 end at -5.
  EXPECT_LE(budget, 0);
  for (const SpawnInfo& record : wave) {
    EXPECT_EQ(record.player, 0);
    EXPECT_EQ(record.link, spawnId);
    if (record.kind == SpawnInfo::kQueen) {
      EXPECT_GE(record.variant, 0);
      EXPECT_LE(record.variant, 2);
    }
  }
}

TEST_F(SpawnersTest, WavesSpendTheBudgetAndTheirCreepsAreTracked) {
  struct Case {
    int32_t creepValue;
    unsigned seed;
  };
  const Case cases[] = {{100, 1}, {100, 2}, {100, 3}, {100, 11}, {20, 1}, {150, 5}, {150, 9}};
  // The number of resources is random and may be zero, so this flag proves that at least one wave
  // of budget 150 really showed the cap.
  bool sawCappedResource = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.creepValue << " seed " << c.seed);
    SpawnInfo record(SpawnInfo::kCreepSpawn, Vector3(300, 0, 300), 0, 0, -1);
    record.value = c.creepValue;
    Create(record);
    CreepSpawn* spawn = Newest<CreepSpawn>();
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->CreepValue, c.creepValue);
    // Drops the record of the spawn point itself, which the recorder has just heard.
    Taken();
    // Seeded after the spawn point is made, so random numbers drawn while making it cannot shift
    // the wave.
    SeedRandom(c.seed);
    // Two steps of 0.25 use up the delay exactly, as these values have no rounding error in
    // binary.
    spawn->SpawnDelay = 0.5f;
    Step(*spawn, 0.25f);
    EXPECT_TRUE(Taken().empty());
    Step(*spawn, 0.25f);
    std::vector<SpawnInfo> wave = Taken();
    CheckWave(wave, c.creepValue, spawn->SpawnID);
    // The leader costs 20 and so spends this whole budget alone.
    if (c.creepValue == 20) {
      EXPECT_EQ(wave.size(), 1u);
    }
    size_t queens = 0, resources = 0;
    for (const SpawnInfo& made : wave) {
      queens += made.kind == SpawnInfo::kQueen;
      resources += made.kind == SpawnInfo::kResource;
      if (made.kind == SpawnInfo::kResource && c.creepValue == 150)
        sawCappedResource = sawCappedResource || made.value == 25;
    }
    // The game controller made them and handed them to their spawn point.
    EXPECT_EQ(spawn->GetQueens().size(), queens);
    EXPECT_EQ(spawn->GetResources().size(), resources);
    EXPECT_FLOAT_EQ(spawn->SpawnDelay, CreepSpawn::kWaveDelay);
    // Worth at least half the budget: the delay does not run.
    Step(*spawn, 500.0f);
    EXPECT_TRUE(Taken().empty());
    EXPECT_FLOAT_EQ(spawn->SpawnDelay, CreepSpawn::kWaveDelay);
  }
  EXPECT_TRUE(sawCappedResource);
}

TEST_F(SpawnersTest, ABudgetOfOneNeverSendsAWave) {
  SpawnInfo record(SpawnInfo::kCreepSpawn, Vector3(300, 0, 300), 0, 0, -1);
  record.value = 1;
  Create(record);
  CreepSpawn* spawn = Newest<CreepSpawn>();
  Taken();
  // 500 seconds in all, well beyond the 120 between waves that the next test measures.
  for (int i = 0; i < 5; ++i) Step(*spawn, 100.0f);
  EXPECT_TRUE(Taken().empty());
}

TEST_F(SpawnersTest, GoneCreepsLeaveTheTablesAndTheNextWaveFollows) {
  SpawnInfo record(SpawnInfo::kCreepSpawn, Vector3(300, 0, 300), 0, 0, -1);
  // A budget of 20 gives a wave of one queen, so removing a single creep empties the tables.
  record.value = 20;
  Create(record);
  CreepSpawn* spawn = Newest<CreepSpawn>();
  spawn->SpawnDelay = 0.0f;
  Step(*spawn, 0.1f);
  ASSERT_EQ(spawn->GetQueens().size(), 1u);
  // Copies the id, because the set entry it comes from is expected to disappear.
  const uint32_t creep = *spawn->GetQueens().begin();
  Taken();
  Param block(creep);
  host->core->CallFunction("Game", "Remove", block);
  Frames(2);
  ASSERT_EQ(Cogs().AccessCog(creep), nullptr);
  // 119 seconds and then 1 more make up the 120 of the wave delay, which runs again now that the
  // creep is gone.
  Step(*spawn, 119.0f);
  EXPECT_TRUE(spawn->GetQueens().empty());
  EXPECT_TRUE(Taken().empty());
  Step(*spawn, 1.0f);
  EXPECT_EQ(Taken().size(), 1u);
}

TEST_F(SpawnersTest, OnlyNeutralRecordsLinkedToASpawnPointsIndexAreItsCreeps) {
  SpawnInfo record(SpawnInfo::kCreepSpawn, Vector3(300, 0, 300), 0, 0, -1);
  record.value = 100;
  Create(record);
  CreepSpawn* spawn = Newest<CreepSpawn>();
  // The links in the cases below are chosen against this index, so 0 has to mean this spawn point.
  ASSERT_EQ(spawn->SpawnID, 0);
  struct Case {
    int32_t kind, player, link;
    bool tracked;
  };
  // The first two rows meet the conditions together: a queen or resource, player 0, link 0. Each
  // later row breaks just one of them.
  const Case cases[] = {
      {SpawnInfo::kQueen, 0, 0, true},      {SpawnInfo::kResource, 0, 0, true},
      {SpawnInfo::kQueen, 0, -1, false},    {SpawnInfo::kQueen, 0, 1, false},
      {SpawnInfo::kQueen, 0, 77777, false}, {SpawnInfo::kQueen, 1, 0, false},
      {SpawnInfo::kBasePoint, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " player " << c.player << " link " << c.link);
    // Counted afresh for each case, since creeps tracked in earlier rows stay in the tables.
    const size_t before = spawn->GetQueens().size() + spawn->GetResources().size();
    SpawnInfo creep(c.kind, Vector3(310, 0, 310), c.player, 20, 0);
    creep.link = c.link;
    Create(creep);
    const size_t after = spawn->GetQueens().size() + spawn->GetResources().size();
    EXPECT_EQ(after, before + (c.tracked ? 1u : 0u));
  }
}

TEST_F(SpawnersTest, ABasePointStandsWhereItIsMadeOrAtItsDefault) {
  BasePoint fresh;
  EXPECT_EQ(fresh.Position, Vector3(128.0f, 20.0f, 128.0f));
  EXPECT_EQ(fresh.mSelectable.ObjectName, "Base Point");
  EXPECT_EQ(fresh.mSelectable.kind, SelectComp::kBasePoint);
  EXPECT_EQ(fresh.GetName(), "BaseMarker");
  Create(SpawnInfo(SpawnInfo::kBasePoint, Vector3(220, 0, 240), 0, 0, -1));
  BasePoint* point = Newest<BasePoint>();
  ASSERT_NE(point, nullptr);
  EXPECT_FLOAT_EQ(point->Position.x, 220.0f);
  // The record gave a height of 0; the point takes the height of the ground at its x and z
  // instead.
  EXPECT_FLOAT_EQ(point->Position.y, HeightMap::GetHeight(220.0f, 240.0f));
  EXPECT_NE(point->mModel.GetAsset(), nullptr);
}

float FloatAt(const NetBuffer& packet, size_t at) {
  float value;
  // Copying the bytes avoids reading a float through a pointer that may be misaligned. The caller
  // must keep the four bytes inside the packet.
  std::memcpy(&value, packet.Data() + at, 4);
  return value;
}

NetBuffer PacketOf(std::initializer_list<float> values) {
  NetBuffer packet;
  for (float value : values) packet.AppendBytes(&value, 4);
  return packet;
}

TEST_F(SpawnersTest, MarkersSendTheirMotionAndTakeOnlyWholeFinitePackets) {
  Create(SpawnInfo(SpawnInfo::kBasePoint, Vector3(220, 0, 240), 0, 0, -1));
  BasePoint* point = Newest<BasePoint>();
  SpawnInfo spawnRecord(SpawnInfo::kCreepSpawn, Vector3(300, 0, 300), 0, 0, -1);
  Create(spawnRecord);
  CreepSpawn* spawn = Newest<CreepSpawn>();
  for (PositionalCog* cog : std::initializer_list<PositionalCog*>{point, spawn}) {
    // A cast sideways from one base class to another, which needs the run-time check and gives
    // null if the cog has no such interface.
    auto* unit = dynamic_cast<NetUpdateInterface*>(cog);
    ASSERT_NE(unit, nullptr);
    cog->Velocity = Vector3(1, 2, 3);
    cog->Orientation = Quaternion(0.5f, 0.5f, 0.5f, 0.5f);
    NetBuffer sent = unit->GetNetUpdate();
    // Ten floats of 4 bytes: position at 0, velocity at 12, orientation at 24. Offset 16 is
    // therefore the y of the velocity, set to 2 above.
    ASSERT_EQ(sent.Length(), 40u);
    EXPECT_EQ(FloatAt(sent, 0), cog->Position.x);
    EXPECT_EQ(FloatAt(sent, 16), 2.0f);
    EXPECT_EQ(FloatAt(sent, 24), 0.5f);
    EXPECT_EQ(std::memcmp(unit->GetNetUpdate().Data(), sent.Data(), 40), 0);  // the same twice

    const float nan = std::numeric_limits<float>::quiet_NaN();
    NetBuffer shortPacket = PacketOf({1, 2, 3, 4, 5, 6, 1, 0, 0});
    // The bad value comes last on purpose: a unit that stored the position before checking the
    // rest would be seen to move to 1, 2, 3.
    NetBuffer notFinite = PacketOf({1, 2, 3, 4, 5, 6, 1, 0, 0, nan});
    NetBuffer whole = PacketOf({10, 11, 12, 0, 0, 0, 1, 0, 0, 0});
    const Vector3 before = cog->Position;
    unit->SetNetUpdate(shortPacket);
    unit->SetNetUpdate(notFinite);
    EXPECT_EQ(cog->Position, before);
    unit->SetNetUpdate(whole);
    EXPECT_EQ(cog->Position, Vector3(10, 11, 12));
    EXPECT_EQ(cog->Velocity, Vector3());
    EXPECT_EQ(cog->Orientation, Quaternion(1, 0, 0, 0));
  }
  ResSpawner& spawner = FirstSpawner(Game());
  // A resource spawner sends nothing, and below it ignores even a whole packet that the other two
  // markers would take.
  EXPECT_EQ(spawner.GetNetUpdate().Length(), 0u);
  const Vector3 place = spawner.Position;
  NetBuffer empty;
  spawner.SetNetUpdate(empty);
  NetBuffer whole = PacketOf({10, 11, 12, 0, 0, 0, 1, 0, 0, 0});
  spawner.SetNetUpdate(whole);
  EXPECT_EQ(spawner.Position, place);
}

}  // namespace
}  // namespace logictest
