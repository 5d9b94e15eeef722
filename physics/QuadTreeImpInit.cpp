// Creating, building and clearing the quad tree's levels.

#include <algorithm>
#include <iterator>

#include "physics/QuadTreeComp.h"
#include "physics/QuadTreeImp.h"
#include "zaxel/Assert.h"

QuadTreeImp& TheQuadTree() {
  static QuadTreeImp tree;
  return tree;
}

bool QuadTreeImp::Init(uint32_t depth) {
  if (depth == 0 || depth > QuadTree::kMaxDepth) return false;
  if (mInitialized) Clear();
  size_t total = 0;
  // Level k has 4^k nodes, so depth 3 needs 1 + 4 + 16 = 21.
  for (uint32_t level = 0; level < depth; ++level) total += size_t(1) << (2 * level);
  mNodes = std::make_unique<QuadTreeNode[]>(total);
  mLevels.assign(depth, {});
  QuadTreeNode* next = mNodes.get();
  for (uint32_t level = 0; level < depth; ++level) {
    size_t count = size_t(1) << (2 * level);
    mLevels[level].reserve(count);
    // Hands out the one block level after level; mNodes owns the nodes and these pointers die with
    // it.
    for (size_t k = 0; k < count; ++k) mLevels[level].push_back(next++);
  }
  mDepth = depth;
  std::fill(std::begin(mLevelEntries), std::end(mLevelEntries), 0u);
  SizeLevels();
  mInitialized = true;
  mBuilt = false;
  ForgetPlacements();
  return true;
}

void QuadTreeImp::BuildTree(float worldSize) {
  if (!mInitialized) {
    Assert("initialized", "QuadTreeImpInit", 72, "Error: Must init tree before calling BuildTree.");
  }
  mWorldSize = worldSize;
  SizeLevels();
  // A rebuild empties the nodes and the components' placements together; dropping only one would
  // list components twice or leave them pointing at nodes that no longer hold them.
  if (mBuilt) {
    EmptyNodes();
    ForgetPlacements();
    mBuilt = false;
  }
  for (uint32_t level = 0; level < mDepth; ++level) {
    uint32_t n = 1u << level;
    float cell = worldSize / static_cast<float>(n);
    for (uint32_t row = 0; row < n; ++row) {
      for (uint32_t col = 0; col < n; ++col) {
        // Nodes lie row by row. On level 2 (n = 4) column 1, row 2 is index 9; in a world of side
        // 100 its centre is (37.5, 62.5).
        QuadTreeNode* node = mLevels[level][row * n + col];
        node->centreX = col * cell + cell / 2.0f;
        node->centreZ = row * cell + cell / 2.0f;
      }
    }
  }
  for (QuadTreeComp* comp : mEntries) Place(comp);
  mBuilt = true;
}

void QuadTreeImp::Clear() {
  // Comes before the nodes are freed, as placed components point into them.
  ForgetPlacements();
  mLevels.clear();
  mNodes.reset();
  std::fill(std::begin(mLevelEntries), std::end(mLevelEntries), 0u);
  mDepth = 0;
  mInitialized = false;
  mBuilt = false;
}

void QuadTreeImp::SizeLevels() {
  for (uint32_t level = 0; level < mDepth; ++level) {
    mCellSize[level] = mWorldSize / static_cast<float>(1u << level);
    mInverseCellSize[level] = 1.0f / mCellSize[level];
  }
}

void QuadTreeImp::EmptyNodes() {
  for (auto& level : mLevels) {
    for (QuadTreeNode* node : level) {
      node->entries.clear();
      node->descendants = 0;
    }
  }
  std::fill(std::begin(mLevelEntries), std::end(mLevelEntries), 0u);
}

// mEntryIndex is kept, so the components stay in mEntries for the next build. Column and row go
// stale and mean nothing while mPlaced is false.
void QuadTreeImp::ForgetPlacements() {
  for (QuadTreeComp* comp : mEntries) {
    comp->mPlaced = false;
    comp->mNode = nullptr;
    comp->mNodeIndex = -1;
    comp->mLevel = -1;
  }
}
