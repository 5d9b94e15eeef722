#pragma once
// The level: the cog one level file describes. It holds the terrain, the
// names of the level's sky cube and minimap picture, the map type and the
// marked places of the level (start, base, creep and resource-spawner
// places), and builds the level's world: terrain, sky, quad tree and the
// walls at the world's edges.

#include <string>
#include <vector>

#include "graphics/Terrain.h"
#include "graphics/Texture.h"
#include "zaxel/Cog.h"

class LevelData : public CogOf<LevelData, PlainCog> {
 public:
  static constexpr float kWallInset = 5.0f;
  static constexpr const char* kGeneratedTexture = "Output.bmp";

  LevelData() = default;
  LevelData(const LevelData&) = delete;
  LevelData& operator=(const LevelData&) = delete;

  static void Register(CogClass& type);
  std::string GetName() const override { return "Level Data"; }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("mTerrain", mTerrain);
    a("MinMap", MinMap);
    a("CubeMap", CubeMap);
    a("MapType", MapType);
    a("mStartNodes", mStartNodes);
    a("mBaseNodes", mBaseNodes);
    a("mCreepNodes", mCreepNodes);
    a("mResSpawnNodes", mResSpawnNodes);
  }

  // Builds the terrain (it becomes the graphics module's), loads the sky,
  // builds the quad tree over the world and puts the four walls 5 units
  // inside its edges.
  void BuildLevel();
  // The physics walls of a square world that wide, 5 units inside each
  // edge and facing inward, in place of any before.
  static void SetWorldWalls(float worldWidth);

  Terrain mTerrain;
  // Stored and written, never loaded here.
  TextureRef MinMap;
  std::string CubeMap;
  std::string MapType;
  // Player n starts at entry n - 1.
  std::vector<Vector3> mStartNodes;
  std::vector<Vector3> mBaseNodes;
  std::vector<Vector3> mCreepNodes;
  std::vector<Vector3> mResSpawnNodes;
  // The layer texture the terrain generator wrote; not part of the files.
  TextureRef mGenerated;
};
