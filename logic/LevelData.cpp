#include "logic/LevelData.h"

#include "graphics/GraphicsZaxel.h"
#include "physics/HeightMap.h"
#include "physics/PhysicsZaxel.h"
#include "physics/QuadTree.h"
#include "zaxel/BinaryStream.h"

static CogTypeRegistrar<LevelData> sRegistrar("LevelData");

void LevelData::Register(CogClass& type) { type.AddComponent<&LevelData::mTerrain>(Terrain::kCompID); }

void LevelData::WriteXML(XMLWriter& writer) {
  PlainCog::WriteXML(writer);
  writer.Write("mTerrain", mTerrain);
  writer.Write("MinMap", MinMap);
  writer.Write("CubeMap", CubeMap);
  writer.Write("MapType", MapType);
  writer.Write("mStartNodes", mStartNodes);
  writer.Write("mBaseNodes", mBaseNodes);
  writer.Write("mCreepNodes", mCreepNodes);
  writer.Write("mResSpawnNodes", mResSpawnNodes);
}

void LevelData::ReadXML(XMLReader& reader) {
  reader.Read("mTerrain", mTerrain);
  reader.Read("MinMap", MinMap);
  reader.Read("CubeMap", CubeMap);
  reader.Read("MapType", MapType);
  reader.Read("mStartNodes", mStartNodes);
  reader.Read("mBaseNodes", mBaseNodes);
  reader.Read("mCreepNodes", mCreepNodes);
  reader.Read("mResSpawnNodes", mResSpawnNodes);
}

void LevelData::WriteBinary(BinaryStream& stream) {
  PlainCog::WriteBinary(stream);
  mTerrain.WriteBinary(stream);
  stream.WriteString(MinMap.GetFileName());
  stream.WriteString(CubeMap);
  stream.WriteString(MapType);
  for (const auto* list : {&mStartNodes, &mBaseNodes, &mCreepNodes, &mResSpawnNodes}) {
    stream.WriteVectorList(*list);
  }
}

void LevelData::ReadBinary(BinaryStream& stream) {
  PlainCog::ReadBinary(stream);
  mTerrain.ReadBinary(stream);
  std::string minMap;
  stream.ReadString(minMap);
  MinMap.SetFileName(minMap);
  stream.ReadString(CubeMap);
  stream.ReadString(MapType);
  for (auto* list : {&mStartNodes, &mBaseNodes, &mCreepNodes, &mResSpawnNodes}) stream.ReadVectorList(*list);
}

void LevelData::BuildLevel() {
  mTerrain.Init();
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (graphics) graphics->GetEnvironmentCube().Load(CubeMap);
  const float width = HeightMap::GetWorldWidth();
  QuadTree::BuildTree(width);
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) {
    physics->mWorldPlanes = {Plane{1.0f, 0.0f, 0.0f, -kWallInset}, Plane{-1.0f, 0.0f, 0.0f, width - kWallInset},
                             Plane{0.0f, 0.0f, 1.0f, -kWallInset}, Plane{0.0f, 0.0f, -1.0f, width - kWallInset}};
  }
  if (graphics) mGenerated.Load(kGeneratedTexture);
}
