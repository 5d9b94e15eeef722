/*
 * Picks vertices one by one, each time folding the latest pick into a map of distances to the
 * nearest pick and taking the farthest vertex. Map builds the graph and sets mStart before any
 * helper reads them. It begins with the pruned search and, once a check fails, goes on with full
 * searches merged by UpdateDistanceMap, without going back.
 */
#include "tools/zmgenerator/DistanceMapper.h"

#include <iostream>

#include "tools/zmgenerator/IncrementalDistanceMap.h"

using namespace dist_state;

DistanceMapper::DistanceMapper() : mProgress(&std::cout) {}

DistanceMapper::~DistanceMapper() = default;

void DistanceMapper::Map(const graphics::Mesh& target, std::vector<int>& order) {
  mesh = &target;
  const int n = static_cast<int>(target.vertices.size());
  order.assign(n, 0);
  if (n == 0 || target.faces.empty()) return;
  mGraph = std::make_unique<EdgeGraph>(target);
  mStart = target.faces[0].indices[0];
  order[0] = mStart;

  // The fast map serves until an input needs the exact search; from then on
  // minMap carries the distances.
  bool exact = mGraph->HasNaNWeight();
  IncrementalDistanceMap fast(*mGraph);
  std::vector<DistMapEntry> minMap(n);
  if (exact) {
    ComputeGeodesicDistanceMap(mStart, minMap);
  } else if (!AddSourceFast(mStart, fast)) {
    exact = true;
    minMap = fast.Entries();
  }
  // Step i folds in order[i - 1] before choosing order[i]. Step 1 adds the start a second time,
  // which lowers no distance.
  for (int i = 1; i < n; ++i) {
    if (i % kProgressInterval == 0) ReportProgress(i, n);
    if (!exact) {
      exact = !AddSourceFast(order[i - 1], fast);
      // The failed check comes after the merge, so fast already holds this source and can still
      // name order[i]; the full search takes over at the next step.
      if (exact) minMap = fast.Entries();
      order[i] = fast.Farthest(mStart);
      continue;
    }
    std::vector<DistMapEntry> curMap(n);
    ComputeGeodesicDistanceMap(order[i - 1], curMap);
    order[i] = UpdateDistanceMap(minMap, curMap);
  }
}

bool DistanceMapper::AddSourceFast(int source, IncrementalDistanceMap& fast) const {
  if (!mGraph->HasZeroEdge(source)) {
    fast.AddSource(source);
    return true;
  }
  std::vector<DistMapEntry> curMap(mGraph->VertexCount());
  ComputeGeodesicDistanceMap(source, curMap);
  fast.Merge(curMap);
  return fast.CheckConsistent();
}

void DistanceMapper::ComputeGeodesicDistanceMap(int source, std::vector<DistMapEntry>& map) const {
  map[source] = {0.0f, kAlive};
  std::set<int> band;
  ComputeNeighbors(source, map, band);
  while (!band.empty()) {
    // The first band vertex is picked whatever its distance, so pick cannot stay -1. A vertex at 0
    // gives way to the next: with vertex 2 at 0 and vertex 5 at 3, vertex 5 is picked.
    int pick = -1;
    float pickDistance = 0.0f;  // 0 stands for "no pick yet"
    for (int v : band) {
      const float distance = map[v].distance;
      if (distance < pickDistance || pickDistance == 0.0f) {
        pick = v;
        pickDistance = distance;
      }
    }
    map[pick].state = kAlive;
    band.erase(pick);
    ComputeNeighbors(pick, map, band);
  }
}

void DistanceMapper::ComputeNeighbors(int v, std::vector<DistMapEntry>& map, std::set<int>& band) const {
  for (uint32_t e = mGraph->Begin(v); e < mGraph->End(v); ++e) {
    const int u = mGraph->Neighbour(e);
    if (map[u].state == kAlive) continue;
    const float distance = map[v].distance + mGraph->Weight(e);
    if (map[u].state == kFar) {
      map[u] = {distance, kNarrowBand};
    } else if (distance < map[u].distance) {
      map[u].distance = distance;
    }
    band.insert(u);
  }
}

int DistanceMapper::UpdateDistanceMap(std::vector<DistMapEntry>& minMap,
                                      const std::vector<DistMapEntry>& curMap) const {
  // The strict comparison below keeps the start when no merged distance exceeds its own.
  int best = mStart;
  for (std::size_t j = 0; j < minMap.size(); ++j) {
    if (minMap[j].state != kAlive || curMap[j].state != kAlive) continue;
    if (curMap[j].distance < minMap[j].distance) minMap[j] = curMap[j];
    if (minMap[j].distance > minMap[best].distance) best = static_cast<int>(j);
  }
  return best;
}

void DistanceMapper::ReportProgress(int i, int n) const {
  *mProgress << "Calculating: " << i << " \\ " << n << std::endl;
}
