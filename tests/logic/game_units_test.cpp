// The units of a match: how "Create" and "NetCreate" place and make them,
// an id a unit already holds, the ids of a client, the bots of the bot
// slots and the queries the other controllers make.

#include "logic/GameUnitsFixture.h"

namespace logictest {
namespace {

TEST_F(GameUnitsTest, TheLevelLoadsEveryPlayersUnits) {
  EXPECT_TRUE(ConsoleHas("Level Loaded"));
  EXPECT_EQ(CountUnits(SelectComp::kBase), 2u);
  EXPECT_EQ(CountUnits(SelectComp::kQueen), 2u);
  EXPECT_EQ(CountUnits(SelectComp::kResource), 10u);
  EXPECT_EQ(CountUnits(SelectComp::kResourceSpawner), Game().GetLevel()->mResSpawnNodes.size());
  const PlayerInfo& first = Game().GetPlayers().at(1);
  EXPECT_EQ(first.name, "Main Player");
  EXPECT_EQ(first.bases, 1);
  EXPECT_EQ(first.otherUnits, 1);
  EXPECT_EQ(first.boids, 50);  // the queen's; the base starts empty
  EXPECT_EQ(Game().GetPlayers().at(0).name, "Neutral");
  EXPECT_TRUE(Game().GetPlayers().at(2).bot);
}

TEST_F(GameUnitsTest, EachBotSlotGetsABotOfItsPlayer) {
  Call("ResetGame");
  Frame();
  StartMatch(3);
  std::vector<Bot*>& made = AIZaxel::Instance()->GetBots();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->mPlayer, 2);
  EXPECT_EQ(made[1]->mPlayer, 3);
  EXPECT_NE(Logic().mBots, nullptr);  // the bots give their orders through it
  Call("ResetGame");
  EXPECT_TRUE(AIZaxel::Instance()->GetBots().empty());
}

TEST_F(GameUnitsTest, EachKindStandsAtItsHeight) {
  struct Case {
    int32_t kind;
    float givenAboveGround;
    float expectedAboveGround;
  };
  const Case cases[] = {
      {SpawnInfo::kQueen, -100.0f, 25.0f},   {SpawnInfo::kQueen, 100.0f, 25.0f},
      {SpawnInfo::kBase, 40.0f, 0.0f},       {SpawnInfo::kResource, 40.0f, 40.0f},
      {SpawnInfo::kResource, -40.0f, 0.0f},  {SpawnInfo::kBasePoint, 90.0f, 0.0f},
      {SpawnInfo::kResSpawner, 90.0f, 0.0f}, {SpawnInfo::kCreepSpawn, -10.0f, 25.0f},
  };
  float x = 150.0f;
  for (const Case& c : cases) {
    x += 40.0f;
    const float ground = HeightMap::GetHeight(x, 300.0f);
    Param block(SpawnInfo(c.kind, Vector3(x, ground + c.givenAboveGround, 300.0f), 0, 0, -1));
    host->core->CallFunction("Game", "Create", block);
    // The creep spawn has no select component: the newest cog is the one made.
    PositionalCog* made = std::prev(Cogs().GetCogs().end())->second->GetPositional();
    EXPECT_NEAR(made->Position.y, ground + c.expectedAboveGround, 1e-3f)
        << "kind " << c.kind << " given " << c.givenAboveGround;
  }
}

TEST_F(GameUnitsTest, CreationDefaults) {
  // A queen record of 0 boids gets 50, value 0 gets 50; a "superqueen" keeps its 1000.
  PositionalCog* queen = Make(SpawnInfo(SpawnInfo::kQueen, Vector3(200, 0, 200), 1, 0, 1));
  auto* unit = static_cast<UnitComp*>(queen->GetComponent(UnitComp::kCompID));
  EXPECT_EQ(unit->GetBoidCount(), 50);
  EXPECT_EQ(unit->mValue, 50);
  EXPECT_EQ(Select(LastId())->ObjectName, "Defensive Queen");
  PositionalCog* super = Make(SpawnInfo(SpawnInfo::kQueen, Vector3(200, 0, 200), 1, 1000, 7));
  EXPECT_EQ(static_cast<UnitComp*>(super->GetComponent(UnitComp::kCompID))->GetBoidCount(), 1000);
  EXPECT_EQ(Game().GetPlayers().at(1).boids, 50 + 50 + 1000);
  // A resource of no colour gets one; a base's value 0 becomes 75.
  Make(SpawnInfo(SpawnInfo::kResource, Vector3(200, 0, 200), 0, 0, -1));
  EXPECT_NE(Select(LastId())->ObjectName, "Unknown Resource");
  PositionalCog* base = Make(SpawnInfo(SpawnInfo::kBase, Vector3(250, 0, 250), 2, 0, -1));
  EXPECT_EQ(static_cast<UnitComp*>(base->GetComponent(UnitComp::kCompID))->mValue, 75);
  // A cog without a unit component belongs to player 0.
  Make(SpawnInfo(SpawnInfo::kBasePoint, Vector3(260, 0, 260), 2, 0, -1));
  EXPECT_EQ(Select(LastId())->player, 0);
  // Kinds off the table are refused, never a crash.
  SpawnInfo odd(9, Vector3(260, 0, 260), 1, 0, -1);
  const size_t before = Game().GetUnits().size();
  Param block(odd);
  host->core->CallFunction("Game", "Create", block);
  EXPECT_EQ(Game().GetUnits().size(), before);
  EXPECT_TRUE(ConsoleHas("Refused NetCreate from player 0: kind 9"));
}

TEST_F(GameUnitsTest, SpawnKeywordsCreateAtTheCamera) {
  LogicZaxel::Instance()->mInput->Position = Vector3(320, 300, 320);
  Param keyword(std::string("superenemyqueen"));
  host->core->CallFunction("Game", "Spawn", keyword);
  SelectComp* made = Select(LastId());
  EXPECT_EQ(made->kind, SelectComp::kQueen);
  EXPECT_EQ(made->player, 2);
  PositionalCog* cog = Cogs().AccessCog(LastId())->GetPositional();
  EXPECT_FLOAT_EQ(cog->Position.x, 320.0f);
  EXPECT_EQ(static_cast<UnitComp*>(cog->GetComponent(UnitComp::kCompID))->GetBoidCount(), 1000);
}

TEST_F(GameUnitsTest, ANetCreateOverAUnitsIdReplacesItAndTheNewCogLivesOn) {
  // This machine a client now: the server announces a cog under an id a
  // unit of ours holds.
  Logic().mMultiplayer = true;
  Logic().mServer = false;
  const uint32_t id = UnitsOf(2).front();
  CallFromPeer(1, "NetCreate", SpawnInfo(SpawnInfo::kResource, Vector3(300, 80, 300), 0, 0, 2), id);
  EXPECT_TRUE(ConsoleHas("Created Cog Already Exists"));
  Frames(3);
  Cog* cog = Cogs().AccessCog(id);
  ASSERT_NE(cog, nullptr);
  EXPECT_STREQ(cog->GetTypeName(), "Resource");
  EXPECT_EQ(Game().GetUnits().at(id), cog->GetComponent(SelectComp::kCompID));
  EXPECT_TRUE(Game().GetPendingRemoval().empty());
  // An id another cog holds (the game controller's) is refused.
  const uint32_t held = Game().GetID();
  CallFromPeer(1, "NetCreate", SpawnInfo(SpawnInfo::kResource, Vector3(300, 80, 300), 0, 0, 2), held);
  EXPECT_TRUE(ConsoleHas("Refused NetCreate from player 1: id " + std::to_string(held) +
                         " is held by GameController"));
  EXPECT_EQ(Cogs().AccessCog(held), &Game());
  // Ids below the first cog id, floats that are no numbers, counts off the table.
  CallFromPeer(1, "NetCreate", SpawnInfo(SpawnInfo::kResource, Vector3(300, 80, 300), 0, 0, 2), uint32_t{5});
  EXPECT_TRUE(ConsoleHas("Refused NetCreate from player 1: id 5"));
  CallFromPeer(1, "NetCreate", SpawnInfo(SpawnInfo::kResource, Vector3(300, 80, 300), 0, 0, 2),
               CogControl::kFirstReservedID + 3);
  EXPECT_TRUE(
      ConsoleHas("Refused NetCreate from player 1: id " + std::to_string(CogControl::kFirstReservedID + 3)));
  SpawnInfo nan(SpawnInfo::kQueen, Vector3(std::nanf(""), 0, 0), 1, 10, 0);
  CallFromPeer(1, "NetCreate", nan, uint32_t{0x20000});
  EXPECT_TRUE(ConsoleHas("Refused NetCreate from player 1: a value that is not a number"));
  CallFromPeer(1, "NetCreate", SpawnInfo(SpawnInfo::kQueen, Vector3(300, 0, 300), 9, 10, 0),
               uint32_t{0x20001});
  EXPECT_TRUE(ConsoleHas("Refused NetCreate from player 1: player 9"));
  CallFromPeer(1, "NetCreate", SpawnInfo(SpawnInfo::kQueen, Vector3(300, 0, 300), 1, 10001, 0),
               uint32_t{0x20002});
  EXPECT_TRUE(ConsoleHas("Refused NetCreate from player 1: boids 10001"));
  EXPECT_EQ(Cogs().AccessCog(0x20000), nullptr);
  // An announced id keeps this machine's own ids above it.
  CallFromPeer(1, "NetCreate", SpawnInfo(SpawnInfo::kBasePoint, Vector3(300, 0, 300), 0, 0, -1),
               uint32_t{0x30000});
  Logic().mMultiplayer = false;
  Cog* mine = Cogs().CreateCog("BasePoint");
  EXPECT_GT(mine->GetID(), 0x30000u);
}

TEST_F(GameUnitsTest, AClientChoosesItsFirstQueenWhenTheServerAnnouncesHer) {
  // This machine a client now, player 3, with nothing selected.
  Logic().mMultiplayer = true;
  Logic().mServer = false;
  Game().GotConnectionInfo(3, 1);
  InputController& input = *Logic().mInput;
  input.Deselect();
  // Another player's queen is not ours to choose.
  CallFromPeer(1, "NetCreate", SpawnInfo(SpawnInfo::kQueen, Vector3(300, 0, 300), 4, 10, 0), uint32_t{0x20000});
  EXPECT_EQ(input.GetSelection(), nullptr);
  CallFromPeer(1, "NetCreate", SpawnInfo(SpawnInfo::kQueen, Vector3(600, 0, 700), 3, 10, 1), uint32_t{0x20001});
  ASSERT_EQ(input.GetSelection(), Select(0x20001));
  EXPECT_NEAR(input.Position.x, 600.0f, 1.0f);
  // A second queen leaves the choice alone.
  input.Deselect();
  CallFromPeer(1, "NetCreate", SpawnInfo(SpawnInfo::kQueen, Vector3(900, 0, 900), 3, 10, 2), uint32_t{0x20002});
  EXPECT_EQ(input.GetSelection(), nullptr);
}

TEST_F(GameUnitsTest, AClientsOwnCogsTakeIdsFromTheReservedRange) {
  Game().ResetGame();
  Frame();
  Cogs().UseReservedIDs(false);
  Logic().mMultiplayer = true;
  Game().GotConnectionInfo(3, 1);
  Cog* made = Cogs().CreateCog("BasePoint");
  EXPECT_GE(made->GetID(), CogControl::kFirstReservedID);
  Game().ResetGame();
  EXPECT_LT(Cogs().CreateCog("BasePoint")->GetID(), CogControl::kFirstReservedID);
}

TEST_F(GameUnitsTest, TheQueriesOfTheOtherControllers) {
  // The nearest unit of a player and kind; none of a kind nobody has.
  std::vector<uint32_t> queens;
  for (const auto& [id, select] : Game().GetUnits()) {
    if (select->kind == SelectComp::kQueen) queens.push_back(id);
  }
  ASSERT_EQ(queens.size(), 2u);
  const Vector3 second = Cogs().AccessCog(queens[1])->GetPositional()->Position;
  SelectComp* nearest =
      Game().FindNearestUnit(second + Vector3(1, 0, 1), Select(queens[1])->player, SelectComp::kQueen);
  EXPECT_EQ(nearest, Select(queens[1]));
  EXPECT_EQ(Game().FindNearestUnit(second, 1, SelectComp::kBasePoint), nullptr);
  // The local player's queens, counted from 0.
  EXPECT_EQ(Game().GetQueen(0), Select(queens[0]));
  EXPECT_EQ(Game().GetQueen(1), nullptr);
  // A record made on asking has its own number.
  EXPECT_EQ(Game().GetPlayer(6).number, 6);
  // Control of all players.
  Game().ControlAllPlayers();
  EXPECT_TRUE(Game().GetPlayer(1).IsFriendly(2));
  EXPECT_TRUE(Game().GetPlayer(1).IsFriendly(6));
}

TEST_F(GameUnitsTest, AnExplosionLeavesAPlosionAndACrater) {
  const Vector3 point(400.0f, 0.0f, 400.0f);
  const float before = HeightMap::GetHeight(point.x, point.z);
  Game().Explosion(25.0f, 50.0f, 100.0f, 2.0f, point);
  auto* plosion = dynamic_cast<Physics::Plosion*>(std::prev(Cogs().GetCogs().end())->second);
  ASSERT_NE(plosion, nullptr);
  EXPECT_FLOAT_EQ(plosion->GetSpeed(), 25.0f);
  EXPECT_FLOAT_EQ(plosion->GetEndRadius(), 100.0f);
  EXPECT_FLOAT_EQ(plosion->GetStrength(), 2.0f);
  EXPECT_LT(HeightMap::GetHeight(point.x, point.z), before);
}

TEST_F(GameUnitsTest, AStartPlaceOffTheLevelsListGivesAPlaceAnywhereInIt) {
  Call("ResetGame");
  Frame();
  Game().SinglePlayer();
  for (int32_t row = 2; row < 8; ++row) Game().SlotClick(row);
  Game().SetPlayerInfo({2, SlotInfo::kBot, 2, 0, 0}, "Nowhere");
  Game().StartGame();
  Frame();
  const Vector3& base = Cogs().AccessCog(UnitsOf(2).front())->GetPositional()->Position;
  const float size = Game().GetLevel()->mTerrain.MapXSize * 2.5f;
  EXPECT_GE(base.x, 0.0f);
  EXPECT_LE(base.x, size);
  EXPECT_GE(base.z, 0.0f);
  EXPECT_LE(base.z, size);
  for (const Vector3& start : Game().GetLevel()->mStartNodes)
    EXPECT_FALSE(base.x == start.x && base.z == start.z);
}

}  // namespace
}  // namespace logictest
