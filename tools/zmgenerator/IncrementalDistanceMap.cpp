/*
 * Maintains nearest-source distances under two kinds of update, a pruned heap search and the merge
 * of a finished map. Both write through SetDistance, which keeps the distances, the reached flags
 * and the tree in step, so Farthest can read its answer from the tree's root.
 */
#include "tools/zmgenerator/IncrementalDistanceMap.h"

#include <algorithm>
#include <functional>

IncrementalDistanceMap::IncrementalDistanceMap(const EdgeGraph& graph)
    : mGraph(graph),
      mDistance(graph.VertexCount(), 0.0f),
      mReached(graph.VertexCount(), 0),
      mTree(graph.VertexCount()),
      mSeenIn(graph.VertexCount(), 0),
      mDoneIn(graph.VertexCount(), 0),
      mTentative(graph.VertexCount(), 0.0f) {}

void IncrementalDistanceMap::AddSource(int source) {
  // A new number makes all marks of earlier searches stale without clearing the arrays; they start
  // at 0, and the first search is number 1.
  ++mSearch;
  // A vertex is worth reaching only while it beats its current distance.
  auto improves = [this](int v, float distance) { return !mReached[v] || distance < mDistance[v]; };
  auto push = [this](int v, float distance) {
    mTentative[v] = distance;
    mSeenIn[v] = mSearch;
    mHeap.push_back({distance, v});
    std::push_heap(mHeap.begin(), mHeap.end(), std::greater<>());
  };
  mHeap.clear();
  push(source, 0.0f);
  while (!mHeap.empty()) {
    std::pop_heap(mHeap.begin(), mHeap.end(), std::greater<>());
    const Pending top = mHeap.back();
    mHeap.pop_back();
    const int v = top.vertex;
    // A vertex that got closer is pushed again, not moved in the heap. If it was pushed at 9 and
    // then at 5, the 5 settles it and the 9 is dropped here.
    if (mDoneIn[v] == mSearch || top.distance > mTentative[v]) continue;
    mDoneIn[v] = mSearch;
    // Neighbours passed this test before being pushed, so just the source can fail it, when it
    // already has distance 0.
    if (!improves(v, top.distance)) continue;
    SetDistance(v, top.distance);
    for (uint32_t e = mGraph.Begin(v); e < mGraph.End(v); ++e) {
      const int u = mGraph.Neighbour(e);
      if (mDoneIn[u] == mSearch) continue;
      const float distance = top.distance + mGraph.Weight(e);
      if (!improves(u, distance)) continue;
      if (mSeenIn[u] != mSearch || distance < mTentative[u]) push(u, distance);
    }
  }
}

void IncrementalDistanceMap::Merge(const std::vector<DistMapEntry>& map) {
  for (int v = 0; v < static_cast<int>(map.size()); ++v) {
    if (map[v].state != dist_state::kAlive) continue;
    if (!mReached[v] || map[v].distance < mDistance[v]) SetDistance(v, map[v].distance);
  }
}

bool IncrementalDistanceMap::CheckConsistent() const {
  for (int v = 0; v < mGraph.VertexCount(); ++v) {
    if (!mReached[v]) continue;
    for (uint32_t e = mGraph.Begin(v); e < mGraph.End(v); ++e) {
      const int u = mGraph.Neighbour(e);
      // With d(v) = 2 and weight 1, a d(u) of 5 fails. The negated form also rejects a NaN.
      if (!(mDistance[u] <= mDistance[v] + mGraph.Weight(e))) return false;
    }
  }
  return true;
}

int IncrementalDistanceMap::Farthest(int start) const {
  const int best = mTree.Best();
  if (best >= 0 && mDistance[best] > mDistance[start]) return best;
  return start;
}

std::vector<DistMapEntry> IncrementalDistanceMap::Entries() const {
  std::vector<DistMapEntry> entries(mDistance.size());
  for (std::size_t v = 0; v < entries.size(); ++v) {
    if (mReached[v]) entries[v] = {mDistance[v], dist_state::kAlive};
  }
  return entries;
}

void IncrementalDistanceMap::SetDistance(int v, float distance) {
  mDistance[v] = distance;
  mReached[v] = 1;
  mTree.Set(v, distance);
}
