// Placing, moving, removing and querying components in the quad tree.

#include "physics/QuadTree.h"

#include <algorithm>
#include <cmath>

#include "physics/QuadTreeComp.h"
#include "physics/QuadTreeImp.h"
#include "zaxel/Assert.h"
#include "zaxel/Cog.h"

namespace {

// log2 through log10, as the tree has always computed it: the constant is a
// little above 1 / log10(2), so exact powers of two give their exponent.
constexpr double kLog10ToLog2 = 3.3219283;

// Removes the element at the position by moving the last one into it, and
// tells the moved element its new position.
template <class SetIndex>
void RemoveAtPosition(std::vector<QuadTreeComp*>& list, int32_t position, SetIndex setIndex) {
  if (!(position < static_cast<int32_t>(list.size()) && position >= 0)) {
    Assert("(position < size()) && (position >= 0)", "ZaxelTemplates", 121, "RemoveAtPosition");
  }
  QuadTreeComp* last = list.back();
  list[position] = last;
  list.pop_back();
  if (position < static_cast<int32_t>(list.size())) setIndex(last, position);
}

}  // namespace

QuadTreeNode* QuadTreeImp::GetNode(uint32_t level, uint32_t col, uint32_t row) const {
  if (level >= mDepth) return nullptr;
  uint32_t n = 1u << level;
  if (col >= n || row >= n) return nullptr;
  return mLevels[level][row * n + col];
}

int32_t QuadTreeImp::LevelFor(float radius) const {
  double level = std::floor(std::log10(static_cast<double>(mWorldSize) / radius) * kLog10ToLog2);
  const double deepest = static_cast<double>(mDepth) - 1.0;
  if (std::isnan(level)) return 0;  // a negative or undefined radius: the root holds anything
  if (level < 0.0) return 0;
  if (level > deepest) return static_cast<int32_t>(deepest);
  return static_cast<int32_t>(level);
}

bool QuadTreeImp::CellOf(const QuadTreeComp& comp, int32_t level, int32_t& col, int32_t& row) const {
  if (!comp.mBody) return false;
  const float n = static_cast<float>(1u << level);
  float x = std::trunc(comp.mBody->Position.x * n / mWorldSize);
  float z = std::trunc(comp.mBody->Position.z * n / mWorldSize);
  // Written so that NaN fails too: nothing out of range becomes an integer.
  if (!(x >= 0.0f && x < n && z >= 0.0f && z < n)) return false;
  col = static_cast<int32_t>(x);
  row = static_cast<int32_t>(z);
  return true;
}

bool QuadTreeImp::Place(QuadTreeComp* comp) {
  int32_t level = LevelFor(comp->mRadius);
  int32_t col, row;
  if (!CellOf(*comp, level, col, row)) {
    comp->mLevel = -1;
    return false;
  }
  comp->mLevel = level;
  AddToNode(comp, col, row);
  comp->mPlaced = true;
  return true;
}

void QuadTreeImp::AddToNode(QuadTreeComp* comp, int32_t col, int32_t row) {
  QuadTreeNode* node = GetNode(comp->mLevel, col, row);
  comp->mColumn = col;
  comp->mRow = row;
  comp->mNode = node;
  comp->mNodeIndex = static_cast<int32_t>(node->entries.size());
  node->entries.push_back(comp);
  ++mLevelEntries[comp->mLevel];
  ChangeAncestors(comp->mLevel, col, row, +1);
}

void QuadTreeImp::TakeFromNode(QuadTreeComp* comp) {
  RemoveAtPosition(comp->mNode->entries, comp->mNodeIndex,
                   [](QuadTreeComp* moved, int32_t position) { moved->mNodeIndex = position; });
  --mLevelEntries[comp->mLevel];
  ChangeAncestors(comp->mLevel, comp->mColumn, comp->mRow, -1);
  comp->mNode = nullptr;
  comp->mNodeIndex = -1;
}

void QuadTreeImp::ChangeAncestors(int32_t level, int32_t col, int32_t row, int32_t delta) {
  for (int32_t k = level - 1; k >= 0; --k) {
    int32_t shift = level - k;
    QuadTreeNode* ancestor = GetNode(k, col >> shift, row >> shift);
    ancestor->descendants += delta;
  }
}

bool QuadTreeImp::Insert(QuadTreeComp* comp) {
  // Inserted twice, it would be listed twice: file it again instead.
  if (comp->mEntryIndex >= 0) Remove(comp);
  comp->mEntryIndex = static_cast<int32_t>(mEntries.size());
  mEntries.push_back(comp);
  if (!mBuilt) return false;
  return Place(comp);
}

void QuadTreeImp::Remove(QuadTreeComp* comp) {
  if (comp->mEntryIndex >= 0) {
    RemoveAtPosition(mEntries, comp->mEntryIndex,
                     [](QuadTreeComp* moved, int32_t position) { moved->mEntryIndex = position; });
    comp->mEntryIndex = -1;
  }
  if (comp->mPlaced) {
    TakeFromNode(comp);
    comp->mPlaced = false;
  }
}

void QuadTreeImp::Move(QuadTreeComp* comp) {
  if (!comp->mPlaced) return;
  int32_t col, row;
  if (!CellOf(*comp, comp->mLevel, col, row)) {
    Remove(comp);
    return;
  }
  if (col == comp->mColumn && row == comp->mRow) return;
  TakeFromNode(comp);
  AddToNode(comp, col, row);
}

namespace {

// The indices of a level's columns (or rows) whose centre lies strictly
// within reach of q, as [first, last]; first > last when there are none.
// Centres grow with the index, so q - centre shrinks with it and the
// columns within reach form one run: it is found from a guess by evaluating
// the query's own test on the stored centres, so it holds exactly the
// columns that test accepts.
template <class CentreOf>
void RunWithinReach(float q, float reach, int32_t n, int32_t guess, CentreOf centreOf, int32_t& first, int32_t& last) {
  auto within = [&](int32_t k) { return std::fabs(q - centreOf(k)) < reach; };
  first = 1;
  last = 0;
  int32_t k = guess;
  if (!within(k)) {
    const float offset = q - centreOf(k);
    if (offset >= reach) {  // the run, if any, lies above the guess
      do ++k;
      while (k < n && !(q - centreOf(k) < reach));
    } else if (offset <= -reach) {  // below it
      do --k;
      while (k >= 0 && !(q - centreOf(k) > -reach));
    }
    if (k < 0 || k >= n || !within(k)) return;  // NaN ends here too
  }
  first = last = k;
  while (first > 0 && within(first - 1)) --first;
  while (last + 1 < n && within(last + 1)) ++last;
}

// The cell index of a coordinate on a level of n cells, held to the level.
int32_t GuessCell(float q, float inverseCellSize, int32_t n) {
  const float f = q * inverseCellSize;
  if (!(f >= 0.0f)) return 0;
  if (f >= static_cast<float>(n)) return n - 1;
  return static_cast<int32_t>(f);
}

// The interleaved bits of a node's row and column (the column's the lower
// ones): nodes of one level in this order are in the order of the walk.
uint32_t WalkKey(uint32_t col, uint32_t row) {
  auto spread = [](uint32_t v) {
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    return (v | (v << 1)) & 0x55555555u;
  };
  return spread(col) | (spread(row) << 1);
}

}  // namespace

void QuadTreeImp::FindRuns(const QuadTreeComp& comp, uint32_t firstLevel, uint32_t lastLevel, Runs& runs) const {
  const Vector3& q = comp.mBody->Position;
  for (uint32_t level = firstLevel; level <= lastLevel; ++level) {
    const int32_t n = 1 << level;
    const float reach = comp.mRadius + mCellSize[level];
    const QuadTreeNode* nodes = mLevels[level][0];
    runs.nodes[level] = nodes;
    RunWithinReach(
        q.x, reach, n, GuessCell(q.x, mInverseCellSize[level], n), [&](int32_t col) { return nodes[col].centreX; },
        runs.firstCol[level], runs.lastCol[level]);
    RunWithinReach(
        q.z, reach, n, GuessCell(q.z, mInverseCellSize[level], n),
        [&](int32_t row) { return nodes[static_cast<size_t>(row) * n].centreZ; }, runs.firstRow[level],
        runs.lastRow[level]);
  }
}

template <class Sink>
void QuadTreeImp::Walk(const QuadTreeComp* comp, Sink& sink) const {
  if (!mInitialized || !comp->mBody) return;
  const QuadTreeNode* root = mLevels[0][0];
  if (!root->entries.empty()) sink(root->entries.data(), root->entries.size());
  if (root->descendants == 0) return;
  uint32_t deepest = mDepth - 1;  // the deepest level holding entries
  while (deepest > 0 && mLevelEntries[deepest] == 0) --deepest;
  if (deepest == 0) return;
  uint32_t firstHeld = 1;  // the highest level below the root holding entries
  while (mLevelEntries[firstHeld] == 0) ++firstHeld;
  Runs runs;
  if (firstHeld == deepest) {
    const bool ancestorsHold = AncestorsHold(*comp);
    FindRuns(*comp, ancestorsHold ? deepest : 1, deepest, runs);
    if (WalkOneLevel(runs, deepest, ancestorsHold, sink)) return;
    if (ancestorsHold) FindRuns(*comp, 1, deepest - 1, runs);
  } else {
    FindRuns(*comp, 1, deepest, runs);
  }
  WalkAll(runs, sink);
}

bool QuadTreeImp::AncestorsHold(const QuadTreeComp& comp) const {
  // A child's enlarged square holds the point only inside its parent's: the
  // parent reaches a child cell farther, while the centres lie half a child
  // cell apart. Within two world sizes of the origin, with a radius no
  // larger, the roundings of the centres, the reaches and the differences
  // stay below 2^-19 of the world size, far under half the smallest cell
  // (2^-10 of it ten levels down), so the float tests keep that order too.
  const Vector3& q = comp.mBody->Position;
  const float limit = 2.0f * mWorldSize;
  return std::isnormal(mWorldSize) && mWorldSize > 0.0f && std::fabs(q.x) <= limit && std::fabs(q.z) <= limit &&
         std::fabs(comp.mRadius) <= limit;
}

template <class Sink>
bool QuadTreeImp::WalkOneLevel(const Runs& runs, uint32_t level, bool ancestorsHold, Sink& sink) const {
  // Every entry sits on this level: the walk reaches a node there exactly
  // when the node and all its ancestors lie inside their levels' runs (an
  // ancestor of a node with entries has descendants), and it reaches them in
  // the order of WalkKey. An ancestor's run, shifted down to this level,
  // bounds the columns and rows there, unless the ancestors surely hold the
  // node; large runs are left to the full walk.
  int32_t colBegin = runs.firstCol[level], colEnd = runs.lastCol[level];
  int32_t rowBegin = runs.firstRow[level], rowEnd = runs.lastRow[level];
  for (uint32_t up = 1; up < level && !ancestorsHold; ++up) {
    const uint32_t above = level - up;
    colBegin = std::max(colBegin, runs.firstCol[above] << up);
    colEnd = std::min(colEnd, ((runs.lastCol[above] + 1) << up) - 1);
    rowBegin = std::max(rowBegin, runs.firstRow[above] << up);
    rowEnd = std::min(rowEnd, ((runs.lastRow[above] + 1) << up) - 1);
  }
  if (colBegin > colEnd || rowBegin > rowEnd) return true;
  constexpr int32_t kMaxNodes = 16;
  if ((colEnd - colBegin + 1) * (rowEnd - rowBegin + 1) > kMaxNodes) return false;
  struct Found {
    uint32_t key;
    const QuadTreeNode* node;
  };
  Found found[kMaxNodes];
  int32_t count = 0;
  for (int32_t row = rowBegin; row <= rowEnd; ++row) {
    const QuadTreeNode* nodes = runs.nodes[level] + (static_cast<size_t>(row) << level);
    for (int32_t col = colBegin; col <= colEnd; ++col) {
      if (nodes[col].entries.empty()) continue;
      // In key order as they come in: at most a few.
      const Found next{WalkKey(static_cast<uint32_t>(col), static_cast<uint32_t>(row)), &nodes[col]};
      int32_t k = count++;
      for (; k > 0 && found[k - 1].key > next.key; --k) found[k] = found[k - 1];
      found[k] = next;
    }
  }
  for (int32_t k = 0; k < count; ++k) sink(found[k].node->entries.data(), found[k].node->entries.size());
  return true;
}

template <class Sink>
void QuadTreeImp::WalkAll(const Runs& runs, Sink& sink) const {
  // Depth first, each node's entries before the nodes below it, the
  // children of a node in the order (2c, 2r), (2c + 1, 2r), (2c, 2r + 1),
  // (2c + 1, 2r + 1), and of those only the ones inside the level's runs.
  // One frame per level holds the children of the node being walked there.
  struct Frame {
    int32_t colBegin, colEnd, rowEnd, col, row;
  };
  Frame frames[QuadTree::kMaxDepth];
  auto enter = [&](uint32_t level, int32_t parentCol, int32_t parentRow) {
    Frame& frame = frames[level];
    frame.colBegin = frame.col = std::max(2 * parentCol, runs.firstCol[level]);
    frame.colEnd = std::min(2 * parentCol + 1, runs.lastCol[level]);
    frame.row = std::max(2 * parentRow, runs.firstRow[level]);
    frame.rowEnd = std::min(2 * parentRow + 1, runs.lastRow[level]);
    if (frame.colBegin > frame.colEnd) frame.row = frame.rowEnd + 1;  // no child at all
  };
  uint32_t level = 1;
  enter(1, 0, 0);
  while (level > 0) {
    Frame& frame = frames[level];
    if (frame.row > frame.rowEnd) {
      --level;
      continue;
    }
    const int32_t col = frame.col, row = frame.row;
    if (++frame.col > frame.colEnd) {
      frame.col = frame.colBegin;
      ++frame.row;
    }
    const QuadTreeNode& node = runs.nodes[level][(static_cast<size_t>(row) << level) + col];
    if (!node.entries.empty()) sink(node.entries.data(), node.entries.size());
    if (node.descendants != 0 && level + 1 < mDepth) enter(++level, col, row);
  }
}

void QuadTreeImp::Query(const QuadTreeComp* comp, std::vector<QuadTreeComp*>& out) const {
  auto append = [&out](QuadTreeComp* const* first, size_t count) { out.insert(out.end(), first, first + count); };
  Walk(comp, append);
}

void QuadTreeImp::ForEachCandidate(const QuadTreeComp* comp, QuadTree::Visitor visit, void* context) const {
  auto hand = [visit, context](QuadTreeComp* const* first, size_t count) { visit(context, first, count); };
  Walk(comp, hand);
}

// ---- the facade ----

bool QuadTree::Init(uint32_t depth) { return TheQuadTree().Init(depth); }
void QuadTree::BuildTree(float worldSize) { TheQuadTree().BuildTree(worldSize); }
bool QuadTree::Insert(QuadTreeComp* comp) { return TheQuadTree().Insert(comp); }
void QuadTree::Remove(QuadTreeComp* comp) { TheQuadTree().Remove(comp); }

void QuadTree::Update(QuadTreeComp* comp, float radius) {
  QuadTreeImp& tree = TheQuadTree();
  tree.Remove(comp);
  comp->mRadius = radius;
  tree.Insert(comp);
}

void QuadTree::Move(QuadTreeComp* comp) { TheQuadTree().Move(comp); }
void QuadTree::Query(const QuadTreeComp* comp, std::vector<QuadTreeComp*>& out) { TheQuadTree().Query(comp, out); }
void QuadTree::ForEachCandidate(const QuadTreeComp* comp, Visitor visit, void* context) {
  TheQuadTree().ForEachCandidate(comp, visit, context);
}
void QuadTree::Clear() { TheQuadTree().Clear(); }
bool QuadTree::IsInitialized() { return TheQuadTree().IsInitialized(); }
bool QuadTree::IsBuilt() { return TheQuadTree().IsBuilt(); }
uint32_t QuadTree::GetDepth() { return TheQuadTree().GetDepth(); }
float QuadTree::GetWorldSize() { return TheQuadTree().GetWorldSize(); }
size_t QuadTree::EntryCount() { return TheQuadTree().EntryCount(); }
const QuadTreeNode* QuadTree::GetNode(uint32_t level, uint32_t col, uint32_t row) {
  return TheQuadTree().GetNode(level, col, row);
}
