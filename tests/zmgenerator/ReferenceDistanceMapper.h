#pragma once
// The direct farthest-point order: one complete shortest-path search per
// chosen vertex, neighbours found by scanning every face, the band scanned in
// ascending vertex order. Slow, and kept as the oracle the tool must match.

#include <set>
#include <vector>

#include "tools/zmgenerator/DistMapEntry.h"
#include "tools/zmgenerator/Model.h"

class ReferenceDistanceMapper {
 public:
  void Map(const graphics::Mesh& mesh, std::vector<int>& order);

 private:
  void ComputeGeodesicDistanceMap(int source, std::vector<DistMapEntry>& map) const;
  void ComputeNeighbors(int v, std::vector<DistMapEntry>& map, std::set<int>& band) const;
  int UpdateDistanceMap(std::vector<DistMapEntry>& minMap, const std::vector<DistMapEntry>& curMap) const;

  const graphics::Mesh* mesh = nullptr;
};
