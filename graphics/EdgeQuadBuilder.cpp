/*
 * Builds a mesh in which neighbouring faces share no vertices but are joined by quads along their
 * common edges. BuildLists goes through the faces once and keeps each edge in a map until a second
 * face brings the same one, at which point the quad is written. Build runs it, copies the lists
 * into device buffers for the sub-mesh and empties the builder, so whoever wants to read the lists
 * has to call BuildLists directly.
 */
#include "graphics/EdgeQuadBuilder.h"

#include <algorithm>
#include <cstring>

using namespace d3d9;

// The order of the ends does not matter: (3, 7) and (7, 3) both give 7 * 65536 + 3 = 458755.
uint32_t EdgeQuadBuilder::EdgeKey(uint16_t t0, uint16_t t1) {
  uint16_t larger = t0 > t1 ? t0 : t1;
  uint16_t smaller = t0 > t1 ? t1 : t0;
  return uint32_t(larger) << 16 | smaller;
}

void EdgeQuadBuilder::AddTriangle(uint16_t a, uint16_t b, uint16_t c) {
  mTriangles.push_back(a);
  mTriangles.push_back(b);
  mTriangles.push_back(c);
}

// Neighbours with the same winding run along their edge in opposite directions, so c matches
// entry.b and d matches entry.a. A stored edge (0, 1) met by (3, 4) gives the triangles 1, 0, 3
// and 4, 3, 0.
void EdgeQuadBuilder::AddQuad(const Edge& entry, uint16_t c, uint16_t d) {
  AddTriangle(entry.b, entry.a, c);
  AddTriangle(d, c, entry.a);
}

void EdgeQuadBuilder::AddEdge(uint16_t t0, uint16_t t1, uint16_t c, uint16_t d) {
  uint32_t key = EdgeKey(t0, t1);
  auto found = mEdges.find(key);
  if (found != mEdges.end()) {
    AddQuad(found->second, c, d);
    // Removing the pair means a third face on the same edge starts a new entry. An edge that never
    // finds a partner gets no quad.
    mEdges.erase(found);
  } else {
    mEdges.emplace(key, Edge{c, d});
  }
}

// The loader keeps faces at most a third of the 16-bit index range, so the
// output vertex numbers fit.
void EdgeQuadBuilder::BuildLists(const SubMesh& subMesh) {
  Clear();
  // The stated face count is capped by what both index arrays really hold.
  const size_t faces = std::min({size_t(subMesh.faceCount), subMesh.vertexIndices.size() / 3,
                                  subMesh.positionIndices.size() / 3});
  mVertices.reserve(size_t(faces) * 3);
  // Twelve indices are the most a face can need: three of its own and half of three quads of six.
  // A closed tetrahedron reaches it with 48.
  mTriangles.reserve(size_t(faces) * 12);
  for (size_t f = 0; f < faces; ++f) {
    const uint16_t* corners = &subMesh.vertexIndices[size_t(f) * 3];
    const uint16_t* positions = &subMesh.positionIndices[size_t(f) * 3];
    const Vector3 normal = f < subMesh.faceNormals.size() ? subMesh.faceNormals[f] : Vector3();
    const uint16_t v = static_cast<uint16_t>(mVertices.size());
    AddTriangle(v, uint16_t(v + 1), uint16_t(v + 2));
    for (int i = 0; i < 3; ++i) {
      const FileVertex& source = subMesh.sourceVertices[corners[i]];
      mVertices.push_back({Vector3(source.x, source.y, source.z), normal});
    }
    // The position indices decide which edges match, while the new vertex numbers are what the
    // quads connect.
    AddEdge(positions[0], positions[1], v, uint16_t(v + 1));
    AddEdge(positions[1], positions[2], uint16_t(v + 1), uint16_t(v + 2));
    AddEdge(positions[2], positions[0], uint16_t(v + 2), v);
  }
}

void EdgeQuadBuilder::Build(SubMesh& subMesh, IDirect3DDevice9* device) {
  BuildLists(subMesh);
  if (!device || mVertices.empty()) {
    Clear();
    return;
  }
  IDirect3DIndexBuffer9* indices = nullptr;
  IDirect3DVertexBuffer9* vertices = nullptr;
  uint32_t indexBytes = static_cast<uint32_t>(mTriangles.size() * sizeof(uint16_t));
  uint32_t vertexBytes = static_cast<uint32_t>(mVertices.size() * sizeof(EdgeQuadVertex));
  void* data = nullptr;
  if (SUCCEEDED(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                          D3DPOOL_MANAGED, &indices, nullptr)) &&
      SUCCEEDED(indices->Lock(0, 0, &data, D3DLOCK_NOSYSLOCK))) {
    std::memcpy(data, mTriangles.data(), indexBytes);
    indices->Unlock();
  }
  if (SUCCEEDED(device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED,
                                           &vertices, nullptr)) &&
      SUCCEEDED(vertices->Lock(0, 0, &data, 0))) {
    std::memcpy(data, mVertices.data(), vertexBytes);
    vertices->Unlock();
  }
  subMesh.SetEdgeQuads(vertices, indices, static_cast<uint32_t>(mVertices.size()),
                       static_cast<uint32_t>(mTriangles.size() / 3));
  // Build gives up its own references only after the hand-over to the sub-mesh.
  if (vertices) vertices->Release();
  if (indices) indices->Release();
  Clear();
}

void EdgeQuadBuilder::Clear() {
  mEdges.clear();
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<EdgeQuadVertex>().swap(mVertices);
  std::vector<uint16_t>().swap(mTriangles);
}
