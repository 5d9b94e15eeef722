#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "physics/QuadTree.h"
#include "physics/QuadTreeComp.h"
#include "support/EngineHost.h"
#include "zaxel/Cog.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// An object with nothing but a quad-tree entry, made outside cog control.
class Spot : public CogOf<Spot, PositionalCog> {
 public:
  static void Register(CogClass&) {}
  Spot(float x, float z, float radius) : quad(radius) {
    Position = Vector3(x, 0.0f, z);
    quad.SetOwner(this);
  }
  QuadTreeComp quad;
};

class QuadTreeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    spots.clear();
    QuadTree::Clear();
  }

  Spot& Add(float x, float z, float radius) {
    spots.push_back(std::make_unique<Spot>(x, z, radius));
    return *spots.back();
  }

  // Every node's count of components below it equals the components placed
  // in its subtree.
  static uint32_t CheckCounts(uint32_t level, uint32_t col, uint32_t row) {
    const QuadTreeNode* node = QuadTree::GetNode(level, col, row);
    uint32_t below = 0;
    if (level + 1 < QuadTree::GetDepth()) {
      for (uint32_t k = 0; k < 4; ++k) below += CheckCounts(level + 1, 2 * col + (k & 1), 2 * row + (k >> 1));
    }
    EXPECT_EQ(node->descendants, below) << "level " << level << " (" << col << ", " << row << ")";
    for (size_t i = 0; i < node->entries.size(); ++i) {
      const QuadTreeComp* comp = node->entries[i];
      EXPECT_EQ(comp->GetLevel(), static_cast<int32_t>(level));
      EXPECT_EQ(comp->GetColumn(), static_cast<int32_t>(col));
      EXPECT_EQ(comp->GetRow(), static_cast<int32_t>(row));
    }
    return below + static_cast<uint32_t>(node->entries.size());
  }

  static std::vector<QuadTreeComp*> Query(const Spot& spot) {
    std::vector<QuadTreeComp*> out;
    QuadTree::Query(&spot.quad, out);
    return out;
  }

  std::vector<std::unique_ptr<Spot>> spots;
  test::ThrowingAsserts throwing;
};

TEST_F(QuadTreeTest, EachRadiusGoesToTheLevelWhoseCellFitsIt) {
  ASSERT_TRUE(QuadTree::Init(5));
  QuadTree::BuildTree(642.5f);
  struct Case {
    float radius;
    int32_t level;
  };
  // 642.5 / 20 = 32.1: level 5, limited to the deepest (4); 100: cell 160.6.
  const Case cases[] = {{20.0f, 4}, {100.0f, 2}, {642.5f / 16.0f, 4}, {642.5f / 8.0f, 3}, {80.4f, 2},
                        {0.0f, 4},  {1000.0f, 0}, {-3.0f, 0},          {kNaN, 0}};
  for (const Case& c : cases) {
    Spot& spot = Add(300.0f, 300.0f, c.radius);
    EXPECT_TRUE(spot.quad.IsPlaced()) << c.radius;
    EXPECT_EQ(spot.quad.GetLevel(), c.level) << c.radius;
  }
  CheckCounts(0, 0, 0);
}

TEST_F(QuadTreeTest, CellsTruncateTowardZeroAndOutsideIsNotPlaced) {
  ASSERT_TRUE(QuadTree::Init(5));
  QuadTree::BuildTree(640.0f);  // level 4: cells of 40
  Spot& nearEdge = Add(-1.0f, 5.0f, 40.0f);
  EXPECT_TRUE(nearEdge.quad.IsPlaced());
  EXPECT_EQ(nearEdge.quad.GetColumn(), 0);
  for (Vector3 outside : {Vector3(-40, 0, 5), Vector3(640, 0, 5), Vector3(5, 0, 1e30f), Vector3(kNaN, 0, 5)}) {
    Spot& spot = Add(outside.x, outside.z, 40.0f);
    EXPECT_FALSE(spot.quad.IsPlaced());
    EXPECT_EQ(spot.quad.GetLevel(), -1);
    EXPECT_TRUE(spot.quad.IsInTree());  // still waiting in the entries
  }
  // A world of no size places nothing, whatever the radius.
  QuadTree::BuildTree(0.0f);
  for (const auto& spot : spots) EXPECT_FALSE(spot->quad.IsPlaced());
  Add(0.0f, 0.0f, 0.0f);
  EXPECT_FALSE(spots.back()->quad.IsPlaced());
}

TEST_F(QuadTreeTest, QueriesFindEveryOverlapThatABruteForceFinds) {
  ASSERT_TRUE(QuadTree::Init(5));
  const float world = 640.0f;
  QuadTree::BuildTree(world);
  SeedRandom(7);
  // Radii up to half the deepest cell, and a few large ones for the upper levels.
  for (int i = 0; i < 300; ++i) Add(RandomFloat(0, world), RandomFloat(0, world), RandomFloat(0.5f, 20.0f));
  for (int i = 0; i < 5; ++i) Add(RandomFloat(0, world), RandomFloat(0, world), RandomFloat(60.0f, 200.0f));

  auto checkAgainstBruteForce = [&] {
    CheckCounts(0, 0, 0);
    for (const auto& a : spots) {
      if (!a->quad.IsPlaced()) continue;
      std::vector<QuadTreeComp*> found = Query(*a);
      std::set<QuadTreeComp*> unique(found.begin(), found.end());
      EXPECT_EQ(unique.size(), found.size()) << "a component listed twice";
      for (const auto& b : spots) {
        if (!b->quad.IsPlaced()) continue;
        float dx = a->Position.x - b->Position.x, dz = a->Position.z - b->Position.z;
        // The tree's promise: a neighbour is found whenever it overlaps with
        // at most half its cell as its radius (all small ones do).
        float cell = world / static_cast<float>(1 << b->quad.GetLevel());
        float reach = a->quad.GetRadius() + std::min(b->quad.GetRadius(), cell / 2.0f);
        if (dx * dx + dz * dz < reach * reach) {
          EXPECT_TRUE(unique.count(&b->quad)) << "missed an overlap";
        }
      }
    }
  };
  checkAgainstBruteForce();

  // Moving, resizing and removing keep the counts and the queries right.
  for (size_t i = 0; i < spots.size(); i += 3) {
    spots[i]->Position.x = std::clamp(spots[i]->Position.x + RandomFloat(-60, 60), 0.0f, world - 1.0f);
    spots[i]->Position.z = std::clamp(spots[i]->Position.z + RandomFloat(-60, 60), 0.0f, world - 1.0f);
    QuadTree::Move(&spots[i]->quad);
  }
  for (size_t i = 1; i < spots.size(); i += 7) QuadTree::Update(&spots[i]->quad, RandomFloat(0.5f, 20.0f));
  for (size_t i = 2; i < spots.size(); i += 11) QuadTree::Remove(&spots[i]->quad);
  checkAgainstBruteForce();
}

TEST_F(QuadTreeTest, AQueryOnAChildsEnlargedEdgeLeavesItOut) {
  ASSERT_TRUE(QuadTree::Init(2));
  QuadTree::BuildTree(100.0f);  // level 1: cells of 50, centres at 25 and 75
  Spot& inRightCell = Add(80.0f, 20.0f, 50.0f);
  ASSERT_EQ(inRightCell.quad.GetLevel(), 1);
  ASSERT_EQ(inRightCell.quad.GetColumn(), 1);
  // |24 - 75| = 51 = radius 1 + cell 50: strictly not inside.
  Spot& onEdge = Add(24.0f, 25.0f, 1.0f);
  std::vector<QuadTreeComp*> found = Query(onEdge);
  EXPECT_EQ(std::count(found.begin(), found.end(), &inRightCell.quad), 0);
  onEdge.Position.x = 24.5f;
  found = Query(onEdge);
  EXPECT_EQ(std::count(found.begin(), found.end(), &inRightCell.quad), 1);
}

// The node walk as the tree defines it: every child whose doubled square,
// grown by the radius, holds the point, depth first, children in the order
// (2c, 2r), (2c + 1, 2r), (2c, 2r + 1), (2c + 1, 2r + 1).
void WalkBelow(uint32_t level, uint32_t col, uint32_t row, float x, float z, float radius,
               std::vector<QuadTreeComp*>& out) {
  if (level >= QuadTree::GetDepth()) return;
  const float reach = radius + QuadTree::GetWorldSize() / static_cast<float>(1u << level);
  for (uint32_t k = 0; k < 4; ++k) {
    const QuadTreeNode* node = QuadTree::GetNode(level, 2 * col + (k & 1), 2 * row + (k >> 1));
    if (!(std::fabs(x - node->centreX) < reach && std::fabs(z - node->centreZ) < reach)) continue;
    out.insert(out.end(), node->entries.begin(), node->entries.end());
    if (node->descendants != 0) WalkBelow(level + 1, 2 * col + (k & 1), 2 * row + (k >> 1), x, z, radius, out);
  }
}

TEST_F(QuadTreeTest, QueriesListTheCandidatesInTheOrderOfTheNodeWalk) {
  ASSERT_TRUE(QuadTree::Init(6));
  const float world = 642.5f;
  QuadTree::BuildTree(world);
  SeedRandom(11);
  // Points on the enlarged edges of nodes (radius 1 plus the level's cell
  // from a centre), outside the world and not finite, besides random ones.
  std::vector<Vector3> points;
  for (uint32_t level = 1; level < 6; ++level) {
    const float cell = world / static_cast<float>(1u << level);
    points.push_back({cell / 2.0f + 1.0f + cell, 0.0f, 3.0f * cell / 2.0f - 1.0f - cell});
    points.push_back({std::nextafter(cell / 2.0f + 1.0f + cell, 0.0f), 0.0f, cell});
  }
  for (Vector3 p : {Vector3(-1, 0, 5), Vector3(-80, 0, 300), Vector3(world + 30, 0, world), Vector3(kNaN, 0, 10),
                    Vector3(10, 0, std::numeric_limits<float>::infinity()), Vector3(1e30f, 0, -1e30f)}) {
    points.push_back(p);
  }
  for (int i = 0; i < 300; ++i) points.push_back({RandomFloat(-20, world + 20), 0.0f, RandomFloat(-20, world + 20)});
  // The probe stays outside the world, so it is in no node: it asks from
  // each point without changing what the tree holds.
  Spot& probe = Add(-1000.0f, -1000.0f, 1.0f);
  auto expectTheWalk = [&](const char* population) {
    for (float radius : {0.0f, 1.0f, 7.5f, 45.0f, 900.0f, -15.0f, kNaN}) {
      QuadTree::Update(&probe.quad, radius);
      ASSERT_FALSE(probe.quad.IsPlaced());
      for (const Vector3& p : points) {
        probe.Position = p;
        std::vector<QuadTreeComp*> expected(QuadTree::GetNode(0, 0, 0)->entries);
        WalkBelow(1, 0, 0, p.x, p.z, radius, expected);
        EXPECT_EQ(Query(probe), expected) << population << ", radius " << radius << " at " << p.x << ", " << p.z;
        probe.Position = Vector3(-1000.0f, 0.0f, -1000.0f);
      }
    }
  };
  // All on the deepest level first, then on many levels.
  for (int i = 0; i < 400; ++i) Add(RandomFloat(0, world), RandomFloat(0, world), RandomFloat(0.5f, 10.0f));
  expectTheWalk("one level");
  for (int i = 0; i < 100; ++i) Add(RandomFloat(0, world), RandomFloat(0, world), RandomFloat(10.0f, 30.0f));
  for (int i = 0; i < 8; ++i) Add(RandomFloat(0, world), RandomFloat(0, world), RandomFloat(60.0f, 700.0f));
  expectTheWalk("many levels");
}

TEST_F(QuadTreeTest, MovingRefilesWithinTheLevelAndLeavingTheWorldRemoves) {
  ASSERT_TRUE(QuadTree::Init(3));
  QuadTree::BuildTree(400.0f);  // level 2: cells of 100
  Spot& spot = Add(150.0f, 150.0f, 100.0f);
  ASSERT_EQ(spot.quad.GetLevel(), 2);
  const QuadTreeNode* start = QuadTree::GetNode(2, 1, 1);
  ASSERT_EQ(start->entries.size(), 1u);

  spot.Position.x = 199.0f;  // same cell: nothing changes
  QuadTree::Move(&spot.quad);
  EXPECT_EQ(start->entries.size(), 1u);

  spot.Position.x = 250.0f;  // across the edge into (2, 1), whose parent is (1, 0)
  QuadTree::Move(&spot.quad);
  EXPECT_TRUE(start->entries.empty());
  EXPECT_EQ(QuadTree::GetNode(2, 2, 1)->entries.size(), 1u);
  EXPECT_EQ(QuadTree::GetNode(1, 0, 0)->descendants, 0u);
  EXPECT_EQ(QuadTree::GetNode(1, 1, 0)->descendants, 1u);
  EXPECT_EQ(QuadTree::GetNode(0, 0, 0)->descendants, 1u);
  CheckCounts(0, 0, 0);

  spot.Position.x = 450.0f;  // out of the world: out of the tree for good
  QuadTree::Move(&spot.quad);
  EXPECT_FALSE(spot.quad.IsInTree());
  EXPECT_FALSE(spot.quad.IsPlaced());
  EXPECT_EQ(QuadTree::EntryCount(), 0u);
  spot.Position.x = 250.0f;
  QuadTree::Move(&spot.quad);
  EXPECT_FALSE(spot.quad.IsInTree());
  QuadTree::Update(&spot.quad, 100.0f);  // only an Update brings it back
  EXPECT_TRUE(spot.quad.IsPlaced());
  CheckCounts(0, 0, 0);
}

TEST_F(QuadTreeTest, BuildingAgainClearingAndInitResetEveryPlacement) {
  ASSERT_TRUE(QuadTree::Init(4));
  Spot& waiting = Add(100.0f, 100.0f, 10.0f);
  EXPECT_FALSE(waiting.quad.IsPlaced());  // inserted before the build: waits
  QuadTree::BuildTree(800.0f);
  EXPECT_TRUE(waiting.quad.IsPlaced());
  EXPECT_EQ(waiting.quad.GetColumn(), 1);  // level 3: cells of 100

  QuadTree::BuildTree(160.0f);  // a new size re-places everything
  EXPECT_EQ(waiting.quad.GetColumn(), 5);  // level 3: cells of 20
  CheckCounts(0, 0, 0);

  EXPECT_FALSE(QuadTree::Init(0));
  EXPECT_FALSE(QuadTree::Init(QuadTree::kMaxDepth + 1));
  EXPECT_TRUE(waiting.quad.IsPlaced());  // refused inits change nothing

  ASSERT_TRUE(QuadTree::Init(3));
  EXPECT_FALSE(waiting.quad.IsPlaced());
  EXPECT_EQ(waiting.quad.GetLevel(), -1);
  QuadTree::BuildTree(160.0f);
  EXPECT_TRUE(waiting.quad.IsPlaced());

  QuadTree::Clear();
  EXPECT_FALSE(QuadTree::IsInitialized());
  EXPECT_FALSE(waiting.quad.IsPlaced());
  EXPECT_TRUE(waiting.quad.IsInTree());
  std::vector<QuadTreeComp*> found;
  QuadTree::Query(&waiting.quad, found);
  EXPECT_TRUE(found.empty());

  FatalError error = test::ExpectFatal([] { QuadTree::BuildTree(100.0f); });
  EXPECT_EQ(error.expression, "initialized");
  EXPECT_EQ(error.location, "QuadTreeImpInit Line Number 72");
  EXPECT_EQ(error.message, "Error: Must init tree before calling BuildTree.");
}

}  // namespace
