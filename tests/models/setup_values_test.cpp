// Values the graphics set-up computes without a display: the water's
// settings, waves and cosine table, the post processor's bump texel, and the
// edge-quad lists of the shadow meshes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "graphics/BumpWater.h"
#include "graphics/EdgeQuadBuilder.h"
#include "graphics/PostProcessor.h"
#include "models/ModelTestSupport.h"
#include "support/EngineHost.h"

namespace test {
namespace {

TEST(WaterSettings, ReadsTheThirteenKeysInOrderOrKeepsTheDefaults) {
  ScratchDir dir;
  ThrowingAsserts asserts;
  // One bool, eleven reals and one int make the thirteen values. The elements carry no names, so
  // each value can only be matched to its setting by its place.
  std::ofstream("water.xml")
      << "<?xml version=\"1.0\"?><Stream><serializable>"
         "<bool>true</bool><real>1</real><real>2</real><real>3</real><real>4</real><real>5</real>"
         "<real>6</real><real>7</real><real>8</real><real>9</real><real>10</real><real>11</real>"
         "<int>12</int></serializable></Stream>";
  WaterSettings s = BumpWater::ReadSettings("water.xml");
  EXPECT_TRUE(s.Reflect);
  // Listed in file order, so entry i must hold i + 1: MaxLength is the fourth real and reads 4,
  // WindY the eleventh and reads 11. Two settings read in the wrong order would show up as swapped
  // numbers.
  const float reals[] = {s.Noise,     s.Chop,       s.AngleDeviation, s.MaxLength,
                         s.MinLength, s.AmpOverLen, s.RippleScale,    s.SpeedDeviation,
                         s.TransDel,  s.WindX,      s.WindY};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(reals[i], float(i + 1));
  EXPECT_EQ(s.TransIdx, 12);

  // Well-formed XML, but with a list where the settings object is expected; the defaults must come
  // back rather than an error.
  std::ofstream("other.xml") << "<?xml version=\"1.0\"?><Stream><list size=\"0\"></list></Stream>";
  WaterSettings defaults = BumpWater::ReadSettings("other.xml");
  EXPECT_FALSE(defaults.Reflect);
  EXPECT_EQ(defaults.AngleDeviation, 15.0f);
  EXPECT_EQ(defaults.WindY, 1.0f);
  EXPECT_EQ(defaults.TransDel, -0.2f);
}

TEST(WaterSettings, TheShippedFileHoldsEveryKey) {
  std::ifstream file(std::string(QV_GAME_DIR) + "/Config/Water.xml");
  std::stringstream text;
  // If the file can't be opened the text stays empty, and each key below is reported as not found.
  text << file.rdbuf();
  for (const char* key :
       {"Reflect", "Noise", "Chop", "AngleDeviation", "MaxLength", "MinLength", "AmpOverLen",
        "RippleScale", "SpeedDeviation", "TransDel", "WindX", "WindY", "TransIdx"}) {
    // The quotes on both sides make the whole name match, so a longer key that merely contains
    // this one doesn't count. This is a text search, not a parse.
    EXPECT_NE(text.str().find("name=\"" + std::string(key) + "\""), std::string::npos) << key;
  }
}

TEST(WaterWaves, StraightWindGivesWholeWaveNumbersAlongTheWind) {
  WaterSettings settings;
  // With no deviation the waves follow the wind exactly, which is what allows the exact direction
  // checks below.
  settings.AngleDeviation = 0.0f;
  WaterWave waves[BumpWater::kWaveCount];
  SeedRandom(7);
  BumpWater::BuildWaves(settings, waves);
  EXPECT_EQ(waves[0].waveX, 0.0f);
  // Wave number and length belong together: 25 x 10.24 = 256, so changing one expected value means
  // changing the other.
  EXPECT_EQ(waves[0].waveY, 25.0f);
  EXPECT_NEAR(waves[0].length, 10.24f, 1e-4f);
  EXPECT_EQ(waves[0].directionY, 1.0f);
  for (const WaterWave& wave : waves) {
    EXPECT_EQ(wave.waveX, std::round(wave.waveX));
    EXPECT_EQ(wave.directionX, 0.0f);
    EXPECT_EQ(wave.one, 1.0f);
    EXPECT_GE(wave.phase, 0.0f);
    EXPECT_LE(wave.phase, 1.0f);
  }
  // The waves come from the engine's own generator: the same seed, the
  // same waves.
  WaterWave again[BumpWater::kWaveCount];
  // A nonzero deviation lets the random numbers affect the directions too, so the repeat covers
  // more than the straight case.
  settings.AngleDeviation = 15.0f;
  SeedRandom(7);
  BumpWater::BuildWaves(settings, waves);
  // The generator is shared state that the previous BuildWaves advanced. Without seeding again,
  // the second set would continue the sequence and differ.
  SeedRandom(7);
  BumpWater::BuildWaves(settings, again);
  // Compares bytes, which is stricter than comparing floats: 0 and -0 would count as different.
  EXPECT_EQ(std::memcmp(waves, again, sizeof(waves)), 0);
}

TEST(WaterCosineTable, FirstTexelAndRange) {
  EXPECT_EQ(BumpWater::CosineTexel(0, 1.0f), 191);
  // The result has to fit an eight-bit texel over the whole index range, also with the larger
  // second argument.
  for (uint32_t i = 0; i < 256; ++i) EXPECT_LE(BumpWater::CosineTexel(i, 3.0f), 255);
}

TEST(PostBump, FirstTexelIsFullU) {
  int8_t u = 0, v = 0;
  PostProcessor::BumpTexel(0, 0, u, v);
  EXPECT_EQ(u, 64);
  EXPECT_EQ(v, 0);
}

// ---- edge quads ----

void FromBuilder(const zmf::SubMesh& source, SubMesh& subMesh) {
  subMesh.vertexIndices = source.indices;
  // Kept apart from the vertex indices: corners that differ in normal or texture coordinates are
  // separate vertices but can share one position index.
  subMesh.positionIndices = source.positionIndices;
  subMesh.faceCount = uint32_t(source.indices.size() / 3);
  for (const zmf::Vertex& v : source.vertices) {
    // The order is position, texture coordinates, normal. The hand-written vertices in the tests
    // below follow the same order.
    subMesh.sourceVertices.push_back({v.x, v.y, v.z, v.u, v.v, v.nx, v.ny, v.nz});
  }
  subMesh.vertexCount = uint32_t(subMesh.sourceVertices.size());
  // Comes last because the normals are worked out from the vertices and indices filled in above.
  subMesh.ComputeFaceNormals();
}

TEST(EdgeQuads, ClosedMeshGetsThreeVerticesAndFourTrianglesPerFace) {
  zmf::MeshBuilder builder;
  // Centred on the origin, so an outward normal points the same way as the corner's position. The
  // dot product check below depends on that.
  builder.AddSphere({1, 1, 1}, 10, 6, zmf::At(0, 0, 0));
  SubMesh subMesh;
  FromBuilder(builder.Build(), subMesh);
  EdgeQuadBuilder quads;
  quads.BuildLists(subMesh);
  const uint32_t f = subMesh.faceCount;
  EXPECT_EQ(quads.Vertices().size(), 3 * f);
  // In a closed mesh each edge is shared by two faces, giving 3f / 2 edges. A quad of two
  // triangles per edge adds 3f to the f faces: 100 faces give 150 quads and 400 triangles.
  EXPECT_EQ(quads.Triangles().size() / 3, 4 * f);
  // Every face's own copy carries the face's outward normal.
  for (uint32_t face = 0; face < f; ++face) {
    const EdgeQuadVertex& corner = quads.Vertices()[3 * face];
    EXPECT_GT(corner.normal.Dot(corner.position), 0.0f);
  }
}

TEST(EdgeQuads, OpenTriangleAndTextureSeam) {
  const std::vector<FileVertex> corners = {
      {0, 0, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 0, 1, 0}};
  SubMesh triangle;
  triangle.sourceVertices = corners;
  triangle.vertexIndices = {0, 1, 2};
  triangle.positionIndices = {0, 1, 2};
  triangle.faceCount = 1;
  triangle.vertexCount = 3;
  triangle.ComputeFaceNormals();
  EdgeQuadBuilder quads;
  quads.BuildLists(triangle);
  // No edge has a second face, so no quad is added: just the three corners and one triangle's
  // three indices.
  EXPECT_EQ(quads.Vertices().size(), 3u);
  EXPECT_EQ(quads.Triangles().size(), 3u);

  // Two faces on one edge whose corners are different vertices (a seam)
  // still meet: the edge is matched by position indices.
  SubMesh seam;
  seam.sourceVertices = corners;
  seam.sourceVertices.push_back({1, 0, 0, 0.5f, 0, 0, 1, 0});
  seam.sourceVertices.push_back({0, 0, 1, 0.5f, 1, 0, 1, 0});
  seam.sourceVertices.push_back({1, 0, 1, 1, 1, 0, 1, 0});
  // The second face uses vertices 4 and 3 where the first uses 2 and 1. Their position indices are
  // the same pair, run in the opposite direction: 1 to 2 in the first face, 2 to 1 in the second.
  seam.vertexIndices = {0, 1, 2, 4, 3, 5};
  seam.positionIndices = {0, 1, 2, 2, 1, 3};
  seam.faceCount = 2;
  seam.vertexCount = 6;
  seam.ComputeFaceNormals();
  // The same builder is used again, so BuildLists has to start from empty lists: the count below
  // leaves no room for the earlier triangle.
  quads.BuildLists(seam);
  // Two faces plus one quad of two triangles for the shared edge.
  EXPECT_EQ(quads.Triangles().size() / 3, 2u + 2u);
}

// Position indices high in the 16-bit range. A key of larger x 32000 +
// smaller would pair the different edges (32000, 32001) and (0, 32002), or
// (40000, 50000) and (8000, 50001), into a quad; a shared edge still does.
TEST(EdgeQuads, EdgeKeysDoNotCollide) {
  struct Case {
    const char* name;
    std::vector<uint16_t> positions;  // two faces
    size_t triangles;
  };
  // Two triangles mean no quad, four mean one. With the 32000 key, (32000, 32001) and (0, 32002)
  // both give 1024064000. A multiplier of at least 65536 keeps pairs of 16-bit indices apart, and
  // the largest key, 65535 x 65536 + 65535, still fits 32 unsigned bits.
  const Case cases[] = {
      {"(32000, 32001) and (32002, 0)", {32000, 32001, 500, 0, 32002, 600}, 2},
      {"(40000, 50000) and (50001, 8000)", {40000, 50000, 500, 8000, 50001, 600}, 2},
      {"a shared edge (32000, 32001)", {32000, 32001, 500, 32001, 32000, 600}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SubMesh subMesh;
    // The alternating z keeps each triangle from collapsing to a line, so it has a face normal.
    // The coordinates don't agree with the position indices, so only the indices can join the
    // edges.
    for (int i = 0; i < 6; ++i)
      subMesh.sourceVertices.push_back({float(i), 0, float(i % 2), 0, 0, 0, 1, 0});
    subMesh.vertexIndices = {0, 1, 2, 3, 4, 5};
    subMesh.positionIndices = c.positions;
    subMesh.faceCount = 2;
    subMesh.vertexCount = 6;
    subMesh.ComputeFaceNormals();
    EdgeQuadBuilder quads;
    quads.BuildLists(subMesh);
    EXPECT_EQ(quads.Triangles().size() / 3, c.triangles);
  }
}

}  // namespace
}  // namespace test
