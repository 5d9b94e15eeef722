#pragma once
// The world's one spatial index over the x-z plane: a loose quad tree held
// as complete levels of nodes. Each component sits in one node, on the level
// whose cell is the smallest not below its radius; a query collects the
// components of every node whose square, doubled and grown by the querying
// radius, holds the querying owner. Queries return candidates: callers test
// distances and skip their own component.

#include <cstddef>
#include <cstdint>
#include <vector>

class QuadTreeComp;

struct QuadTreeNode {
  float centreX = 0.0f;
  float centreZ = 0.0f;
  std::vector<QuadTreeComp*> entries;
  // Components placed in the nodes below this one (own entries not counted).
  uint32_t descendants = 0;
};

class QuadTree {
 public:
  // Deeper trees do not fit in memory: 4^(depth - 1) nodes on the last level.
  static constexpr uint32_t kMaxDepth = 10;

  // False for depth 0 or above kMaxDepth, changing nothing. Otherwise clears
  // an initialised tree and creates the levels; components already inserted
  // stay in the entries, unplaced until the next build.
  static bool Init(uint32_t depth);
  // Sets the node centres for a square world of that side and places every
  // inserted component. A tree that was never initialised is fatal.
  static void BuildTree(float worldSize);
  // Adds the component to the entries and, once built, places it; returns
  // whether it was placed.
  static bool Insert(QuadTreeComp* comp);
  static void Remove(QuadTreeComp* comp);
  // Remove, set the radius, Insert.
  static void Update(QuadTreeComp* comp, float radius);
  // Re-files a placed component after its owner moved, on the same level. A
  // component that left the world leaves the tree and its entries.
  static void Move(QuadTreeComp* comp);
  // Appends the candidates near the component's owner; out is not cleared.
  static void Query(const QuadTreeComp* comp, std::vector<QuadTreeComp*>& out);
  // Query's candidates, in Query's order, handed over a node's entries at a
  // time as they are found (visit(context, first, count)) instead of being
  // collected first.
  using Visitor = void (*)(void* context, QuadTreeComp* const* candidates, size_t count);
  static void ForEachCandidate(const QuadTreeComp* comp, Visitor visit, void* context);
  // Frees the levels; the entries stay, unplaced until the next build.
  static void Clear();

  static bool IsInitialized();
  static bool IsBuilt();
  static uint32_t GetDepth();
  static float GetWorldSize();
  static size_t EntryCount();
  // The node (col, row) of a level, or null outside the tree.
  static const QuadTreeNode* GetNode(uint32_t level, uint32_t col, uint32_t row);
};
