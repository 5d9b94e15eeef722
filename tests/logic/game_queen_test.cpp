// A queen fight in a match on the shipped level with every real module and
// the fixed clock: two queens made by "Create" on "Game", an "Attack" on
// the attacker's selection channel, and the fight to the death, with each
// player's boid record checked against its flocks in every frame.

#include "ai/FlockController.h"
#include "logic/LogicTestSupport.h"
#include "logic/units/Queen.h"
#include "logic/units/SelectComp.h"

namespace logictest {
namespace {

// Lists the spawn records sent to "Game".
class CreateRecorder : public CogOf<CreateRecorder, PlainCog> {
 public:
  static void Register(CogClass& type) { type.AddFunction("Create", &CreateRecorder::Create); }
  void Init(uint32_t) override { CoreEngine::Instance()->Subscribe("Game", this); }
  void Create(SpawnInfo record) { records.push_back(record); }
  std::vector<SpawnInfo> records;
};

CogTypeRegistrar<CreateRecorder> sCreateRecorder("CreateRecorder");

class QueenMatchTest : public LogicHostTest {
 protected:
  Queen& MakeQueen(int32_t player, int32_t type, int32_t boids, const Vector3& at) {
    Param block(SpawnInfo(SpawnInfo::kQueen, at, player, boids, type));
    host->core->CallFunction("Game", "Create", block);
    return *static_cast<Queen*>(Cogs().AccessCog(std::prev(Game().GetUnits().end())->first));
  }
  // Every player's record against the boids of its units' flocks.
  void ExpectBoidsMatchFlocks(int frame) {
    std::map<int32_t, int32_t> flocks;
    for (const auto& [id, select] : Game().GetUnits()) {
      auto* flock = static_cast<FlockController*>(select->GetOwner()->GetComponent(FlockController::kCompID));
      if (flock && select->player != 0) flocks[select->player] += flock->GetNumBoids();
    }
    for (const auto& [number, player] : Game().GetPlayers()) {
      if (number == 0) continue;
      EXPECT_EQ(player.boids, flocks[number]) << "player " << number << " frame " << frame;
    }
  }
};

TEST_F(QueenMatchTest, AnAttackedQueenDiesLeavesItsResourceAndCreditsTheAttacker) {
  StartMatch(2);
  const Vector3 field = Game().GetLevel()->mStartNodes[0] + Vector3(60, 0, 60);
  Queen& attacker = MakeQueen(1, Queen::kAgressive, 200, field);
  Queen& target = MakeQueen(2, Queen::kDefensive, 12, field + Vector3(30, 0, 0));
  target.mUnit.mValue = 64;
  const uint32_t attackerId = attacker.GetID();
  const uint32_t targetId = target.GetID();
  auto* recorder = static_cast<CreateRecorder*>(Cogs().CreateAndSetup("CreateRecorder"));

  // The first update takes over the idle each new queen starts with (an
  // order before it would give way to that idle).
  Frame();
  host->core->Subscribe("Select1", &attacker);
  Param order(targetId);
  host->core->CallFunction("Select1", "Attack", order);
  bool died = false;
  for (int frame = 0; frame < 600 && !died; ++frame) {
    Frame();
    ExpectBoidsMatchFlocks(frame);
    died = target.mUnit.mDying;
  }
  ASSERT_TRUE(died);
  EXPECT_EQ(target.mFlock.GetNumBoids(), 0);
  ASSERT_FALSE(recorder->records.empty());
  const SpawnInfo& left = recorder->records.back();
  EXPECT_EQ(left.kind, SpawnInfo::kResource);
  EXPECT_EQ(left.variant, Queen::kDefensive);
  EXPECT_EQ(left.value, 64);
  EXPECT_EQ(left.player, 0);
  EXPECT_NE(attacker.GetInfoText().find("\nKills: 1\n"), std::string::npos) << attacker.GetInfoText();

  // Five seconds later the dead queen is gone, and the match goes on.
  for (int frame = 0; frame < 110; ++frame) {
    Frame();
    ExpectBoidsMatchFlocks(frame);
  }
  EXPECT_EQ(Cogs().AccessCog(targetId), nullptr);
  ASSERT_NE(Cogs().AccessCog(attackerId), nullptr);
  EXPECT_EQ(attacker.mUnit.mAction->GetType(), UnitAction::kIdle);
  EXPECT_EQ(attacker.mFlock.GetGroupCount(Queen::kAttackers), 0);
}

}  // namespace
}  // namespace logictest
