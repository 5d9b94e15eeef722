#pragma once
// The farthest-point vertex order of a triangle mesh: the first vertex of the
// first face, then each time the vertex whose distance to the nearest vertex
// already chosen is largest. Distances run along the mesh's edges, each edge
// weighted by its squared length; ties go to the lower vertex number, and
// vertices not connected to the start are never chosen (the order then
// repeats the start).

#include <iosfwd>
#include <memory>
#include <set>
#include <vector>

#include "tools/zmgenerator/DistMapEntry.h"
#include "tools/zmgenerator/EdgeGraph.h"
#include "tools/zmgenerator/Model.h"

class IncrementalDistanceMap;

class DistanceMapper {
 public:
  DistanceMapper();
  ~DistanceMapper();

  // Progress lines "Calculating: i \ n" go here every 100 vertices (default std::cout).
  void SetProgressStream(std::ostream& out) { mProgress = &out; }

  // Fills order with one entry per vertex. A mesh without faces gets an order
  // of zeros (there is no start vertex). Face indices must be below the
  // vertex count.
  void Map(const graphics::Mesh& mesh, std::vector<int>& order);

 private:
  static constexpr int kProgressInterval = 100;

  // The search whose band picks, in ascending vertex order, the smallest
  // distance with 0 standing for "no pick yet": exact for every input, used
  // where the pruned search cannot be (NaN weights, zero-weight edges).
  void ComputeGeodesicDistanceMap(int source, std::vector<DistMapEntry>& map) const;
  void ComputeNeighbors(int v, std::vector<DistMapEntry>& map, std::set<int>& band) const;
  int UpdateDistanceMap(std::vector<DistMapEntry>& minMap, const std::vector<DistMapEntry>& curMap) const;

  // Adds source to the fast map; false when the map can no longer be trusted
  // (the caller then goes on with the exact search and minMap).
  bool AddSourceFast(int source, IncrementalDistanceMap& fast) const;
  void ReportProgress(int i, int n) const;

  const graphics::Mesh* mesh = nullptr;
  std::unique_ptr<EdgeGraph> mGraph;
  std::ostream* mProgress;
  int mStart = 0;
};
