#pragma once
// The edge graph of a triangle mesh: for each vertex the vertices it shares a
// face with (ascending, each once) and the weight of each edge, the squared
// length of the edge.

#include <cstdint>
#include <vector>

#include "tools/zmgenerator/Model.h"

// The squared length of (a - b), summed x, y, z in this order.
float SquaredDistance(const vmath::Vector<float, 3>& a, const vmath::Vector<float, 3>& b);

class EdgeGraph {
 public:
  // Face indices must be below the vertex count (the 3DS reader checks them).
  explicit EdgeGraph(const graphics::Mesh& mesh);

  int VertexCount() const { return static_cast<int>(mFirst.size()) - 1; }
  // Neighbours of v are entries mFirst[v] .. mFirst[v + 1] - 1.
  uint32_t Begin(int v) const { return mFirst[v]; }
  uint32_t End(int v) const { return mFirst[v + 1]; }
  int Neighbour(uint32_t entry) const { return mNeighbours[entry]; }
  float Weight(uint32_t entry) const { return mWeights[entry]; }

  // True when some edge of v has weight 0 (coincident end points).
  bool HasZeroEdge(int v) const { return mZeroEdge[v] != 0; }
  // True when some weight is not a number (from a NaN coordinate, or two
  // infinite ones).
  bool HasNaNWeight() const { return mNaNWeight; }

 private:
  std::vector<uint32_t> mFirst;
  std::vector<int> mNeighbours;
  std::vector<float> mWeights;
  std::vector<uint8_t> mZeroEdge;
  bool mNaNWeight = false;
};
