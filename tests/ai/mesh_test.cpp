// Shape meshes: the reader on files ZMGenerator wrote and on broken ones,
// and the Attachables that share them through the AI module's manager.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ai/AITestSupport.h"
#include "ai/DMMesh.h"
#include "tools/zmgenerator/Program.h"
#include "zaxel/Console.h"
#include "zmgenerator/ChunkBytes.h"

namespace aitest {
namespace {

using namespace chunkbytes;

// LoadBytes hands back a raw pointer that the caller owns. The unique_ptr deletes the mesh
// directly, so tests that use this helper neither call Release nor depend on Refcount to free it.
std::unique_ptr<DMMesh> Read(const std::string& bytes, std::string* fault = nullptr) {
  return std::unique_ptr<DMMesh>(
      DMMeshReader::LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), fault));
}

// Two faces over four vertices. Vertex 1 has three different coordinates, so a swapped or negated
// axis shows in the result, and the first face starts at vertex 2, so an order that merely counted
// up from 0 would be noticed.
std::string Square() {
  return Main(Chunk(0x0002, U32(3)) +
              Editor(Object("sq", TriMesh(Vertices({{0, 0, 0}, {1, 2, 3}, {4, 0, 0}, {0, 4, 0}}) +
                                          Faces({{2, 0, 1}, {2, 1, 3}})))));
}

class MeshTest : public ::testing::Test {
 protected:
  AIWorld world;
};

TEST_F(MeshTest, AFileZMGeneratorWroteGivesItsVerticesInGameAxesAndTheOrder) {
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // generator opens the file.
  std::ofstream("square.3ds", std::ios::binary) << Square();
  std::ostringstream progress;
  const char* argv[] = {"ZMGenerator", "square.3ds"};
  ASSERT_EQ(RunZMGenerator(2, argv, progress), 0) << progress.str();

  DMMesh* mesh = nullptr;
  DMMeshReader reader;
  reader.LoadFile(mesh, "square.3ds.ZM");
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->vertices.size(), 4u);
  // A file point (x, y, z) becomes (x, z, -y): (1, 2, 3) turns into (1, 3, -2), and (0, 4, 0) into
  // (0, 0, -4).
  EXPECT_EQ(mesh->vertices[1], Vector3(1, 3, -2));
  EXPECT_EQ(mesh->vertices[3], Vector3(0, 0, -4));
  ASSERT_EQ(mesh->order.size(), 4u);
  EXPECT_EQ(mesh->order[0], 2);  // the first corner of the first face
  // Sorting a copy shows that the order names each vertex once, without pinning the sequence after
  // its first entry.
  std::vector<int32_t> sorted = mesh->order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int32_t>{0, 1, 2, 3}));
  mesh->Release();

  // The plain 3DS file has no order.
  reader.LoadFile(mesh, "square.3ds");
  EXPECT_EQ(mesh->vertices.size(), 4u);
  EXPECT_TRUE(mesh->order.empty());
  mesh->Release();
}

TEST_F(MeshTest, BrokenFilesGiveWhatTheirBytesHold) {
  const std::string vertices = Vertices({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  // The vertex list ends the file, so the case that cuts 7 bytes reaches into the third 12-byte
  // vertex and leaves two whole ones.
  const std::string whole = Main(Editor(Object("a", TriMesh(vertices))));
  // Far deeper than any stack would take, one editor chunk inside the next.
  const std::string deepest = Vertices({{7, 0, 0}});
  const uint32_t depth = 200000;
  std::string nested;
  // A length counts its own 6-byte header and all that follows inside it. The outermost covers all
  // 200000 headers plus the vertex chunk, the innermost 6 bytes plus that chunk. Every length is
  // therefore right, and depth is the one thing the reader can object to.
  for (uint32_t i = 0; i < depth; ++i)
    nested += U16(0x3D3D) + U32(static_cast<uint32_t>(deepest.size()) + 6 * (depth - i));
  nested += deepest;
  // Each keeps what its bytes hold; the fault is the first one the reader
  // meets (none for a file that is merely short of content).
  struct Case {
    const char* name;
    std::string bytes;
    size_t vertices;
    std::vector<int32_t> order;
    const char* fault;
  };
  // Counts give way to the bytes present: 60000 vertices with 12 bytes behind them yield one, and
  // 2^31 order entries with 8 bytes yield two. Order entries are kept when they lie from 0 up to
  // the number of vertices: with three vertices, {0, -1, 3, 2, 2^30, 1} loses -1, 3 and 2^30 and
  // keeps 0, 2, 1 in their sequence. With two objects the order is checked against the two
  // vertices that remain, so {3, 0, 1, 2} becomes {0, 1}.
  const Case cases[] = {
      {"empty", "", 0, {}, "the file is empty"},
      {"a header alone", ChunkWithLength(0x4D4D, 6, ""), 0, {}, ""},
      {"half a header", whole.substr(0, 3), 0, {}, "it ends inside a chunk header"},
      {"cut in the vertex list",
       whole.substr(0, whole.size() - 7),
       2,
       {},
       "a chunk runs past the end of the file"},
      {"main longer than the file",
       ChunkWithLength(0x4D4D, 0xFFFFFFF0u, Editor(Object("a", TriMesh(vertices)))),
       3,
       {},
       "a chunk runs past the end of the file"},
      {"lengths below a header",
       ChunkWithLength(0x4D4D, 2, "") + whole + Order({2, 1}),
       3,
       {2, 1},
       "a chunk length is shorter than its header"},
      {"a vertex count past the chunk",
       Main(Editor(Object("a", TriMesh(ChunkWithLength(0x4110, 6 + 2 + 12,
                                                       U16(60000) + F32(1) + F32(2) + F32(3)))))),
       1,
       {},
       "a vertex list counts 60000 entries and holds 1"},
      {"an order count of 2^31",
       whole + ChunkWithLength(0x4E4E, 6 + 4 + 8, U32(0x80000000u) + U32(0) + U32(2)),
       3,
       {0, 2},
       "the vertex order counts 2147483648 entries and holds 2"},
      {"order entries out of range",
       whole + Order({0, -1, 3, 2, 1 << 30, 1}),
       3,
       {0, 2, 1},
       "3 order entries index no vertex and were dropped"},
      {"a name without its end",
       Main(Editor(Chunk(0x4000, "nameless"))),
       0,
       {},
       "an object's name has no end"},
      {"nested too deep", nested, 0, {}, "chunks are nested too deep"},
      // The order was made for the first object; the last one's vertices stay.
      {"two objects",
       Main(Editor(Object("a", TriMesh(Vertices({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}))) +
                   Object("b", TriMesh(Vertices({{5, 0, 0}, {6, 0, 0}}))))) +
           Order({3, 0, 1, 2}),
       2,
       {0, 1},
       "2 order entries index no vertex and were dropped"},
      {"whole", whole + Order({2, 0, 1}), 3, {2, 0, 1}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A starting text that no case expects makes the reader write the fault even when there is
    // none; an untouched string would fail the comparison with "".
    std::string fault = "unset";
    std::unique_ptr<DMMesh> mesh = Read(c.bytes, &fault);
    EXPECT_EQ(mesh->vertices.size(), c.vertices);
    EXPECT_EQ(mesh->order, c.order);
    // A new mesh starts with one reference, which belongs to whoever asked for it.
    EXPECT_EQ(mesh->Refcount, 1);
    EXPECT_EQ(fault, c.fault);
  }
}

// The meshes the game ships read without a fault (so without a console line).
TEST_F(MeshTest, TheShippedMeshesReadWithoutAFault) {
  for (const char* name : {"DmMeshes/FerolanLogo.ZM", "DmMeshes/Oktavel.ZM", "DmMeshes/SmallGeosphere.ZM",
                           "DmMeshes/hat.zm", "DmMeshes/geosphere.3ds"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(QV_GAME_DIR) + "/" + name, std::ios::binary);
    // Without this stop a file that did not open would go on as empty bytes and be reported as a
    // reader fault.
    ASSERT_TRUE(in.is_open());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string fault = "unset";
    std::unique_ptr<DMMesh> mesh = Read(bytes.str(), &fault);
    EXPECT_FALSE(mesh->vertices.empty());
    EXPECT_EQ(fault, "");
  }
}

// One console line names the file and its fault; a file that cannot be
// read (a folder in its place) gives no mesh and a line too, and an intact
// file none.
TEST_F(MeshTest, ADamagedOrUnreadableFileIsNamedOnTheConsole) {
  const std::string whole =
      Main(Editor(Object("a", TriMesh(Vertices({{1, 0, 0}, {2, 0, 0}}))))) + Order({1, 0});
  std::ofstream("whole.ZM", std::ios::binary) << whole;
  // The order chunk takes 18 bytes: a 6-byte header, a 4-byte count and two 4-byte entries. Seven
  // more leave 5 of the second vertex's 12 bytes, so one vertex survives.
  std::ofstream("cut.ZM", std::ios::binary)
      << whole.substr(0, whole.size() - 18 - 7);  // no order, half a vertex less
  std::filesystem::create_directory("folder.ZM");
  // Counts the console lines that contain the text anywhere, so a bare file name matches whatever
  // message mentions it.
  auto linesWith = [](const std::string& text) {
    size_t n = 0;
    for (const std::string& line : GetConsole().GetLines()) n += line.find(text) != std::string::npos;
    return n;
  };
  DMMeshReader reader;
  DMMesh* mesh = nullptr;
  reader.LoadFile(mesh, "whole.ZM");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(linesWith("whole.ZM"), 0u);
  mesh->Release();

  // Release leaves the old address in the pointer. Clearing it lets the null check below tell
  // whether this load delivered a mesh.
  mesh = nullptr;
  reader.LoadFile(mesh, "cut.ZM");
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->vertices.size(), 1u);
  EXPECT_EQ(
      linesWith(
          "cut.ZM: a chunk runs past the end of the file; the mesh keeps 1 vertices and 0 order entries"),
      1u);
  mesh->Release();

  mesh = nullptr;
  reader.LoadFile(mesh, "folder.ZM");
  EXPECT_EQ(mesh, nullptr);
  EXPECT_EQ(linesWith("folder.ZM: is a folder; no mesh"), 1u);
}

TEST_F(MeshTest, AttachablesShareOneMeshAndAMissingFileGivesNone) {
  WriteMeshFile("DmMeshes/Shape.ZM", {{1, 0, 0}, {0, 1, 0}}, {1, 0});
  // The name is set in the callback given to Make, and the mesh can be asked for as soon as Make
  // returns, with no frame run in between.
  auto make = [&](const std::string& file) {
    return world.Make<TargetCog>(Vector3(),
                                 [&](TargetCog& cog) { cog.attachable.MeshFileName = file; });
  };
  TargetCog* a = make("DmMeshes/Shape.ZM");
  TargetCog* b = make("DmMeshes/Shape.ZM");
  const DMMesh* mesh = a->attachable.GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(b->attachable.GetMesh(), mesh);
  EXPECT_EQ(mesh->Refcount, 3);  // two holders and the manager
  EXPECT_EQ(mesh->order, (std::vector<int32_t>{1, 0}));
  world.Destroy(a);
  // Destroying the first cog gives its reference back at once, which leaves the second cog and the
  // manager.
  EXPECT_EQ(b->attachable.GetMesh()->Refcount, 2);

  b->attachable.SetMesh("DmMeshes/Shape.ZM");  // the same name: nothing
  EXPECT_EQ(b->attachable.GetMesh(), mesh);
  EXPECT_EQ(mesh->Refcount, 2);

  TargetCog* missing = make("DmMeshes/Nowhere.ZM");
  EXPECT_EQ(missing->attachable.GetMesh(), nullptr);
  // A failed load leaves no entry behind, so the manager still counts just Shape.ZM.
  EXPECT_EQ(world.ai().GetMeshManager().Find("DmMeshes/Nowhere.ZM"), nullptr);
  EXPECT_EQ(world.ai().GetMeshManager().Size(), 1u);

  WriteMeshFile("DmMeshes/Other.ZM", {{0, 0, 1}}, {0});
  b->attachable.SetMesh("DmMeshes/Other.ZM");
  EXPECT_EQ(b->attachable.MeshFileName, "DmMeshes/Other.ZM");
  EXPECT_EQ(b->attachable.GetMesh()->vertices, std::vector<Vector3>{Vector3(0, 0, 1)});
  // The old pointer can still be read because the manager's own reference keeps that mesh alive
  // after the last attachable moved on.
  EXPECT_EQ(mesh->Refcount, 1);  // only the manager holds the first now

  b->attachable.SetHolder(77);
  // A release takes effect only with the ID of the current holder: 78 leaves 77 in place, and 77
  // resets it to 0.
  b->attachable.ReleaseHolder(78);
  EXPECT_EQ(b->attachable.GetHolder(), 77u);
  b->attachable.ReleaseHolder(77);
  EXPECT_EQ(b->attachable.GetHolder(), 0u);
}

TEST_F(MeshTest, AMeshStillHeldAtShutDownIsReportedByName) {
  WriteMeshFile("DmMeshes/Held.ZM", {{1, 0, 0}}, {0});
  world.Make<TargetCog>(Vector3(),
                        [](TargetCog& cog) { cog.attachable.MeshFileName = "DmMeshes/Held.ZM"; });
  // The cog is still alive here, so its reference is outstanding when the module shuts down and
  // the count cannot reach zero.
  FatalError error = test::ExpectFatal([&] { world.ai().ShutDown(); });
  EXPECT_EQ(error.expression, "Refcount==0");
  EXPECT_EQ(error.message,
            "Resource leak not all references released.\nFileName: DmMeshes/Held.ZM");
}

}  // namespace
}  // namespace aitest
