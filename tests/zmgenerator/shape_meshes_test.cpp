// The shape meshes the build stages for the game, read the way the game's
// mesh reader reads them: the last object's vertices and the top-level order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numeric>

#include "tools/zmgenerator/ByteOrder.h"

namespace {

// What the reader keeps of a file: the vertices of the last vertex list, in the game's axes, and
// the entries of the top-level order chunk, which stay empty if there is none.
struct GameMesh {
  bool opened = false;
  std::vector<std::array<float, 3>> vertices;
  std::vector<int> order;
};

// Walks the chunks of [begin, end): vertex lists replace the vertices read before.
void ReadChunks(const uint8_t* begin, const uint8_t* end, GameMesh& mesh, bool topLevel) {
  while (end - begin >= 6) {
    const uint16_t id = bytes::ReadU16(begin);
    const uint32_t length = bytes::ReadU32(begin + 2);
    // A length below the six header bytes would step into the same header again, and 0 would loop
    // forever. A failed ASSERT leaves only the current call, which is why the mesh is filled
    // through a reference and the function returns void.
    ASSERT_GE(length, 6u);
    ASSERT_LE(length, static_cast<std::size_t>(end - begin));
    const uint8_t* data = begin + 6;
    const uint8_t* next = begin + length;
    // The order chunk counts only beside the main chunk; nested ones are skipped. Its length is 6
    // header bytes, 4 for the count and 4 per entry, so three entries make 22.
    if (topLevel && id == 0x4E4E) {
      const uint32_t count = bytes::ReadU32(data);
      ASSERT_EQ(length, 10 + 4 * count);
      for (uint32_t i = 0; i < count; ++i) mesh.order.push_back(static_cast<int>(bytes::ReadU32(data + 4 + 4 * i)));
    } else if (id == 0x4D4D || id == 0x3D3D || id == 0x4100) {
      // These chunks hold nothing but further chunks, so their data is walked directly.
      ReadChunks(data, next, mesh, false);
    } else if (id == 0x4000) {
      // An object starts with its zero-terminated name; its chunks follow the zero.
      ReadChunks(std::find(data, next, 0) + 1, next, mesh, false);
    } else if (id == 0x4110) {
      const uint16_t count = bytes::ReadU16(data);
      mesh.vertices.clear();
      for (uint16_t v = 0; v < count; ++v) {
        const uint8_t* p = data + 2 + 12 * v;
        // Swaps the file's y and z and negates the new z: (1, 2, 3) becomes (1, 3, -2).
        mesh.vertices.push_back({bytes::ReadF32(p), bytes::ReadF32(p + 8), -bytes::ReadF32(p + 4)});
      }
    }
    begin = next;
  }
}

// A missing file gives no bytes and thus an empty mesh without a failure, so callers check opened
// or the vertices themselves.
GameMesh ReadStaged(const std::string& name) {
  GameMesh mesh;
  std::ifstream in(std::string(QV_STAGED_GAME_DIR) + "/" + name, std::ios::binary);
  mesh.opened = in.good();
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ReadChunks(file.data(), file.data() + file.size(), mesh, true);
  return mesh;
}

TEST(ShapeMeshes, EveryZMMeshOrdersAllItsVerticesOnce) {
  struct Case {
    const char* file;
    std::size_t minVertices;
  };
  const Case cases[] = {
      {"DmMeshes/SmallGeosphere.ZM", 642},
      {"DmMeshes/hat.zm", 300},
      {"DmMeshes/FerolanLogo.ZM", 900},  // one vertex for each boid of the intro
      {"DmMeshes/Oktavel.ZM", 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    GameMesh mesh = ReadStaged(c.file);
    ASSERT_TRUE(mesh.opened);
    EXPECT_GE(mesh.vertices.size(), c.minVertices);
    ASSERT_EQ(mesh.order.size(), mesh.vertices.size());
    // Sorted, the order must read 0, 1, 2 and so on. {0, 2, 1} passes; {0, 1, 1} has the right
    // size but repeats one vertex and misses another.
    std::vector<int> sorted = mesh.order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> every(mesh.vertices.size());
    std::iota(every.begin(), every.end(), 0);
    EXPECT_EQ(sorted, every);
  }
}

// Without an order chunk the file is plain 3DS. Its vertices must lie on a sphere of radius 10
// around the origin.
TEST(ShapeMeshes, TheDefaultGeosphereIsAPlain3DSFile) {
  GameMesh mesh = ReadStaged("DmMeshes/geosphere.3ds");
  ASSERT_TRUE(mesh.opened);
  EXPECT_EQ(mesh.vertices.size(), 162u);
  EXPECT_TRUE(mesh.order.empty());
  for (const auto& v : mesh.vertices) EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 10.0f, 1e-3f);
}

TEST(ShapeMeshes, LogosFaceTheIntroCamera) {
  for (const char* file : {"DmMeshes/FerolanLogo.ZM", "DmMeshes/Oktavel.ZM"}) {
    SCOPED_TRACE(file);
    GameMesh mesh = ReadStaged(file);
    ASSERT_FALSE(mesh.vertices.empty());
    float top = -1e9f, bottom = 1e9f;
    for (const auto& v : mesh.vertices) {
      // This z is the file's y negated; a resulting -0.0 still compares equal to 0.
      EXPECT_EQ(v[2], 0.0f);  // flat in the x-y plane, seen along z
      top = std::max(top, v[1]);
      bottom = std::min(bottom, v[1]);
    }
    EXPECT_GT(top - bottom, 150.0f);
  }
}

}  // namespace
