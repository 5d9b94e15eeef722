// Parts of the game logic that need no engine: the level list, the spawn
// record and its keywords, the colour table, the player record, the
// streams of the level and the intro flock, and the calls the network may
// make.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Network/NetFunctionList.h"
#include "logic/IntroFlock.h"
#include "logic/LevelData.h"
#include "logic/LogicConfig.h"
#include "logic/NetCalls.h"
#include "logic/PlayerInfo.h"
#include "logic/SpawnInfo.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/XMLLoader.h"

namespace {

// Tests parts of the logic as plain objects, with no engine running. Results are compared with
// tables and literals written out here, so a change to a default or to a keyword's record must be
// matched in these tests. The XML tests go through a file in the test temp folder: a writer is
// opened on it and closed, then the text or the object is read back. The process id in the name
// keeps test programs running at once apart, while two uses of one name in the same process
// overwrite each other's file.
std::string TempFile(const std::string& name) {
  return ::testing::TempDir() + "/logic_unit_" + std::to_string(getpid()) + "_" + name;
}

// The document a writer makes of the object's form.
std::string XMLOf(Cog& cog) {
  // Every call reuses this name; the returned string is a copy, so a later call may overwrite the
  // file.
  const std::string file = TempFile("cog.xml");
  XMLWriter writer;
  writer.Open(file);
  WriteCog(writer, cog);
  writer.Close();
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LogicConfig, StepMapWrapsAtBothEnds) {
  LogicConfig config;
  // An empty list gives an empty name instead of an index into nothing.
  EXPECT_EQ(config.StepMap(true), "");
  config.mapXMLFiles = {"A"};
  EXPECT_EQ(config.StepMap(true), "A");
  EXPECT_EQ(config.StepMap(false), "A");
  config.mapXMLFiles = {"A", "B", "C"};
  // From index 0 a step back lands on the last entry: 0 goes to 2, 1, 0 and 2 again, and the
  // forward steps go on from there, 2 to 0.
  config.mCurrentMap = 0;
  const char* expected[] = {"C", "B", "A", "C"};
  for (const char* file : expected) EXPECT_EQ(config.StepMap(false), file);
  EXPECT_EQ(config.StepMap(true), "A");
  EXPECT_EQ(config.StepMap(true), "B");
  EXPECT_EQ(config.StepMap(true), "C");
  EXPECT_EQ(config.StepMap(true), "A");
}

TEST(SpawnInfo, TheRecordsBytesAndDefaults) {
  SpawnInfo record;
  EXPECT_EQ(sizeof(record), 64u);
  EXPECT_EQ(record.orientation, Quaternion(1, 0, 0, 0));
  EXPECT_EQ(record.kind, SpawnInfo::kBasePoint);
  EXPECT_EQ(record.variant, -1);
  EXPECT_EQ(record.link, -1);
  // The arguments differ from one another, so two fields that changed places would show: 4 lands
  // at byte 48, 5 at 40 and 2 at 52.
  SpawnInfo made(SpawnInfo::kQueen, Vector3(1, 2, 3), 4, 5, 2, Vector3(7, 8, 9));
  unsigned char bytes[64];
  std::memcpy(bytes, &made, 64);
  auto i32 = [&](size_t at) {
    int32_t value;
    std::memcpy(&value, bytes + at, 4);
    return value;
  };
  auto f32 = [&](size_t at) {
    float value;
    std::memcpy(&value, bytes + at, 4);
    return value;
  };
  EXPECT_EQ(f32(4), 2.0f);
  EXPECT_EQ(f32(12), 1.0f);  // w first
  EXPECT_EQ(f32(36), 9.0f);
  EXPECT_EQ(i32(40), 5);
  EXPECT_EQ(i32(44), 0);
  EXPECT_EQ(i32(48), 4);
  EXPECT_EQ(i32(52), 2);
  EXPECT_EQ(i32(56), -1);
  EXPECT_EQ(i32(60), SpawnInfo::kQueen);
}

TEST(SpawnInfo, EachKeywordsRecord) {
  struct Case {
    const char* keyword;
    int32_t kind, boids, value, player;
    int32_t variantLow, variantHigh;
  };
  // Equal bounds pin the variant to one value, as for agrqueen, while 0 to 2 accepts whichever the
  // call gives. The match is case-sensitive: Queen gets the same base point record as the unknown
  // xyzzy.
  const Case cases[] = {
      {"base", 1, 0, 0, 3, -1, -1},
      {"superqueen", 0, 1000, 0, 3, 0, 2},
      {"superenemyqueen", 0, 1000, 0, 2, 0, 2},
      {"queen", 0, 50, 0, 3, 0, 2},
      {"agrqueen", 0, 50, 0, 3, 0, 0},
      {"defqueen", 0, 50, 0, 3, 1, 1},
      {"intqueen", 0, 50, 0, 3, 2, 2},
      {"basepoint", 3, 0, 0, 0, -1, -1},
      {"basept", 3, 0, 0, 0, -1, -1},
      {"resource", 2, 0, 15, 0, 0, 3},
      {"res", 2, 0, 15, 0, 0, 3},
      {"resspawner", 4, 0, 0, 0, -1, -1},
      {"resspawn", 4, 0, 0, 0, -1, -1},
      {"enemyqueen", 0, 50, 0, 2, 0, 2},
      {"creepspawn", 5, 0, 75, 0, -1, -1},
      {"creepqueen", 0, 50, 0, 0, 0, 2},
      {"enemybase", 1, 0, 0, 0, -1, -1},
      {"Queen", 3, 0, 0, 0, -1, -1},
      {"xyzzy", 3, 0, 0, 0, -1, -1},
  };
  for (const Case& c : cases) {
    // The 3 passed here comes back as the player for base and for queens such as queen and
    // agrqueen, while enemyqueen gives 2 and creepqueen 0.
    SpawnInfo record = SpawnRecordFor(c.keyword, Vector3(10, 20, 30), 3);
    EXPECT_EQ(record.kind, c.kind) << c.keyword;
    EXPECT_EQ(record.boids, c.boids) << c.keyword;
    EXPECT_EQ(record.value, c.value) << c.keyword;
    EXPECT_EQ(record.player, c.player) << c.keyword;
    EXPECT_GE(record.variant, c.variantLow) << c.keyword;
    EXPECT_LE(record.variant, c.variantHigh) << c.keyword;
    EXPECT_EQ(record.position, Vector3(10, 20, 30)) << c.keyword;
    EXPECT_EQ(record.link, -1) << c.keyword;
  }
}

TEST(PlayerColor, TheTableAndBeyond) {
  EXPECT_EQ(PlayerColor(0), Color(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(PlayerColor(1), Color(1.0f, 0.3f, 0.3f, 1.0f));
  EXPECT_EQ(PlayerColor(12), Color(0.1f, 0.5f, 1.0f, 1.0f));
  // 13 and -1 lie outside the table, and both give the same dark colour with alpha 0.75 instead of
  // reading past its ends.
  EXPECT_EQ(PlayerColor(13), Color(0.1f, 0.1f, 0.1f, 0.75f));
  EXPECT_EQ(PlayerColor(-1), Color(0.1f, 0.1f, 0.1f, 0.75f));
}

TEST(PlayerInfo, UnitsCountAndFriends) {
  PlayerInfo player;
  EXPECT_EQ(player.number, PlayerInfo::kUnsetNumber);
  ASSERT_EQ(player.upgrades.size(), 8u);
  EXPECT_EQ(player.upgrades.at(0).name, "Suicide");
  EXPECT_EQ(player.upgrades.at(7).name, "Formations");
  EXPECT_EQ(player.upgrades.at(3).cost, 25);
  // base keeps the default class, and AddUnit counts it under bases; the aggressive class goes to
  // otherUnits.
  UnitComp base, queen;
  queen.mUnitClass = UnitComp::kAggressiveClass;
  player.AddUnit(&base, 200);
  player.AddUnit(&queen, 201);
  EXPECT_EQ(player.bases, 1);
  EXPECT_EQ(player.otherUnits, 1);
  // An id that was not added gives false; removing 201 then takes otherUnits from 1 to 0.
  EXPECT_FALSE(player.RemoveUnit(300));
  EXPECT_TRUE(player.RemoveUnit(201));
  EXPECT_EQ(player.otherUnits, 0);
  EXPECT_EQ(player.units.size(), 2u);  // the entry goes with the cog
  player.number = 4;
  player.allies = {6};
  // A player is friendly to its own number and to those in allies; 5 is neither.
  EXPECT_TRUE(player.IsFriendly(4));
  EXPECT_TRUE(player.IsFriendly(6));
  EXPECT_FALSE(player.IsFriendly(5));
}

TEST(SelectComp, OnlyTheNameIsStored) {
  SelectComp written;
  written.ObjectName = "Base";
  written.player = 3;
  written.kind = SelectComp::kBase;
  const std::string file = TempFile("select.xml");
  XMLWriter writer;
  writer.Open(file);
  writer.Write("select", written);
  writer.Close();
  XMLReader reader;
  reader.Open(file);
  SelectComp read;
  reader.Read("select", read);
  reader.Close();
  EXPECT_EQ(read.ObjectName, "Base");
  // player was 3 when written, so the 0 here is the fresh object's own default: the file carried
  // no player.
  EXPECT_EQ(read.player, 0);
  EXPECT_EQ(read.kind, 0);
  EXPECT_STREQ(read.GetTypeName(), "Base");
}

TEST(LevelData, ItsStreamsGiveBackItsStringsAndPlaces) {
  LevelData level;
  level.mTerrain.MapFileName = "Textures/Terrain/LevelTwo.bmp";
  level.MinMap.SetFileName("Textures/Terrain/LevelTwoMap.png");
  level.CubeMap = "Textures/uffizi_cross.dds";
  level.MapType = "Grass";
  level.mStartNodes = {{1, 2, 3}, {4, 5, 6}};
  level.mResSpawnNodes = {{7, 8, 9}};
  level.mGenerated.SetFileName("Output.bmp");
  BinaryStream out;
  level.WriteBinary(out);
  LevelData binary;
  BinaryStream in(out.Data());
  binary.ReadBinary(in);
  EXPECT_FALSE(in.Failed());
  // Nothing left over means the reader took exactly the bytes the writer made; a field written but
  // not read would leave some behind.
  EXPECT_EQ(in.Remaining(), 0u);
  for (const LevelData* read : {&binary}) {
    EXPECT_EQ(read->mTerrain.MapFileName, level.mTerrain.MapFileName);
    EXPECT_EQ(read->MinMap.GetFileName(), level.MinMap.GetFileName());
    EXPECT_EQ(read->CubeMap, level.CubeMap);
    EXPECT_EQ(read->MapType, level.MapType);
    EXPECT_EQ(read->mStartNodes, level.mStartNodes);
    EXPECT_TRUE(read->mBaseNodes.empty());
    EXPECT_EQ(read->mResSpawnNodes, level.mResSpawnNodes);
    EXPECT_EQ(read->mGenerated.GetFileName(), "");  // not part of the file
  }
  const std::string text = XMLOf(level);
  // The generated texture was given a name above, so its absence here shows that the XML form
  // leaves it out as the binary one does.
  EXPECT_EQ(text.find("Output.bmp"), std::string::npos);
  EXPECT_NE(text.find("<texture name=\"MinMap\">Textures/Terrain/LevelTwoMap.png</texture>"),
            std::string::npos);
}

// The shipped levels: each listed in Config/Logic.xml, eight start places
// or more, each at least 60 units inside the walls, and places for the
// spawners, bases and creeps.
TEST(LevelData, TheShippedLevelsHoldWhatAMatchNeeds) {
  const std::string data = QV_DATA_DIR;
  XMLReader settings;
  settings.Open(data + "/Config/Logic.xml");
  std::string cube;
  bool tutorial = false, tips = false;
  std::vector<std::string> levels;
  ASSERT_TRUE(settings.BeginElement("serializable"));
  settings.Read("introCubeMapFile", cube);
  settings.Read("ShowTutorial", tutorial);
  settings.Read("ShowToolTips", tips);
  settings.Read("mapXMLFiles", levels);
  settings.Close();
  EXPECT_EQ(cube, "Textures/uffizi_cross.dds");
  // Fatal, since front() on an empty list is undefined.
  ASSERT_GE(levels.size(), 2u);
  EXPECT_EQ(levels.front(), "Data/LevelTwo.xml");
  const float world = 257 * 2.5f;
  // The world is 257 * 2.5 = 642.5 units wide, so high is 582.5 less the wall inset, and low is
  // the inset plus 60.
  const float low = LevelData::kWallInset + 60.0f, high = world - LevelData::kWallInset - 60.0f;
  for (const std::string& file : levels) {
    SCOPED_TRACE(file);
    LevelData level;
    XMLReader reader;
    reader.Open(data + "/" + file);
    ASSERT_TRUE(reader.BeginElement("cog"));
    level.ReadXML(reader);
    reader.Close();
    EXPECT_EQ(level.mTerrain.MapXSize, 256u);
    EXPECT_TRUE(level.mTerrain.GenerateInfo);
    EXPECT_EQ(level.mTerrain.Info.GetFileName(), "Output.bmp");
    // rfind with start 0 can match only at the front, so a result of 0 means the path begins with
    // this folder.
    EXPECT_EQ(level.mTerrain.MapFileName.rfind("Textures/Terrain/", 0), 0u);
    EXPECT_FALSE(level.MinMap.GetFileName().empty());
    EXPECT_GE(level.mStartNodes.size(), 8u);
    for (const Vector3& start : level.mStartNodes) {
      EXPECT_TRUE(start.x >= low && start.x <= high && start.z >= low && start.z <= high)
          << start.x << " " << start.z;
    }
    EXPECT_FALSE(level.mResSpawnNodes.empty());
    EXPECT_FALSE(level.mBaseNodes.empty());
    EXPECT_FALSE(level.mCreepNodes.empty());
  }
}

TEST(IntroFlock, SavingWritesNeitherTheAttachableNorTheGraphicInfo) {
  IntroFlock flock;
  const std::string text = XMLOf(flock);
  size_t last = 0;
  for (const char* comp :
       {"name=\"mFlock\"", "name=\"boidRender\"", "name=\"particles\"", "name=\"deadBoids\""}) {
    size_t at = text.find(comp);
    // This check has to stop the test: npos is the largest size_t and would pass the order check
    // below.
    ASSERT_NE(at, std::string::npos) << comp;
    // Each component must stand later in the text than the one before, which fixes the order they
    // are written in.
    EXPECT_GT(at, last) << comp;
    last = at;
  }
  EXPECT_EQ(text.find("CompID=\"42\""), std::string::npos);
  EXPECT_EQ(text.find("CompID=\"128\""), std::string::npos);
}

TEST(NetCalls, TheGameAllowsItsSetUpAndMatchCallsEachItsWay) {
  NetFunctionList list;
  AllowGameCalls(list);
  struct Row {
    const char* function;
    bool toServer, toClients;
  };
  // Both directions are asked for each row, so a request such as GetGameInfo fails the test if it
  // is also allowed toward clients. The last four rows must be refused both ways, so adding Create
  // or Exit to the allowed calls shows up here.
  const Row rows[] = {
      {"SetPlayerInfo", true, true},   {"GetPlayerInfo", true, false},
      {"GetGameInfo", true, false},    {"RemovePlayer", true, true},
      {"SetMapName", false, true},     {"SetMapTiles", false, true},
      {"SetGameOptions", false, true}, {"StartNetGame", false, true},
      {"NetCreate", false, true},      {"NetRemove", false, true},
      {"NetDoneLoading", false, true}, {"AttachToRes", false, true},
      {"Create", false, false},        {"ResetGame", false, false},
      {"Exit", false, false},          {"GotConnectionInfo", false, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(list.IsAllowed("Game", row.function, NetDirection::kToServer), row.toServer) << row.function;
    EXPECT_EQ(list.IsAllowed("Game", row.function, NetDirection::kToClients), row.toClients) << row.function;
  }
}

}  // namespace
