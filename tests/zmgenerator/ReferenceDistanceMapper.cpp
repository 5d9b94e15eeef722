/*
 * Orders a mesh's vertices by repeatedly taking the one farthest, along the edges, from those
 * already taken. Map runs one full search per chosen vertex, and UpdateDistanceMap folds its
 * result into a running minimum and names the next vertex. Within a search, ComputeNeighbors
 * relaxes the vertices around the one just finished and puts them in the band, which
 * ComputeGeodesicDistanceMap empties one vertex at a time. Map must store the mesh pointer first,
 * because the private steps read it.
 */
#include "ReferenceDistanceMapper.h"

using namespace dist_state;

namespace {

// Relaxes one neighbour u of the vertex v being finished.
struct UpdateDistMapEntry {
  const graphics::Mesh& mesh;
  int source;
  std::vector<DistMapEntry>& map;

  void operator()(int u) const {
    const auto& a = mesh.vertices[u].position;
    const auto& b = mesh.vertices[source].position;
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    // The weight is the squared length, so two edges of length 1 cost 2 while one of length 2
    // costs 4.
    const float w = map[source].distance + (dx * dx + dy * dy + dz * dz);
    if (map[u].state == kFar) {
      map[u] = {w, kNarrowBand};
    } else if (w < map[u].distance) {
      map[u].distance = w;
    }
  }
};

}  // namespace

void ReferenceDistanceMapper::Map(const graphics::Mesh& m, std::vector<int>& order) {
  mesh = &m;
  const int n = static_cast<int>(m.vertices.size());
  order.assign(n, 0);
  if (n == 0 || m.faces.empty()) return;
  std::vector<DistMapEntry> minMap(n);
  order[0] = m.faces[0].indices[0];
  ComputeGeodesicDistanceMap(order[0], minMap);
  for (int i = 1; i < n; ++i) {
    std::vector<DistMapEntry> curMap(n);
    ComputeGeodesicDistanceMap(order[i - 1], curMap);
    order[i] = UpdateDistanceMap(minMap, curMap);
  }
}

void ReferenceDistanceMapper::ComputeGeodesicDistanceMap(int source, std::vector<DistMapEntry>& map) const {
  map[source] = {0.0f, kAlive};
  std::set<int> band;
  ComputeNeighbors(source, map, band);
  while (!band.empty()) {
    int pick = -1;
    float pickDistance = 0.0f;
    for (int v : band) {
      // A pickDistance of 0 counts as no pick yet, so with distances 0 and 1 in the band the
      // vertex at 1 is taken.
      if (map[v].distance < pickDistance || pickDistance == 0.0f) {
        pick = v;
        pickDistance = map[v].distance;
      }
    }
    map[pick].state = kAlive;
    band.erase(pick);
    ComputeNeighbors(pick, map, band);
  }
}

void ReferenceDistanceMapper::ComputeNeighbors(int v, std::vector<DistMapEntry>& map,
                                               std::set<int>& band) const {
  std::set<int> local;
  for (const graphics::Face& face : mesh->faces) {
    const int a = face.indices[0], b = face.indices[1], c = face.indices[2];
    int first, second;
    if (a == v) {
      first = b, second = c;
    } else if (b == v) {
      first = a, second = c;
    } else if (c == v) {
      first = a, second = b;
    } else {
      continue;
    }
    if (map[first].state != kAlive) local.insert(first);
    if (map[second].state != kAlive) local.insert(second);
  }
  UpdateDistMapEntry update{*mesh, v, map};
  for (int u : local) update(u);
  band.insert(local.begin(), local.end());
}

int ReferenceDistanceMapper::UpdateDistanceMap(std::vector<DistMapEntry>& minMap,
                                               const std::vector<DistMapEntry>& curMap) const {
  int best = mesh->faces[0].indices[0];
  for (std::size_t j = 0; j < minMap.size(); ++j) {
    // A vertex that either search did not reach keeps its entry and cannot be chosen.
    if (minMap[j].state != kAlive || curMap[j].state != kAlive) continue;
    if (curMap[j].distance < minMap[j].distance) minMap[j] = curMap[j];
    // The strict comparison leaves a tie with the lower number, and once all distances are 0 the
    // start vertex is returned.
    if (minMap[j].distance > minMap[best].distance) best = static_cast<int>(j);
  }
  return best;
}
