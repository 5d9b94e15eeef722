#pragma once
// The edge-quad mesh of a sub-mesh for the stencil shadows: every face gets
// its own three vertices carrying the face normal, and every edge two faces
// share (matched by position indices, so texture seams still close) is
// closed by a quad of two triangles between the two faces' copies of it.

#include <cstdint>
#include <map>
#include <vector>

#include "graphics/ZMModel.h"

class EdgeQuadBuilder {
 public:
  // The lists, then the two device buffers handed to the sub-mesh.
  void Build(SubMesh& subMesh, d3d9::IDirect3DDevice9* device);
  // Fills the vertex and triangle lists from the sub-mesh's arrays.
  void BuildLists(const SubMesh& subMesh);
  void Clear();

  const std::vector<EdgeQuadVertex>& Vertices() const { return mVertices; }
  // Three indices per triangle.
  const std::vector<uint16_t>& Triangles() const { return mTriangles; }

 private:
  struct Edge {
    uint16_t a, b;
  };
  // Keys cannot collide: larger position index above, smaller below.
  static uint32_t EdgeKey(uint16_t t0, uint16_t t1);
  void AddEdge(uint16_t t0, uint16_t t1, uint16_t c, uint16_t d);
  void AddQuad(const Edge& entry, uint16_t c, uint16_t d);
  void AddTriangle(uint16_t a, uint16_t b, uint16_t c);

  std::vector<EdgeQuadVertex> mVertices;
  std::vector<uint16_t> mTriangles;
  std::map<uint32_t, Edge> mEdges;
};
