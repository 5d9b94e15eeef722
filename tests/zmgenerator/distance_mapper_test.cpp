/*
 * Checks the vertex order made by DistanceMapper against hand-worked results and against
 * ReferenceDistanceMapper. FastOrder and ReferenceOrder run each mapper on a mesh with a fresh
 * instance, so no state passes between meshes. Small fixtures pin down the rules for both mappers,
 * and the generated meshes then demand equal orders from the two. Progress text and the visiting
 * of each vertex are tested on the fast mapper alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ReferenceDistanceMapper.h"
#include "TestMeshes.h"
#include "tools/zmgenerator/DistanceMapper.h"

namespace {

// The progress text goes to a local stream, which keeps it out of the test output; if asked for,
// it replaces the caller's string rather than adding to it.
std::vector<int> FastOrder(const graphics::Mesh& mesh, std::string* progress = nullptr) {
  std::ostringstream out;
  DistanceMapper mapper;
  mapper.SetProgressStream(out);
  std::vector<int> order;
  mapper.Map(mesh, order);
  if (progress) *progress = out.str();
  return order;
}

std::vector<int> ReferenceOrder(const graphics::Mesh& mesh) {
  std::vector<int> order;
  ReferenceDistanceMapper().Map(mesh, order);
  return order;
}

struct Fixture {
  const char* name;
  graphics::Mesh mesh;
  std::vector<int> expected;
};

// Each expected order begins with the first index of face 0. In the single triangle, vertex 1 lies
// at 1 and vertex 2 at 4, which gives 0, 2, 1. When only vertices at distance 0 or out of reach
// remain, the start is repeated, as in 0, 2, 1, 0.
std::vector<Fixture> SmallFixtures() {
  using testmesh::FromLists;
  return {
      {"single triangle: squared lengths 1 and 4 from the start",
       FromLists({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {{0, 1, 2}}), {0, 2, 1}},
      {"equal largest distances go to the lower number, whatever the face order",
       FromLists({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {-2, 0, 0}}, {{0, 3, 2}, {0, 2, 1}}), {0, 1, 3, 2}},
      {"isolated vertex is never chosen; the order ends with the start",
       FromLists({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {5, 5, 5}}, {{0, 1, 2}}), {0, 2, 1, 0}},
      {"two edges of length 1 (weight 2) are shorter than one of length 2 (weight 4)",
       FromLists({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1.7320508f, 0}}, {{0, 1, 2}, {0, 3, 1}}), {0, 3, 2, 1}},
      {"a vertex coinciding with a chosen one (zero-length edge) is never chosen",
       FromLists({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 2, 0}}, {{0, 1, 2}, {1, 2, 3}}), {0, 2, 1, 0}},
      // The start's zero-length edge puts a 0 in the band: the band pick then
      // passes over it, so vertex 2 is finished (distance 1) before the
      // shorter way through vertices 1 and 3 is seen, and 3 ends up farthest.
      {"a 0 in the band means no pick yet",
       FromLists({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}}, {{0, 1, 2}, {1, 3, 2}}), {0, 3, 2, 0}},
      {"faces start at a vertex other than 0",
       FromLists({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {{1, 2, 0}}), {1, 2, 0}},
      {"a mesh without faces keeps an order of zeros", FromLists({{0, 0, 0}, {1, 0, 0}}, {}), {0, 0}},
  };
}

TEST(DistanceMapper, SmallMeshesGiveTheFarthestPointOrder) {
  for (const Fixture& fixture : SmallFixtures()) {
    SCOPED_TRACE(fixture.name);
    EXPECT_EQ(FastOrder(fixture.mesh), fixture.expected);
    // The reference is held to the same hand-worked orders, so that its agreement with the fast
    // mapper in the later tests carries weight.
    EXPECT_EQ(ReferenceOrder(fixture.mesh), fixture.expected);
  }
}

TEST(DistanceMapper, PrintsProgressEveryHundredVertices) {
  std::string progress;
  // The grid has 25 * 10 = 250 vertices, so lines are due at 100 and 200 and none at the end.
  std::vector<int> order = FastOrder(testmesh::Grid(25, 10, 1.0f, 0.2f, 3), &progress);
  EXPECT_EQ(order.size(), 250u);
  EXPECT_EQ(progress, "Calculating: 100 \\ 250\nCalculating: 200 \\ 250\n");

  FastOrder(testmesh::Grid(11, 9, 1.0f, 0.0f, 1), &progress);  // 99 vertices
  EXPECT_EQ(progress, "");
}

TEST(DistanceMapper, FastOrderEqualsTheDirectOneOnTheCorpus) {
  for (const testmesh::Named& item : testmesh::Corpus()) {
    SCOPED_TRACE(item.name);
    // The orders must match entry by entry, so ties have to be broken the same way too; an equally
    // good but different order fails.
    EXPECT_EQ(FastOrder(item.mesh), ReferenceOrder(item.mesh));
  }
}

TEST(DistanceMapper, FastOrderEqualsTheDirectOneOnRandomSmallMeshes) {
  // Small integer coordinates make ties, coincident vertices and zero-length
  // edges common, so every way through the fast search is taken.
  for (uint32_t seed = 0; seed < 3000; ++seed) {
    const graphics::Mesh mesh = testmesh::RandomSmall(seed);
    // The assertion stops at the first mismatch, and the printed seed is enough to build that mesh
    // again.
    ASSERT_EQ(FastOrder(mesh), ReferenceOrder(mesh)) << "seed " << seed;
  }
}

TEST(DistanceMapper, ConnectedMeshOrderVisitsEveryVertexOnce) {
  const graphics::Mesh sphere = testmesh::Sphere(12, 24, 5.0f);
  std::vector<int> order = FastOrder(sphere);
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  // Sorted, the order must read 0, 1, 2 and so on; a vertex chosen twice would put a wrong number
  // at some position.
  for (int i = 0; i < static_cast<int>(sorted.size()); ++i) ASSERT_EQ(sorted[i], i);
}

}  // namespace
