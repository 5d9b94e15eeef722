/*
 * Flattens the faces of a mesh into neighbour lists stored end to end. Sorting the packed pairs
 * groups them by start vertex with neighbours ascending, and the counts in mFirst are then summed
 * into offsets.
 */
#include "tools/zmgenerator/EdgeGraph.h"

#include <algorithm>
#include <cmath>

float SquaredDistance(const vmath::Vector<float, 3>& a, const vmath::Vector<float, 3>& b) {
  float dx = a[0] - b[0];
  float dy = a[1] - b[1];
  float dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

EdgeGraph::EdgeGraph(const graphics::Mesh& mesh) {
  const int n = static_cast<int>(mesh.vertices.size());
  // Directed pairs (from, to) packed into one key, sorted and made unique.
  std::vector<uint64_t> pairs;
  pairs.reserve(mesh.faces.size() * 6);
  // A face that repeats a vertex would otherwise give that vertex an edge to itself of weight 0.
  auto add = [&](int from, int to) {
    if (from != to) pairs.push_back((static_cast<uint64_t>(from) << 32) | static_cast<uint32_t>(to));
  };
  for (const graphics::Face& face : mesh.faces) {
    const int a = face.indices[0], b = face.indices[1], c = face.indices[2];
    add(a, b), add(a, c), add(b, a), add(b, c), add(c, a), add(c, b);
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());

  mFirst.assign(n + 1, 0);
  mNeighbours.resize(pairs.size());
  mWeights.resize(pairs.size());
  mZeroEdge.assign(n, 0);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const int from = static_cast<int>(pairs[i] >> 32);
    const int to = static_cast<int>(pairs[i] & 0xFFFFFFFFu);
    ++mFirst[from + 1];
    mNeighbours[i] = to;
    mWeights[i] = SquaredDistance(mesh.vertices[to].position, mesh.vertices[from].position);
    // Very small differences also land here, since their squares can underflow to 0.
    if (mWeights[i] == 0.0f) mZeroEdge[from] = 1;
    if (std::isnan(mWeights[i])) mNaNWeight = true;
  }
  // For a single triangle the counts 0, 2, 2, 2 become the offsets 0, 2, 4, 6.
  for (int v = 0; v < n; ++v) mFirst[v + 1] += mFirst[v];
}
