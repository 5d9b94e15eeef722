// The levels the set-up offers give every player a fair start: each start
// place lies well inside the walls, with room for the base and its flock,
// and no two players begin on top of each other.

#include <gtest/gtest.h>

#include <cmath>

#include "StagedGame.h"
#include "logic/LevelData.h"
#include "logic/LogicConfig.h"
#include "zaxel/XMLLoader.h"

namespace datatest {
namespace {

constexpr float kEdgeRoom = 60.0f;
constexpr float kSpacingPerWidth = 0.2f;

// Config/Logic.xml's level list, read as the logic module reads it.
std::vector<std::string> OfferedLevels() {
  LogicConfig config;
  XMLReader reader;
  reader.Open((GameDir() / "Config/Logic.xml").string());
  if (reader.BeginElement(nullptr) && reader.ElementName() == "serializable") {
    reader.Read("introCubeMapFile", config.introCubeMapFile);
    reader.Read("ShowTutorial", config.ShowTutorial);
    reader.Read("ShowToolTips", config.ShowToolTips);
    reader.Read("mapXMLFiles", config.mapXMLFiles);
    reader.EndElement("serializable");
  }
  reader.Close();
  return config.mapXMLFiles;
}

TEST(LevelStarts, EveryOfferedLevelsStartsLieInsideTheWallsAndAFifthOfTheWidthApart) {
  const std::vector<std::string> levels = OfferedLevels();
  ASSERT_GE(levels.size(), 2u);
  for (const std::string& file : levels) {
    SCOPED_TRACE(file);
    LevelData level;
    XMLReader reader;
    ASSERT_TRUE(reader.Open((GameDir() / file).string()));
    ASSERT_TRUE(reader.BeginElement(nullptr) && reader.ElementName() == "cog");
    level.ReadXML(reader);
    reader.Close();
    // The terrain builds a square height map of MapXSize cells.
    const float width = static_cast<float>(level.mTerrain.MapXSize) * Terrain::kCellSize;
    ASSERT_GT(width, 0.0f);
    ASSERT_EQ(level.mStartNodes.size(), 8u) << "one start place per player";
    for (size_t i = 0; i < level.mStartNodes.size(); ++i) {
      const Vector3& start = level.mStartNodes[i];
      for (float at : {start.x, start.z}) {
        EXPECT_GE(at, kEdgeRoom) << "start " << i + 1;
        EXPECT_LE(at, width - kEdgeRoom) << "start " << i + 1;
      }
      for (size_t j = i + 1; j < level.mStartNodes.size(); ++j) {
        const Vector3& other = level.mStartNodes[j];
        EXPECT_GE(std::hypot(start.x - other.x, start.z - other.z), kSpacingPerWidth * width)
            << "starts " << i + 1 << " and " << j + 1;
      }
    }
  }
}

}  // namespace
}  // namespace datatest
