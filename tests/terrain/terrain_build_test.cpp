// Building the terrain from its height image: heights, texture coordinates
// and normals of the height map, the patch vertex buffers, the shared index
// pattern, the patch tree and its culling, the streams, the registration
// with the graphics module and an unreadable image.

#include <cmath>
#include <set>

#include "graphics/Camera.h"
#include "terrain/TerrainTestSupport.h"
#include "zaxel/BinaryStream.h"

namespace test {
namespace {

using namespace d3dx9;

// The last grid index along a side: 257 points give 256, which at 2.5 units per cell puts the far
// edge of the ground at 640.
constexpr int kLast = int(Terrain::kGridPoints) - 1;

struct ImageCase {
  const char* name;
  int width, height;
};

class TerrainBuildTest : public TerrainTest {};

TEST_F(TerrainBuildTest, HeightsComeFromTheBlueChannelOfTheTopLeftSquareBottomRowFirst) {
  // Beyond the 257 x 257 corner every texel is 255: none of it may show.
  const ImageCase cases[] = {{"exact", 257, 257}, {"larger", 300, 280}};
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The weights 7 and 13 differ, so an image read with x and row swapped gives other heights.
    // The remainder stays at or below 250, which keeps 255 for the marked corner and for the
    // texels outside the square.
    auto blueAt = [](int x, int row) {
      if (x == 0 && row == kLast) return uint8_t(255);  // bottom-left: the cell (0, 0)
      if (x == kLast && row == 0) return uint8_t(200);  // top-right: the cell (256, 256)
      return uint8_t((x * 7 + row * 13) % 251);
    };
    std::string file = Path(std::string(c.name) + ".bmp");
    // Red and green carry other values than blue, so heights taken from the wrong channel are
    // counted as wrong.
    WriteBmp(file, c.width, c.height, [&](int x, int row) {
      if (x > kLast || row > kLast) return Bgr{255, 255, 255};
      return Bgr{blueAt(x, row), uint8_t(x), uint8_t(255 - row)};
    });
    Build(file);
    EXPECT_FLOAT_EQ(Height(0, 0), 63.75f);
    EXPECT_EQ(Cell(kLast, kLast).position, Vector3(640.0f, 50.0f, 640.0f));
    int wrong = 0;
    for (int z = 0; z <= kLast; ++z) {
      for (int x = 0; x <= kLast; ++x) {
        // Image row kLast - z supplies grid row z. For example, cell (10, 256) reads row 0, blue
        // 70, and must lie at (25, 17.5, 640). These products are exact in a float, so the
        // comparison needs no tolerance.
        const Vector3 expected(2.5f * float(x), 0.25f * float(blueAt(x, kLast - z)),
                               2.5f * float(z));
        if (Cell(x, z).position != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    // Destroying the terrain also drops its height map, so the next case cannot pass on the
    // heights of this one.
    terrain.reset();
  }
}

TEST_F(TerrainBuildTest, TextureCoordinatesRunOverTheGroundAndRepeatEvery32Cells) {
  Build(WriteHeights("flat.bmp", [](int, int) { return uint8_t(40); }));
  // u and u2 follow z while v and v2 follow x. The points off the diagonal would show a swap: cell
  // (256, 33) has u = 33/257 and v = 256/257, u2 = 1.03125 and v2 = 8.
  for (auto [x, z] : {std::pair{0, 0}, std::pair{16, 200}, std::pair{256, 33}}) {
    const HeightCell& cell = Cell(x, z);
    EXPECT_FLOAT_EQ(cell.u, float(z) / 257.0f);
    EXPECT_FLOAT_EQ(cell.v, float(x) / 257.0f);
    EXPECT_FLOAT_EQ(cell.u2, float(z) * 0.03125f);
    EXPECT_FLOAT_EQ(cell.v2, float(x) * 0.03125f);
  }
}

struct SlopeCase {
  const char* name;
  // Takes grid coordinates with z = 0 at the bottom, as WriteHeights does, not an image row.
  std::function<uint8_t(int, int)> blue;
  Vector3 interiorNormal;
};

TEST_F(TerrainBuildTest, NormalsOnFlatAndSlopedGround) {
  // One step of blue is 0.25 units of height over a cell of 2.5: the normal
  // leans against the rise, (2.5 * -0.25, 6.25, 0) along x.
  const float lean = -0.625f;
  const SlopeCase cases[] = {
      {"flat", [](int, int) { return uint8_t(100); }, Vector3(0, 1, 0)},
      {"rising along x", [](int x, int) { return uint8_t(std::min(x, 255)); },
       Vector3(lean, 6.25f, 0).GetNormalized()},
      {"rising along z", [](int, int z) { return uint8_t(std::min(z, 255)); },
       Vector3(0, 6.25f, lean).GetNormalized()},
  };
  for (const SlopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Build(WriteHeights("slope.bmp", c.blue));
    int wrong = 0;
    // Cells on x = 0 or z = 0 have no lower neighbour to measure a slope from. At the far side the
    // byte limit makes columns 255 and 256 equally high, so 254 is the last index with a full step
    // on both sides.
    for (int z = 1; z < 255; ++z) {
      for (int x = 1; x < 255; ++x) {
        const Vector3& n = Cell(x, z).normal;
        if ((n - c.interiorNormal).Length() > 1e-5f) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    terrain.reset();
  }
  // On flat ground the edges x = 0 and z = 0 point up as well.
  Build(WriteHeights("flat.bmp", [](int, int) { return uint8_t(100); }));
  for (int i = 0; i <= kLast; ++i) {
    EXPECT_EQ(Cell(0, i).normal, Vector3(0, 1, 0)) << i;
    EXPECT_EQ(Cell(i, 0).normal, Vector3(0, 1, 0)) << i;
  }
}

TEST_F(TerrainBuildTest, EveryPatchHoldsItsSeventeenBySeventeenCells) {
  Build(WriteHeights("hills.bmp", [](int x, int z) { return uint8_t((x * x + 3 * z) % 256); }));
  int wrong = 0;
  for (int a = 0; a < 16; ++a) {
    for (int b = 0; b < 16; ++b) {
      // In patch 16 * a + b, a counts along x and b along z, and vertex r * 17 + c is cell (16a +
      // r, 16b + c). Neighbours repeat their common border, so a = 15, r = 16 ends exactly at cell
      // 256.
      std::vector<HeightCell> vertices = PatchVertices(terrain->GetPatch(16 * a + b));
      for (int r = 0; r < 17; ++r) {
        for (int c = 0; c < 17; ++c) {
          // Compares whole cells byte for byte, so a normal or texture coordinate that differs in
          // the vertex buffer counts as much as a position.
          if (std::memcmp(&vertices[size_t(r * 17 + c)], &Cell(16 * a + r, 16 * b + c),
                          sizeof(HeightCell)) != 0) {
            ++wrong;
          }
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  // The cell at x = 16 is the shared edge of the patches a = 0 and a = 1.
  EXPECT_EQ(PatchVertices(terrain->GetPatch(0))[16 * 17].position, Cell(16, 0).position);
  EXPECT_EQ(PatchVertices(terrain->GetPatch(16))[0].position, Cell(16, 0).position);
}

TEST_F(TerrainBuildTest, OneIndexPatternOfClockwiseTrianglesServesEveryPatch) {
  Build(WriteHeights("flat.bmp", [](int, int) { return uint8_t(0); }));
  IDirect3DIndexBuffer9* buffer = terrain->GetIndexBuffer();
  ASSERT_NE(buffer, nullptr);
  // 16 x 16 squares of two triangles need 1536 indices of two bytes each. The largest index is
  // 288, so 16 bits are enough.
  ASSERT_EQ(buffer->GetSize(), 1536u * 2u);
  EXPECT_EQ(buffer->GetFormat(), D3DFMT_INDEX16);
  void* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
  // The indices are copied out because the locked pointer is valid only until Unlock.
  std::vector<uint16_t> indices(static_cast<uint16_t*>(data), static_cast<uint16_t*>(data) + 1536);
  buffer->Unlock();

  // A square whose first vertex is i uses i, i + 1, i + 17 and then i + 17, i + 1, i + 18. Row 1
  // starts at index 96, after 16 squares of six, and the last square starts at vertex 15 * 17 + 15
  // = 270.
  EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6),
            (std::vector<uint16_t>{0, 1, 17, 17, 1, 18}));
  EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 96, indices.begin() + 102),
            (std::vector<uint16_t>{17, 18, 34, 34, 18, 35}));  // row 1, column 0
  EXPECT_EQ(std::vector<uint16_t>(indices.end() - 6, indices.end()),
            (std::vector<uint16_t>{270, 271, 287, 287, 271, 288}));

  // Seen from above (x to the right, z up the screen) every triangle runs
  // clockwise, the front face of the device; together they cover the patch
  // once: 512 triangles of area 2.5 * 2.5 / 2.
  std::vector<HeightCell> vertices = PatchVertices(terrain->GetPatch(0));
  float area = 0.0f;
  int counterClockwise = 0;
  for (size_t t = 0; t < indices.size(); t += 3) {
    // Checked with an assertion that ends the test, since the next lines use these indices to read
    // the 289 vertices.
    ASSERT_LT(std::max({indices[t], indices[t + 1], indices[t + 2]}), 289);
    const Vector3& p0 = vertices[indices[t]].position;
    const Vector3& p1 = vertices[indices[t + 1]].position;
    const Vector3& p2 = vertices[indices[t + 2]].position;
    // Clockwise gives a negative value. Triangle 0, 1, 17 has corners (0, 0), (0, 2.5) and (2.5,
    // 0) in x and z, so its area is -3.125, and 512 of them add up to 1600 in size.
    float signedArea = ((p1.x - p0.x) * (p2.z - p0.z) - (p2.x - p0.x) * (p1.z - p0.z)) / 2.0f;
    if (signedArea > 0.0f) ++counterClockwise;
    area += std::fabs(signedArea);
  }
  EXPECT_EQ(counterClockwise, 0);
  EXPECT_FLOAT_EQ(area, 40.0f * 40.0f);
}

// Walks down to the nodes that hold a patch and records each with its depth, the root being 0. A
// failed assertion here leaves only the current call, so the caller must still check the number of
// leaves.
void CollectLeaves(const TerrainNode* node, int depth,
                   std::vector<std::pair<const TerrainNode*, int>>& out) {
  if (node->patch) {
    out.emplace_back(node, depth);
    return;
  }
  for (const TerrainNode* child : node->children) {
    ASSERT_NE(child, nullptr);
    CollectLeaves(child, depth + 1, out);
  }
}

TEST_F(TerrainBuildTest, PatchTreeHasFiveLevelsOfConservativeBoxes) {
  // Blue peaks at 255, a height of 63.75. The far corner itself computes 256, which wraps to 0 in
  // the byte.
  Build(WriteHeights("ramp.bmp", [](int x, int z) { return uint8_t((x + z) / 2); }));
  const TerrainNode* root = terrain->GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Vector3(root->centre[0], root->centre[1], root->centre[2]), Vector3(320, 63.75f, 320));
  // The root box is larger than the ground: it spans -320 to 960 along x and z, and 0 to 127.5 in
  // height.
  EXPECT_EQ(Vector3(root->halfExtents[0], root->halfExtents[1], root->halfExtents[2]),
            Vector3(640, 63.75f, 640));

  std::vector<std::pair<const TerrainNode*, int>> leaves;
  CollectLeaves(root, 0, leaves);
  ASSERT_EQ(leaves.size(), 256u);
  std::set<const TerrainPatch*> patches;
  int outside = 0;
  for (auto [leaf, depth] : leaves) {
    EXPECT_EQ(depth, 4);
    patches.insert(leaf->patch);
    // The patch number comes from pointer distance, which relies on the patches lying in one array
    // in the order of GetPatch.
    const int k = int(leaf->patch - &terrain->GetPatch(0));
    const int a = k / 16, b = k % 16;
    // A leaf box is centred on the low corner of its patch, not its middle. Patch 35 (a = 2, b =
    // 3) is centred at (80, 120) but covers 80 to 120 and 120 to 160, so its half extents must be
    // at least 40.
    EXPECT_EQ(leaf->centre[0], 40.0f * float(a)) << k;
    EXPECT_EQ(leaf->centre[2], 40.0f * float(b)) << k;
    for (const HeightCell& v : PatchVertices(*leaf->patch)) {
      for (int axis = 0; axis < 3; ++axis) {
        const float p = axis == 0 ? v.position.x : axis == 1 ? v.position.y : v.position.z;
        if (std::fabs(p - leaf->centre[axis]) > leaf->halfExtents[axis]) ++outside;
      }
    }
  }
  // With 256 leaves, 256 different patches mean that no patch hangs in the tree twice.
  EXPECT_EQ(patches.size(), 256u);
  EXPECT_EQ(outside, 0);
}

struct ViewCase {
  const char* name;
  bool cullingCamera;
  Vector3 eye, lookAt;
  float farPlane;
  // Both bounds are inclusive; equal bounds demand an exact count.
  uint32_t lowest, highest;  // patches drawn
};

TEST_F(TerrainBuildTest, RenderDrawsThePatchesTheCullingCameraSees) {
  Build(WriteHeights("flat.bmp", [](int, int) { return uint8_t(20); }));
  ASSERT_EQ(graphics->GetTerrain(), terrain.get());
  const ViewCase cases[] = {
      {"no culling camera", false, Vector3(320, 800, 320), Vector3(320, 0, 321), 1000, 256, 256},
      {"looking at the sky", true, Vector3(320, 300, 320), Vector3(320, 1000, 321), 1000, 0, 0},
      {"high above the middle", true, Vector3(320, 900, 320), Vector3(320, 0, 321), 2000, 256, 256},
      // The four leaf boxes around a point all reach it.
      {"close over a corner", true, Vector3(20, 30, 20), Vector3(20, 0, 21), 40, 1, 4},
  };
  Camera camera;
  camera.Activate();
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    camera.FarPlane = c.farPlane;
    // The targets lie one unit off in z because a view exactly along the up vector would leave the
    // camera's sideways axis undefined.
    camera.LookAt(c.eye, c.lookAt, Vector3(0, 1, 0));
    graphics->mCullingCamera = c.cullingCamera ? &camera : nullptr;
    host->RunFrames(1);
    EXPECT_GE(terrain->GetDrawnPatches(), c.lowest);
    EXPECT_LE(terrain->GetDrawnPatches(), c.highest);
  }
  // The camera is local to this test, so the graphics module must let go of both pointers before
  // it is destroyed.
  graphics->mCullingCamera = nullptr;
  graphics->SetActiveCamera(nullptr);
}

TEST_F(TerrainBuildTest, StreamsKeepTheKeysAndInitForcesTheGridSize) {
  Terrain written;
  written.MapFileName = WriteHeights("flat.bmp", [](int, int) { return uint8_t(8); });
  // Two different sizes, neither of them 257, show a swap of the keys and prove later that Init
  // replaced them.
  written.MapXSize = 100;
  written.MapYSize = 7;
  written.GenerateInfo = false;
  written.Dirt.SetFileName(Path("dirt.bmp"));
  written.Grass.SetFileName(Path("grass.bmp"));
  written.Rock.SetFileName(Path("rock.bmp"));
  written.Info.SetFileName(Path("rock.bmp"));

  BinaryStream out;
  written.WriteBinary(out);
  BinaryStream in(out.Data());
  Terrain fromBinary;
  // Set to the opposite of the written value, so that the false found below must come from the
  // stream.
  fromBinary.GenerateInfo = true;
  fromBinary.ReadBinary(in);
  EXPECT_FALSE(in.Failed());
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(fromBinary.MapFileName, written.MapFileName);
  EXPECT_EQ(fromBinary.MapXSize, 100u);
  EXPECT_EQ(fromBinary.MapYSize, 7u);
  EXPECT_FALSE(fromBinary.GenerateInfo);
  EXPECT_EQ(fromBinary.Info.GetFileName(), Path("rock.bmp"));

  XMLWriter writer;
  writer.Open("/dev/null");
  writer.BeginElement("comp");
  written.WriteXML(writer);
  writer.EndElement("comp");
  XMLReader reader;
  // The writer is still open, so the closing Stream tag is added by hand.
  reader.OpenBuffer(writer.Text() + "</Stream>", "terrain");
  reader.BeginElement("comp");
  Terrain fromXML;
  fromXML.ReadXML(reader);
  EXPECT_EQ(fromXML.MapXSize, 100u);
  EXPECT_EQ(fromXML.Grass.GetFileName(), Path("grass.bmp"));

  fromXML.Init();
  EXPECT_EQ(HeightMap::GetWidth(), 257);
  EXPECT_EQ(HeightMap::GetDepth(), 257);
  XMLWriter after;
  after.Open("/dev/null");
  after.BeginElement("comp");
  fromXML.WriteXML(after);
  EXPECT_NE(
      after.Text().find("<uint name=\"MapXSize\">257</uint><uint name=\"MapYSize\">257</uint>"),
      std::string::npos)
      << after.Text();
}

TEST_F(TerrainBuildTest, AnOlderTerrainDestroyedLaterLeavesTheNewOneInPlace) {
  // A new level is built before the old level's cog is destroyed at the end
  // of the frame: the old terrain must not take the new ground with it.
  auto old = std::make_unique<Terrain>();
  old->MapFileName = WriteHeights("old.bmp", [](int, int) { return uint8_t(4); });
  old->Init();
  EXPECT_EQ(graphics->GetTerrain(), old.get());
  Build(WriteHeights("new.bmp", [](int, int) { return uint8_t(80); }));
  // This order is the point of the test: the old terrain goes only after the new one has
  // registered itself and filled the height map.
  old.reset();
  EXPECT_EQ(graphics->GetTerrain(), terrain.get());
  ASSERT_TRUE(HeightMap::HasData());
  // Blue 80 gives 20; the old ground would give 1.
  EXPECT_FLOAT_EQ(Height(10, 10), 20.0f);

  terrain.reset();
  EXPECT_EQ(graphics->GetTerrain(), nullptr);
  EXPECT_FALSE(HeightMap::HasData());
}

TEST_F(TerrainBuildTest, AnUnreadableHeightImageIsFatalAndNamesTheFile) {
  terrain = std::make_unique<Terrain>();
  terrain->MapFileName = Path("missing.bmp");
  FatalError error = ExpectFatal([&] { terrain->Init(); });
  EXPECT_NE(error.message.find("missing.bmp"), std::string::npos) << error.message;
  // A terrain whose Init failed must not stay registered for drawing.
  EXPECT_EQ(graphics->GetTerrain(), nullptr);
}

TEST_F(TerrainBuildTest, IntersectFindsTheGroundUnderASlantedRay) {
  Build(WriteHeights("flat.bmp", [](int, int) { return uint8_t(40); }));
  Vector3 hit;
  // From height 60 the ray falls one unit per unit of x, so it meets the ground at height 10 after
  // 50 units, at x = 150. The tolerance is one cell width. The second ray climbs away from the
  // ground and must miss.
  ASSERT_TRUE(terrain->Intersect(100, 60, 300, 1, -1, 0, hit));
  EXPECT_NEAR(hit.y, 10.0f, 2.5f);
  EXPECT_NEAR(hit.x, 150.0f, 2.5f);
  EXPECT_FALSE(terrain->Intersect(100, 60, 300, 1, 1, 0, hit));
}

}  // namespace
}  // namespace test
