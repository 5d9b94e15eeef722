/*
 * Checks what ModelLoader makes of 3DS data built in memory from nested chunks. Load runs a fresh
 * loader on a byte string and returns the success flag, the error text and the model together. The
 * accepted files are checked for axes, faces, texture coordinates, mesh order and indifference to
 * extra chunks. The refused ones must each fail with a message naming the reason, and a last test
 * covers a path that cannot be opened.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ChunkBytes.h"
#include "tools/zmgenerator/ModelLoader.h"

namespace {

using namespace chunkbytes;

struct Loaded {
  bool ok;
  std::string error;
  graphics::Model model;
};

// The error is copied out because the loader ends with this function; the tests print it when a
// load that should succeed does not.
Loaded Load(const std::string& file) {
  Loaded result;
  graphics::ModelLoader loader;
  result.ok = loader.LoadModel(reinterpret_cast<const uint8_t*>(file.data()), file.size(), result.model);
  result.error = loader.Error();
  return result;
}

std::array<float, 3> Position(const graphics::Mesh& mesh, int v) {
  const auto& p = mesh.vertices[v].position;
  return {p[0], p[1], p[2]};
}

TEST(ModelLoader, ReadsVerticesInTheGameAxesFacesAndTexCoords) {
  // The chunk holds a count of 2 and then a u, v pair for each vertex: (0.25, 0.5) and (1, 0).
  const std::string texCoords = Chunk(0x4140, U16(2) + F32(0.25f) + F32(0.5f) + F32(1) + F32(0));
  Loaded loaded = Load(Main(Editor(Object(
      "box", TriMesh(Vertices({{1, 2, 3}, {4, 5, 6}}) + texCoords + Faces({{0, 1, 1}, {1, 0, 0}}))))));
  ASSERT_TRUE(loaded.ok) << loaded.error;
  ASSERT_EQ(loaded.model.meshes.size(), 1u);
  const graphics::Mesh& mesh = *loaded.model.meshes[0];
  // A file point (x, y, z) becomes (x, z, -y), so (1, 2, 3) is read as (1, 3, -2).
  EXPECT_EQ(Position(mesh, 0), (std::array<float, 3>{1, 3, -2}));
  EXPECT_EQ(Position(mesh, 1), (std::array<float, 3>{4, 6, -5}));
  ASSERT_EQ(mesh.faces.size(), 2u);
  EXPECT_EQ(mesh.faces[1].indices[0], 1);
  EXPECT_EQ(mesh.faces[1].indices[2], 0);
  EXPECT_TRUE(mesh.hasTexCoords);
  ASSERT_EQ(mesh.texCoords.size(), 2u);
  EXPECT_EQ(mesh.texCoords[0].v, 0.5f);
}

TEST(ModelLoader, MaterialsKeyframerAndPaddingDoNotChangeTheMesh) {
  const std::string body = TriMesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 2}}) + Faces({{0, 1, 2}}));
  const std::string plain = Main(Editor(Object("tri", body)));
  // Chunks nest here, so the loader has to get past a whole subtree, and the bytes inside it must
  // not be taken for mesh data.
  const std::string material = Chunk(0xAFFF, Chunk(0xA000, "red" + std::string(1, '\0')));
  const std::string keyframer = Chunk(0xB000, Chunk(0xB00A, U16(5) + "frames"));
  // A face list with a face-material chunk, and a vertex list with trailing bytes.
  const std::string decorated = Main(
      Chunk(0x0002, U32(3)) +
      Editor(Chunk(0x3D3E, U32(3)) + material +
             Object("tri", TriMesh(Chunk(0x4110, U16(3) + F32(0) + F32(0) + F32(0) + F32(1) + F32(0) + F32(0) +
                                                     F32(0) + F32(0) + F32(2) + "pad") +
                                   Faces({{0, 1, 2}}, Chunk(0x4130, "red" + std::string(1, '\0') + U16(1) + U16(0))) +
                                   Chunk(0x4160, std::string(48, '\0'))))) +
      keyframer);
  // Both files hold the same triangle, so any difference between the two meshes comes from the
  // added chunks and bytes. The padding after the third vertex lies inside the chunk's length but
  // beyond its count of 3.
  Loaded a = Load(plain), b = Load(decorated);
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_TRUE(b.ok) << b.error;
  ASSERT_EQ(b.model.meshes.size(), 1u);
  const graphics::Mesh &x = *a.model.meshes[0], &y = *b.model.meshes[0];
  ASSERT_EQ(x.vertices.size(), y.vertices.size());
  for (int v = 0; v < 3; ++v) EXPECT_EQ(Position(x, v), Position(y, v));
  EXPECT_EQ(y.faces.size(), 1u);
  EXPECT_EQ(y.faces[0].indices[2], 2);
}

TEST(ModelLoader, KeepsEveryMeshInFileOrder) {
  Loaded loaded = Load(Main(Editor(
      Object("first", TriMesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + Faces({{0, 1, 2}}))) +
      Object("second", TriMesh(Vertices({{7, 0, 0}, {8, 0, 0}, {7, 1, 0}, {9, 9, 9}}) + Faces({{3, 1, 2}}))))));
  ASSERT_TRUE(loaded.ok) << loaded.error;
  ASSERT_EQ(loaded.model.meshes.size(), 2u);
  EXPECT_EQ(loaded.model.meshes[0]->vertices.size(), 3u);
  EXPECT_EQ(loaded.model.meshes[1]->vertices.size(), 4u);
  // Face indices count within their own mesh: 3 is valid here because the second mesh has four
  // vertices, though the first has only three.
  EXPECT_EQ(loaded.model.meshes[1]->faces[0].indices[0], 3);
}

TEST(ModelLoader, AnEmptyMainChunkGivesAModelWithoutMeshes) {
  // The file is a bare header of 6 bytes with length 6; a missing mesh is not an error at this
  // level.
  Loaded loaded = Load(Main(""));
  EXPECT_TRUE(loaded.ok) << loaded.error;
  EXPECT_TRUE(loaded.model.meshes.empty());
}

TEST(ModelLoader, RefusesMalformedFiles) {
  const std::string triangle = TriMesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + Faces({{0, 1, 2}}));
  // The cut cases below start from this valid file, so the cut is the only thing wrong with them.
  const std::string good = Main(Editor(Object("tri", triangle)));
  std::string nested = Editor(Object("tri", triangle));
  // The lengths are correct at each level, so nothing but the depth, 41 nested editor chunks
  // inside the main one, can cause the refusal.
  for (int i = 0; i < 40; ++i) nested = Editor(nested);
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  };
  // The cuts are chosen by size. The face chunk takes the last 16 bytes (6 header, 2 count, 8 for
  // one face), so removing 20 also takes 4 bytes of the vertex list. Keeping 9 bytes leaves the
  // main header and half of the next one. The count of 50 vertices would need 600 bytes where the
  // chunk has 4 left.
  const Case cases[] = {
      {"empty file", "", "too short"},
      {"five bytes", good.substr(0, 5), "too short"},
      {"main chunk shorter than its header", ChunkWithLength(0x4D4D, 5, ""), "shorter than its header"},
      {"file cut inside the vertex list", good.substr(0, good.size() - 20), "file ends inside a chunk"},
      {"file cut inside a header", good.substr(0, 9), "file ends inside a chunk"},
      {"sub-chunk shorter than its header", Main(ChunkWithLength(0x3D3D, 4, "")), "shorter than its header"},
      {"sub-chunk past its parent", Main(ChunkWithLength(0x3D3D, 100, std::string(10, '\0'))),
       "runs past the end of chunk 0x4D4D"},
      {"header across the parent's end", Main("abc"), "header runs past the end"},
      {"vertex list before any mesh", Main(Editor(Object("o", Vertices({{0, 0, 0}})))), "before any mesh"},
      {"face list before any mesh", Main(Editor(Object("o", Faces({{0, 0, 0}})))), "before any mesh"},
      {"texture coordinates before any mesh", Main(Editor(Object("o", Chunk(0x4140, U16(0))))),
       "before any mesh"},
      {"face index out of range",
       Main(Editor(Object("o", TriMesh(Vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + Faces({{0, 1, 3}}))))),
       "uses vertex 3 of 3"},
      {"vertex count beyond its chunk", Main(Editor(Object("o", TriMesh(Chunk(0x4110, U16(50) + F32(1)))))),
       "past the end of chunk 0x4110"},
      {"object name without its terminating zero", Main(Chunk(0x4000, "name")), "past the end of chunk 0x4000"},
      {"chunks nested too deeply", Main(nested), "nested too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded = Load(c.file);
    EXPECT_FALSE(loaded.ok);
    // Only a part of the message is looked for, so its other wording may change; the full text is
    // printed when the reason is absent.
    EXPECT_NE(loaded.error.find(c.reason), std::string::npos) << loaded.error;
  }
}

TEST(ModelLoader, SaysWhenTheFileCannotBeOpened) {
  graphics::Model model;
  graphics::ModelLoader loader;
  std::ostringstream messages;
  // This overload takes a path and a stream for messages, and the failure must show in all three
  // places: the result, the CouldNotOpen flag and one line that names the path.
  EXPECT_FALSE(loader.LoadModel("no/such/file.3ds", model, messages));
  EXPECT_TRUE(loader.CouldNotOpen());
  EXPECT_EQ(messages.str(), "could not open no/such/file.3ds\n");
}

}  // namespace
