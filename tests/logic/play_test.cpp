// A scripted match on the shipped level with the real modules and the
// fixed clock, played through the units' orders on "Select1": a queen
// gathers red resources and consumes them at its base until a new queen is
// built, fights a queen that leaves a resource of its colour, and turns
// itself into a base on a base point. Every frame, each player's boid count
// equals the boids of its flocks.

#include <functional>

#include "logic/UnitHostTest.h"
#include "logic/units/Base.h"
#include "logic/units/BasePoint.h"
#include "logic/units/Queen.h"
#include "logic/units/Resource.h"

namespace logictest {
namespace {

class PlayTest : public UnitHostTest {
 protected:
  // Frames until the condition holds (true) or the seconds run out (false),
  // checking the boid counts after each.
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / 0.05f); ++frame) {
      Frame();
      ExpectBoidsAddUp();
      if (done()) return true;
    }
    return done();
  }
  void ExpectBoidsAddUp() {
    for (int32_t player : {1, 2}) {
      int32_t sum = 0;
      for (const auto& [id, unit] : Game().GetPlayers().at(player).units) sum += unit->GetBoidCount();
      ASSERT_EQ(Game().GetPlayers().at(player).boids, sum) << "player " << player;
    }
  }
  template <class T>
  void Order(const std::string& function, const T& value) {
    Param block(value);
    host->core->CallFunction("Select1", function, block);
  }
  std::vector<Queen*> QueensOf(int32_t player) {
    std::vector<Queen*> queens;
    for (uint32_t id : UnitsOf(player)) {
      if (auto* queen = dynamic_cast<Queen*>(Cogs().AccessCog(id))) queens.push_back(queen);
    }
    return queens;
  }
  bool Gone(uint32_t id) { return Cogs().AccessCog(id) == nullptr; }
  // The queen gathers a red resource made beside it and brings it to the
  // base; the resource's id once it is delivered (thrown at the base), else
  // 0.
  uint32_t GatherAndDeliver(Queen& queen, Base& base, int32_t worth) {
    Resource* red = Make<Resource>(SpawnInfo::kResource, queen.Position + Vector3(20, 0, 0), 0, 0, 0, worth);
    Order("Gather", red->GetID());
    if (!RunUntil([&] { return red->mGather.state == GatherState::Attached; }, 30.0f)) return 0;
    EXPECT_EQ(red->mAttachable.GetHolder(), queen.GetID());
    // The gather ends itself with an idle, which would swallow an order of
    // the same frame.
    Frames(2);
    Order("Consume", base.GetID());
    if (!RunUntil([&] { return red->mGather.state == GatherState::Consumed; }, 30.0f)) return 0;
    return red->GetID();
  }
};

TEST_F(PlayTest, GatheringFightingAndBuildingInOneMatch) {
  PlayerInfo& player = Game().GetPlayer(1);
  Queen* queen = QueensOf(1).at(0);
  SelectComp* home = Game().FindNearestUnit(Vector3(), 1, SelectComp::kBase);
  ASSERT_NE(home, nullptr);
  auto* base = static_cast<Base*>(home->GetOwner());
  host->core->Subscribe("Select1", queen);

  // One red resource: the account grows by its worth, the red count by one,
  // and the thrown resource goes.
  const uint32_t first = GatherAndDeliver(*queen, *base, 15);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(player.account, 15);
  EXPECT_EQ(player.resources[0], 1);
  ASSERT_TRUE(RunUntil([&] { return Gone(first); }, 40.0f));
  ASSERT_NE(GatherAndDeliver(*queen, *base, 15), 0u);
  EXPECT_EQ(player.resources[0], 2);
  // The third: an aggressive queen about six seconds later.
  ASSERT_NE(GatherAndDeliver(*queen, *base, 15), 0u);
  EXPECT_EQ(player.account, 45);
  EXPECT_EQ(player.resources[0], 0);
  int frames = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        ++frames;
        return QueensOf(1).size() == 2;
      },
      10.0f));
  EXPECT_NEAR(frames * 0.05f, 6.0f, 1.0f);
  EXPECT_EQ(QueensOf(1).back()->GetQueenType(), Queen::kAgressive);

  // A defensive enemy queen killed in combat leaves a defensive resource.
  Queen* enemy = Make<Queen>(SpawnInfo::kQueen, queen->Position + Vector3(30, 0, 0), 2, 4, Queen::kDefensive);
  const uint32_t enemyId = enemy->GetID();
  Order("Attack", enemyId);
  ASSERT_TRUE(RunUntil([&] { return enemy->mUnit.mDying; }, 40.0f));
  bool left = false;
  for (const auto& [id, select] : Game().GetUnits()) {
    auto* resource = dynamic_cast<Resource*>(select->GetOwner());
    left = left || (resource && resource->mGather.colour == Queen::kDefensive &&
                    (resource->Position - enemy->Position).Length() < 30.0f);
  }
  EXPECT_TRUE(left);
  ASSERT_TRUE(RunUntil([&] { return Gone(enemyId); }, 6.0f));

  // With 100 in the account the queen becomes a base on a base point.
  host->core->CallFunction("Select1", "Stop");
  Frame();
  player.account = 100;
  BasePoint* point = Make<BasePoint>(SpawnInfo::kBasePoint, queen->Position + Vector3(0, 0, 40), 0, 0, -1);
  const uint32_t pointId = point->GetID();
  const uint32_t queenId = queen->GetID();
  const size_t bases = CountUnits(SelectComp::kBase);
  Order("BuildBase", pointId);
  Vector3 last;
  int32_t boids = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (Gone(queenId)) return true;
        last = queen->Position;
        boids = queen->mFlock.GetNumBoids();
        return false;
      },
      40.0f));
  EXPECT_EQ(player.account, 0);
  EXPECT_TRUE(Gone(pointId));
  ASSERT_EQ(CountUnits(SelectComp::kBase), bases + 1);
  Base* built = dynamic_cast<Base*>(Game().GetUnits().rbegin()->second->GetOwner());
  ASSERT_NE(built, nullptr);
  EXPECT_NEAR(built->Position.x, last.x, 0.5f);
  EXPECT_NEAR(built->Position.z, last.z, 0.5f);
  EXPECT_NEAR(built->mFlock.GetNumBoids(), boids, 1);
  EXPECT_EQ(built->mSelect.player, 1);
  Frames(10);
  ExpectBoidsAddUp();
}

}  // namespace
}  // namespace logictest
