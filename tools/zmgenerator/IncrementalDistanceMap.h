#pragma once
// The distance of every vertex to its nearest chosen vertex, kept up to date
// as sources are added, and the vertex farthest from all of them.
//
// AddSource runs a shortest-path search from the new source that stops at
// every vertex whose distance does not improve. That gives exactly the values
// of a full search followed by the merge, as long as the map is consistent:
// d(u) <= d(v) + w(v, u) for every edge (with float sums). Maps built only by
// searches whose band never holds a distance of 0 are consistent, and so is
// the minimum of consistent maps; CheckConsistent verifies a map after a merge
// of any other search.

#include <cstdint>
#include <vector>

#include "tools/zmgenerator/DistMapEntry.h"
#include "tools/zmgenerator/EdgeGraph.h"
#include "tools/zmgenerator/MaxTree.h"

class IncrementalDistanceMap {
 public:
  explicit IncrementalDistanceMap(const EdgeGraph& graph);

  // The pruned search from source. The source must have no zero-weight edge
  // and the graph no NaN weight, so that the search's band never holds 0.
  void AddSource(int source);
  // Merges a complete distance map (the first one is taken as it is).
  void Merge(const std::vector<DistMapEntry>& map);
  bool CheckConsistent() const;

  // The lowest-numbered vertex of largest distance when that distance exceeds
  // the start's, otherwise the start.
  int Farthest(int start) const;
  // The map as entries: reached vertices final, the others far.
  std::vector<DistMapEntry> Entries() const;

 private:
  void SetDistance(int v, float distance);

  struct Pending {
    float distance;
    int vertex;
    bool operator>(const Pending& other) const { return distance > other.distance; }
  };

  const EdgeGraph& mGraph;
  std::vector<float> mDistance;
  std::vector<uint8_t> mReached;
  MaxTree mTree;
  // Per search scratch, told apart by the search number.
  uint32_t mSearch = 0;
  std::vector<uint32_t> mSeenIn;
  std::vector<uint32_t> mDoneIn;
  std::vector<float> mTentative;
  std::vector<Pending> mHeap;
};
