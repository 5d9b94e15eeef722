#pragma once
// The object behind the QuadTree functions (internal to physics/).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/QuadTree.h"

class QuadTreeImp {
 public:
  bool Init(uint32_t depth);
  void BuildTree(float worldSize);
  bool Insert(QuadTreeComp* comp);
  void Remove(QuadTreeComp* comp);
  void Move(QuadTreeComp* comp);
  void Query(const QuadTreeComp* comp, std::vector<QuadTreeComp*>& out) const;
  void ForEachCandidate(const QuadTreeComp* comp, QuadTree::Visitor visit, void* context) const;
  void Clear();

  bool IsInitialized() const { return mInitialized; }
  bool IsBuilt() const { return mBuilt; }
  uint32_t GetDepth() const { return mDepth; }
  float GetWorldSize() const { return mWorldSize; }
  size_t EntryCount() const { return mEntries.size(); }
  QuadTreeNode* GetNode(uint32_t level, uint32_t col, uint32_t row) const;

 private:
  int32_t LevelFor(float radius) const;
  // The cell of the owner's position on a level; false outside the world.
  bool CellOf(const QuadTreeComp& comp, int32_t level, int32_t& col, int32_t& row) const;
  bool Place(QuadTreeComp* comp);
  void AddToNode(QuadTreeComp* comp, int32_t col, int32_t row);
  void TakeFromNode(QuadTreeComp* comp);
  void ChangeAncestors(int32_t level, int32_t col, int32_t row, int32_t delta);
  // For each level of a query, the columns and rows whose nodes overlap the
  // querying owner.
  struct Runs {
    const QuadTreeNode* nodes[QuadTree::kMaxDepth];  // the level's first node
    int32_t firstCol[QuadTree::kMaxDepth], lastCol[QuadTree::kMaxDepth];
    int32_t firstRow[QuadTree::kMaxDepth], lastRow[QuadTree::kMaxDepth];
  };
  // Hands the candidates of a query to sink(first, count), a node's entries
  // at a time, in the query's order.
  template <class Sink>
  void Walk(const QuadTreeComp* comp, Sink& sink) const;
  void FindRuns(const QuadTreeComp& comp, uint32_t firstLevel, uint32_t lastLevel, Runs& runs) const;
  // Whether every node whose run holds the owner lies in ancestors whose
  // runs hold it too, as they surely do near the world.
  bool AncestorsHold(const QuadTreeComp& comp) const;
  // The walk when all entries below the root sit on that one level, with
  // the runs of the levels above only when the ancestors may not hold;
  // false, handing nothing over, when the runs there are too large for it.
  template <class Sink>
  bool WalkOneLevel(const Runs& runs, uint32_t level, bool ancestorsHold, Sink& sink) const;
  template <class Sink>
  void WalkAll(const Runs& runs, Sink& sink) const;
  // The cell side of each level for the world size, and its inverse.
  void SizeLevels();
  void EmptyNodes();
  void ForgetPlacements();

  std::vector<std::vector<QuadTreeNode*>> mLevels;
  std::vector<QuadTreeComp*> mEntries;
  uint32_t mDepth = 0;
  bool mInitialized = false;
  bool mBuilt = false;
  float mWorldSize = 0.0f;
  float mCellSize[QuadTree::kMaxDepth] = {};
  // The number of components placed on each level.
  uint32_t mLevelEntries[QuadTree::kMaxDepth] = {};
  float mInverseCellSize[QuadTree::kMaxDepth] = {};
  std::unique_ptr<QuadTreeNode[]> mNodes;
};

QuadTreeImp& TheQuadTree();
