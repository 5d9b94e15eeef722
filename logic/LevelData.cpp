/*
 * Stores a level through one field list and turns the loaded fields into a world. BuildLevel has
 * to follow the reading, as it uses the terrain and CubeMap; it sets up the terrain first and only
 * then asks for the width that the quad tree and the walls share. Steps that need the graphics or
 * physics module are skipped without it.
 */
#include "logic/LevelData.h"

#include "graphics/GraphicsZaxel.h"
#include "physics/HeightMap.h"
#include "physics/PhysicsZaxel.h"
#include "physics/QuadTree.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<LevelData> sRegistrar("LevelData");

void LevelData::Register(CogClass& type) { type.AddComponent<&LevelData::mTerrain>(Terrain::kCompID); }

void LevelData::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void LevelData::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void LevelData::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void LevelData::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void LevelData::BuildLevel() {
  mTerrain.Init();
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (graphics) graphics->GetEnvironmentCube().Load(CubeMap);
  const float width = HeightMap::GetWorldWidth();
  QuadTree::BuildTree(width);
  SetWorldWalls(width);
  if (graphics) mGenerated.Load(kGeneratedTexture);
}

void LevelData::SetWorldWalls(float width) {
  PhysicsZaxel* physics = PhysicsZaxel::Instance();
  if (!physics) return;
  // Each plane is an inward normal and a distance: for width 100 the x walls stand at 5 and 95.
  physics->mWorldPlanes = {Plane{1.0f, 0.0f, 0.0f, -kWallInset}, Plane{-1.0f, 0.0f, 0.0f, width - kWallInset},
                           Plane{0.0f, 0.0f, 1.0f, -kWallInset},
                           Plane{0.0f, 0.0f, -1.0f, width - kWallInset}};
}
