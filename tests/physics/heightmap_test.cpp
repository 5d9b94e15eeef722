#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "physics/HeightMap.h"

namespace {

constexpr float kCell = 2.5f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

class HeightMapTest : public ::testing::Test {
 protected:
  void TearDown() override { HeightMap::Clear(); }

  // A width x width map whose height is given per grid point.
  template <class HeightOf>
  void Build(int32_t width, HeightOf heightOf) {
    std::vector<float> heights(static_cast<size_t>(width) * width);
    for (int32_t j = 0; j < width; ++j)
      for (int32_t i = 0; i < width; ++i) heights[static_cast<size_t>(j) * width + i] = heightOf(i, j);
    ASSERT_TRUE(HeightMap::InitFromHeights(width, width, kCell, heights.data()));
  }
};

TEST_F(HeightMapTest, CreateRefusesNonPositiveCountsAndSizes) {
  ASSERT_TRUE(HeightMap::Create(4, 3, 2.0f, 3.0f));
  struct Case {
    int32_t width, depth;
    float sizeX, sizeZ;
  };
  for (Case bad : {Case{0, 10, 1, 1}, Case{10, 10, 0, 1}, Case{10, 10, 1, -1}, Case{-3, 10, 1, 1}, Case{10, 10, kNaN, 1}}) {
    EXPECT_FALSE(HeightMap::Create(bad.width, bad.depth, bad.sizeX, bad.sizeZ));
  }
  EXPECT_EQ(HeightMap::GetWidth(), 4);
  EXPECT_EQ(HeightMap::GetDepth(), 3);
  EXPECT_EQ(HeightMap::GetCellSizeX(), 2.0f);
  EXPECT_EQ(HeightMap::GetCellSizeZ(), 3.0f);
  EXPECT_EQ(HeightMap::GetCells()->size(), 12u);
  EXPECT_FLOAT_EQ(HeightMap::GetWorldWidth(), 8.0f);
}

TEST_F(HeightMapTest, CreateKeepsExistingCellsAndClearEmptiesTheMap) {
  ASSERT_TRUE(HeightMap::Create(2, 2, 1.0f, 1.0f));
  (*HeightMap::GetCells())[1].position.y = 7.0f;
  ASSERT_TRUE(HeightMap::Create(2, 3, 1.0f, 1.0f));
  EXPECT_EQ((*HeightMap::GetCells())[1].position.y, 7.0f);
  EXPECT_EQ((*HeightMap::GetCells())[5].position.y, 0.0f);

  HeightMap::Clear();
  EXPECT_FALSE(HeightMap::HasData());
  EXPECT_EQ(HeightMap::GetWidth(), 0);
  EXPECT_EQ(HeightMap::GetCellSizeX(), 0.0f);
  EXPECT_EQ(HeightMap::GetHeight(1.0f, 1.0f), 0.0f);
  Vector3 hit;
  EXPECT_FALSE(HeightMap::RayIntersect(Vector3(5, 10, 5), Vector3(1, -1, 0), hit));
  std::vector<Plane> planes;
  HeightMap::CollisionPlanes(Vector3(1, 0, 1), 5.0f, planes);
  EXPECT_TRUE(planes.empty());
}

TEST_F(HeightMapTest, HeightsAreBilinearAndZeroOutsideTheGrid) {
  Build(5, [](int32_t i, int32_t j) { return 1.0f + i + 10.0f * j; });
  EXPECT_EQ(HeightMap::GetHeight(2 * kCell, 3 * kCell), 33.0f);      // a grid point, exactly
  EXPECT_FLOAT_EQ(HeightMap::GetHeight(2.5f * kCell, kCell), 13.5f);  // halfway along x: the mean
  EXPECT_FLOAT_EQ(HeightMap::GetHeight(kCell, 1.5f * kCell), 17.0f);  // halfway along z
  // x = -0.1: cell -1 (height 0) blended with cell 0 (height 1) at 0.96.
  EXPECT_NEAR(HeightMap::GetHeight(-0.1f, 0.0f), 0.96f, 1e-5f);
  EXPECT_EQ(HeightMap::GetHeight(-3.0f, 0.0f), 0.0f);
  EXPECT_EQ(HeightMap::GetHeight(5 * kCell + 0.1f, 0.0f), 0.0f);
  for (float far : {kNaN, kInf, -kInf, 1e30f, -1e30f}) {
    EXPECT_EQ(HeightMap::GetHeight(far, 2.0f), 0.0f);
    EXPECT_EQ(HeightMap::GetHeight(2.0f, far), 0.0f);
  }
}

TEST_F(HeightMapTest, NormalsPointUpAndFollowTheSlope) {
  Build(4, [](int32_t, int32_t) { return 3.0f; });
  for (int32_t j = 0; j < 4; ++j)
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(HeightMap::CellNormal(i, j), Vector3(0, 1, 0)) << i << "," << j;
  EXPECT_EQ(HeightMap::CellNormal(-1, 99), HeightMap::CellNormal(0, 0));

  // Rising along x by one unit per cell: the normal leans toward -x.
  Build(6, [](int32_t i, int32_t) { return static_cast<float>(i); });
  Vector3 n = HeightMap::NormalAt(3.2f * kCell, 2.6f * kCell);
  Vector3 expected = Vector3(-1.0f, kCell, 0.0f).GetNormalized();
  EXPECT_NEAR(n.x, expected.x, 1e-5f);
  EXPECT_NEAR(n.y, expected.y, 1e-5f);
  EXPECT_NEAR(n.z, 0.0f, 1e-5f);
  EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
  Vector3 faraway = HeightMap::NormalAt(kNaN, 1e30f);
  EXPECT_TRUE(std::isfinite(faraway.x) && std::isfinite(faraway.y));
}

TEST_F(HeightMapTest, PlaneAtTouchesTheGroundUnderThePoint) {
  Build(6, [](int32_t i, int32_t) { return static_cast<float>(i); });
  Vector3 p(3.0f * kCell, 50.0f, 2.0f * kCell);
  Plane plane = HeightMap::PlaneAt(p);
  EXPECT_NEAR(plane.Normal().Length(), 1.0f, 1e-5f);
  Vector3 ground(p.x, HeightMap::GetHeight(p.x, p.z), p.z);
  EXPECT_NEAR(plane.Distance(ground), 0.0f, 1e-4f);
  EXPECT_GT(plane.Distance(p), 0.0f);  // the point above the ground is on the open side
}

TEST_F(HeightMapTest, CollisionPlanesSampleTheGridPointsAroundTheSphere) {
  Build(10, [](int32_t, int32_t) { return 2.0f; });
  std::vector<Plane> planes;
  // Radius 0.1 at (10, y, 10): ci = cj = 4, ri = rj = 1, so i and j in [3, 5).
  HeightMap::CollisionPlanes(Vector3(10.0f, 4.0f, 10.0f), 0.1f, planes);
  ASSERT_EQ(planes.size(), 4u);
  for (const Plane& plane : planes) {
    EXPECT_EQ(plane.Normal(), Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(plane.d, -2.0f);
  }
  // Appends: out is not cleared first.
  HeightMap::CollisionPlanes(Vector3(10.0f, 4.0f, 10.0f), 0.1f, planes);
  EXPECT_EQ(planes.size(), 8u);

  // Near the far edge the last two rows and columns give none: i, j in [7, 8).
  planes.clear();
  HeightMap::CollisionPlanes(Vector3(8.0f * kCell, 0.0f, 8.0f * kCell), 0.1f, planes);
  EXPECT_EQ(planes.size(), 1u);

  // Nothing for spheres that are not finite or lie far outside.
  for (Vector3 centre : {Vector3(kNaN, 0, 5), Vector3(5, 0, kInf), Vector3(-1e30f, 0, 5), Vector3(1e30f, 0, 1e30f)}) {
    planes.clear();
    HeightMap::CollisionPlanes(centre, 1.0f, planes);
    EXPECT_TRUE(planes.empty());
  }
  planes.clear();
  HeightMap::CollisionPlanes(Vector3(5, 0, 5), kNaN, planes);
  EXPECT_TRUE(planes.empty());
}

TEST_F(HeightMapTest, SamplingManyPointsGivesWhatSampleGivesToTheBit) {
  // Points inside, on grid lines and edges, just outside, far outside and
  // not finite, on a hilly map and on one whose cells have no normals yet.
  std::vector<float> xs, zs;
  const float side = 12 * kCell;
  SeedRandom(3);
  for (int k = 0; k < 120; ++k) {
    xs.push_back(RandomFloat(-2.0f * kCell, side + 2.0f * kCell));
    zs.push_back(RandomFloat(-2.0f * kCell, side + 2.0f * kCell));
  }
  for (float edge :
       {0.0f, -0.0f, kCell, 11.0f * kCell, side, -0.1f, side + 0.1f, -2.0f * kCell, 1e30f, -1e30f, kNaN, kInf, -kInf}) {
    xs.push_back(edge), zs.push_back(3.3f);
    xs.push_back(4.1f), zs.push_back(edge);
  }
  xs.push_back(-0.0f), zs.push_back(-0.0f);  // 147 points: not a whole number of fours
  auto expectSample = [&](const char* map) {
    const size_t count = xs.size();
    std::vector<float> heights(count), nx(count), ny(count), nz(count);
    HeightMap::SampleMany(count, xs.data(), zs.data(), heights.data(), nx.data(), ny.data(), nz.data());
    for (size_t k = 0; k < count; ++k) {
      float height;
      Vector3 normal;
      HeightMap::Sample(xs[k], zs[k], height, normal);
      const float many[4] = {heights[k], nx[k], ny[k], nz[k]}, one[4] = {height, normal.x, normal.y, normal.z};
      EXPECT_EQ(std::memcmp(many, one, sizeof(many)), 0) << map << " at " << xs[k] << ", " << zs[k];
    }
  };
  Build(12, [](int32_t i, int32_t j) { return 3.0f * std::sin(i * 0.7f) + 0.5f * j; });
  expectSample("hills");
  HeightMap::Clear();
  ASSERT_TRUE(HeightMap::Create(12, 12, kCell, kCell));
  expectSample("no normals");
}

TEST_F(HeightMapTest, ACellChangedAndRefreshedReachesEveryQuery) {
  // The terrain changes heights through GetCells and refreshes the normals
  // of the changed cells and of their neighbours above.
  Build(8, [](int32_t, int32_t) { return 1.0f; });
  std::vector<HeightCell>& cells = *HeightMap::GetCells();
  cells[3 * 8 + 4].position.y = 6.0f;
  for (auto [i, j] : {std::pair{4, 3}, std::pair{5, 3}, std::pair{4, 4}}) HeightMap::RefreshNormal(i, j);
  EXPECT_EQ(HeightMap::CellHeight(4, 3), 6.0f);
  EXPECT_EQ(HeightMap::GetHeight(4 * kCell, 3 * kCell), 6.0f);
  EXPECT_EQ(HeightMap::CellNormal(5, 3), cells[3 * 8 + 5].normal);
  EXPECT_GT(HeightMap::NormalAt(5 * kCell, 3 * kCell).x, 0.0f);  // leaning away from the raised cell, at -x
  // The grid point's own plane passes through the raised cell.
  std::vector<Plane> planes;
  HeightMap::CollisionPlanes(Vector3(4 * kCell, 6.0f, 3 * kCell), 0.1f, planes);
  ASSERT_EQ(planes.size(), 4u);  // i in [3, 5), j in [2, 4)
  EXPECT_NEAR(planes[3].Distance(Vector3(4 * kCell, 6.0f, 3 * kCell)), 0.0f, 1e-5f);
  EXPECT_NEAR(planes[0].Distance(Vector3(3 * kCell, 1.0f, 2 * kCell)), 0.0f, 1e-5f);
}

// A 20 x 20 map, flat at 1 but with a wall of height 30 at column 12.
class RayTest : public HeightMapTest {
 protected:
  void SetUp() override {
    Build(20, [](int32_t i, int32_t) { return i == 12 ? 30.0f : 1.0f; });
  }
};

TEST_F(RayTest, RaysHitTheFirstColumnThatRisesAboveThem) {
  Vector3 hit;
  // Level at height 10 going +x: the wall at column 12 is the first above it.
  ASSERT_TRUE(HeightMap::RayIntersect(Vector3(3.2f * kCell, 10.0f, 5.0f), Vector3(1, 0, 0), hit));
  EXPECT_FLOAT_EQ(hit.x, 12.2f * kCell);
  EXPECT_FLOAT_EQ(hit.y, 10.0f);
  // Falling steeply onto the flat part before the wall.
  const float ray[6] = {2.0f * kCell, 5.0f, 5.0f, 1.0f, -1.0f, 0.0f};
  ASSERT_TRUE(HeightMap::RayIntersect(ray, hit));
  EXPECT_LT(hit.x, 12.0f * kCell);
  EXPECT_LT(hit.y, 1.0f);
  // Going -x from the right of the wall.
  ASSERT_TRUE(HeightMap::RayIntersect(Vector3(17.0f * kCell, 10.0f, 5.0f), Vector3(-1, 0, 0), hit));
  EXPECT_FLOAT_EQ(hit.x, 12.0f * kCell);
}

TEST_F(RayTest, RaysOffTheMarchedColumnsMiss) {
  Vector3 hit;
  struct Case {
    Vector3 origin, direction;
  };
  const Case misses[] = {
      {Vector3(-20.0f, 10.0f, 5.0f), Vector3(1, 0, 0)},          // left of the grid: moved onto column 0
      {Vector3(100.0f, 10.0f, 5.0f), Vector3(-1, 0, 0)},         // right of it: moved onto column 19
      {Vector3(0.5f, 10.0f, 5.0f), Vector3(1, 0, 0)},            // starting on column 0
      {Vector3(3.0f * kCell, 10.0f, -5.0f), Vector3(1, 0, 0)},   // z outside the grid
      {Vector3(3.0f * kCell, 50.0f, 5.0f), Vector3(1, 0, 0)},    // over everything
  };
  for (const Case& ray : misses) EXPECT_FALSE(HeightMap::RayIntersect(ray.origin, ray.direction, hit));
}

TEST_F(RayTest, AVerticalRayTestsOnlyTheCellUnderItsOrigin) {
  Vector3 hit;
  EXPECT_FALSE(HeightMap::RayIntersect(Vector3(5.2f * kCell, 10.0f, 5.0f), Vector3(0, -1, 0), hit));
  ASSERT_TRUE(HeightMap::RayIntersect(Vector3(12.2f * kCell, 10.0f, 5.0f), Vector3(0, -1, 0), hit));
  EXPECT_EQ(hit, Vector3(12.2f * kCell, 10.0f, 5.0f));
  EXPECT_FALSE(HeightMap::RayIntersect(Vector3(5.2f * kCell, 10.0f, 5.0f), Vector3(0, 0, 0), hit));
}

TEST_F(RayTest, EveryRayEndsWithinTheGrid) {
  // Near-horizontal rays far outside the height band, rays from very far
  // away and rays that are not finite all miss without marching for ever.
  Vector3 hit;
  struct Case {
    Vector3 origin, direction;
  };
  const Case rays[] = {
      {Vector3(3.0f * kCell, -1e6f, 5.0f), Vector3(1, 1e-7f, 0)},
      {Vector3(3.0f * kCell, 1e6f, 5.0f), Vector3(-1, -1e-7f, 0)},
      {Vector3(-1e30f, 10.0f, 5.0f), Vector3(1, 0, 0)},
      {Vector3(1e30f, 10.0f, 5.0f), Vector3(-1, 0, 0)},
      {Vector3(3.0f * kCell, 10.0f, 5.0f), Vector3(kNaN, -1, 0)},
      {Vector3(kInf, 10.0f, 5.0f), Vector3(1, 0, 0)},
  };
  for (const Case& ray : rays) EXPECT_FALSE(HeightMap::RayIntersect(ray.origin, ray.direction, hit));
}

}  // namespace
