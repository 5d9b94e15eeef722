// Meshes: a vertex and index buffer with per-face attributes, adjacency and
// tangents.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>

#include "platform/d3dx9/D3DX9.h"

namespace d3dx9 {
namespace {

// Types without a case count as 4 bytes, the size of D3DCOLOR, UBYTE4 and SHORT2. The stride in
// D3DXCreateMesh depends on this, so a type of another size needs its own case.
uint32_t TypeSize(uint8_t type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_SHORT4: return 8;
    default: return 4;
  }
}

// Copies instead of casting the pointer, since an element in the byte array need not be aligned
// for floats. It reads 12 bytes whatever type the element declares.
D3DXVECTOR3 ReadVector(const uint8_t* p) {
  float v[3];
  std::memcpy(v, p, sizeof(v));
  return D3DXVECTOR3(v[0], v[1], v[2]);
}

// Writes 12 bytes, so the element must be at least a FLOAT3 or its neighbour is overwritten.
void WriteVector(uint8_t* p, const D3DXVECTOR3& v) {
  float f[3] = {v.x, v.y, v.z};
  std::memcpy(p, f, sizeof(f));
}

}  // namespace

// Keeps vertices and indices twice, as bytes owned by the mesh and as device buffers of the same
// size. Rejected arguments leave the caller's pointer alone; a later failure leaves it null.
HRESULT D3DXCreateMesh(uint32_t faces, uint32_t vertices, uint32_t options,
                       const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                       ID3DXMesh** mesh) {
  if (!declaration || !device || !mesh || faces == 0 || vertices == 0) return D3DERR_INVALIDCALL;
  bool wide = (options & D3DXMESH_32BIT) != 0;
  // A 16-bit index reaches 65535, so 65536 vertices are the most it can address.
  if (!wide && vertices > 65536) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  auto* result = new ID3DXMesh();
  for (uint32_t i = 0; declaration[i].Stream != 0xFF && i < MAX_FVF_DECL_SIZE; ++i) {
    result->mElements.push_back(declaration[i]);
    // The stride is the furthest end of any element, not a sum, so the order of elements does not
    // matter: FLOAT3 at 0, FLOAT3 at 12 and FLOAT2 at 24 give 32.
    result->mStride = std::max(result->mStride, declaration[i].Offset + TypeSize(declaration[i].Type));
  }
  result->mDevice = device;
  // The mesh holds its own reference to the device, given back in the destructor.
  device->AddRef();
  result->mFaceCount = faces;
  result->mVertexCount = vertices;
  result->mOptions = options;
  result->mVertices.assign(size_t(vertices) * result->mStride, 0);
  result->mIndices.assign(size_t(faces) * 3 * (wide ? 4 : 2), 0);
  // Each face starts in subset 0.
  result->mAttributes.assign(faces, 0);
  D3DPOOL pool = (options & D3DXMESH_MANAGED) ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
  HRESULT hr = device->CreateVertexDeclaration(declaration, &result->mDeclaration);
  if (SUCCEEDED(hr)) {
    hr = device->CreateVertexBuffer(uint32_t(result->mVertices.size()), D3DUSAGE_WRITEONLY, 0, pool,
                                    &result->mVertexBuffer, nullptr);
  }
  if (SUCCEEDED(hr)) {
    hr = device->CreateIndexBuffer(uint32_t(result->mIndices.size()), D3DUSAGE_WRITEONLY,
                                   wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, pool,
                                   &result->mIndexBuffer, nullptr);
  }
  if (FAILED(hr)) {
    result->Release();
    return hr;
  }
  *mesh = result;
  return D3D_OK;
}

// The pointers are tested because D3DXCreateMesh can stop before all of them exist. The device
// goes last, after the objects made from it.
ID3DXMesh::~ID3DXMesh() {
  if (mVertexBuffer) mVertexBuffer->Release();
  if (mIndexBuffer) mIndexBuffer->Release();
  if (mDeclaration) mDeclaration->Release();
  if (mDevice) mDevice->Release();
}

// Locks hand out the mesh's own copy; unlocking sends it to the buffer.
HRESULT ID3DXMesh::LockVertexBuffer(uint32_t flags, void** data) {
  // A second lock before the unlock is refused. The flags are ignored and the whole vertex array
  // is handed out, which can be read as well although the device buffer is write-only.
  if (!data || mLockedVertices) return D3DERR_INVALIDCALL;
  *data = mLockedVertices = mVertices.data();
  return D3D_OK;
}

HRESULT ID3DXMesh::UnlockVertexBuffer() {
  if (!mLockedVertices) return D3DERR_INVALIDCALL;
  // Cleared before the buffer is locked, so a failure below does not leave the mesh locked. The
  // edits stay in mVertices either way, and a new lock and unlock sends them again.
  mLockedVertices = nullptr;
  void* target = nullptr;
  if (FAILED(mVertexBuffer->Lock(0, 0, &target, 0))) return D3DERR_INVALIDCALL;
  std::memcpy(target, mVertices.data(), mVertices.size());
  return mVertexBuffer->Unlock();
}

HRESULT ID3DXMesh::LockIndexBuffer(uint32_t flags, void** data) {
  // Tracked apart from the vertex lock, so both may be held at once. The caller must read the data
  // as 16 or 32-bit indices according to D3DXMESH_32BIT.
  if (!data || mLockedIndices) return D3DERR_INVALIDCALL;
  *data = mLockedIndices = mIndices.data();
  return D3D_OK;
}

// Sends the whole index array, in the same order of steps as UnlockVertexBuffer.
HRESULT ID3DXMesh::UnlockIndexBuffer() {
  if (!mLockedIndices) return D3DERR_INVALIDCALL;
  mLockedIndices = nullptr;
  void* target = nullptr;
  if (FAILED(mIndexBuffer->Lock(0, 0, &target, 0))) return D3DERR_INVALIDCALL;
  std::memcpy(target, mIndices.data(), mIndices.size());
  return mIndexBuffer->Unlock();
}

// Attributes have no device buffer: DrawSubset reads this array directly, so changes count from
// the next draw and the unlock has nothing to send.
HRESULT ID3DXMesh::LockAttributeBuffer(uint32_t flags, uint32_t** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = mAttributes.data();
  return D3D_OK;
}

HRESULT ID3DXMesh::UnlockAttributeBuffer() { return D3D_OK; }

// The caller receives a reference of its own and must release it. Data written straight into this
// buffer does not reach mVertices and is overwritten by the next UnlockVertexBuffer.
HRESULT ID3DXMesh::GetVertexBuffer(IDirect3DVertexBuffer9** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  mVertexBuffer->AddRef();
  *buffer = mVertexBuffer;
  return D3D_OK;
}

HRESULT ID3DXMesh::GetIndexBuffer(IDirect3DIndexBuffer9** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  mIndexBuffer->AddRef();
  *buffer = mIndexBuffer;
  return D3D_OK;
}

// The array needs room for one element more than the mesh stores, since the end marker is not kept
// in mElements and is added here.
HRESULT ID3DXMesh::GetDeclaration(D3DVERTEXELEMENT9* elements) {
  if (!elements) return D3DERR_INVALIDCALL;
  std::copy(mElements.begin(), mElements.end(), elements);
  elements[mElements.size()] = D3DDECL_END;
  return D3D_OK;
}

// Takes a corner number, face * 3 + corner, and does not check its range. The index read is
// unchecked too, so callers compare it with the vertex count.
uint32_t ID3DXMesh::IndexAt(uint32_t i) const {
  if (mOptions & D3DXMESH_32BIT) {
    uint32_t index;
    std::memcpy(&index, &mIndices[size_t(i) * 4], 4);
    return index;
  }
  uint16_t index;
  std::memcpy(&index, &mIndices[size_t(i) * 2], 2);
  return index;
}

// Gives the byte offset within a vertex of the first match. Zero is a valid offset, so callers
// must test for a negative result.
int ID3DXMesh::ElementOffset(uint8_t usage, uint8_t index) const {
  for (const D3DVERTEXELEMENT9& element : mElements) {
    if (element.Usage == usage && element.UsageIndex == index) return element.Offset;
  }
  return -1;
}

// Attributes 0, 0, 1, 0 drawn for 0 make two calls: two faces from index 0, then one face from
// index 9. The result is that of the last draw, or D3D_OK if no face has the attribute.
HRESULT ID3DXMesh::DrawSubset(uint32_t attribute) {
  mDevice->SetVertexDeclaration(mDeclaration);
  mDevice->SetStreamSource(0, mVertexBuffer, 0, mStride);
  mDevice->SetIndices(mIndexBuffer);
  // Runs of faces with this attribute, each one draw.
  uint32_t face = 0;
  HRESULT result = D3D_OK;
  while (face < mFaceCount) {
    if (mAttributes[face] != attribute) {
      ++face;
      continue;
    }
    uint32_t start = face;
    while (face < mFaceCount && mAttributes[face] == attribute) ++face;
    result = mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, mVertexCount, start * 3,
                                           face - start);
  }
  return result;
}

// Fills three entries per face, one for each edge, with the face on the other side or
// kNoNeighbour. Edges are matched by position, not by index, so faces meet across vertices that
// were split for different normals or texture coordinates.
HRESULT ID3DXMesh::GenerateAdjacency(float epsilon, uint32_t* adjacency) {
  if (!adjacency) return D3DERR_INVALIDCALL;
  int position = ElementOffset(D3DDECLUSAGE_POSITION, 0);
  if (position < 0) return D3DERR_INVALIDCALL;
  // Weld corners closer than epsilon: sort by x, compare within the band.
  std::vector<D3DXVECTOR3> points(mVertexCount);
  for (uint32_t v = 0; v < mVertexCount; ++v) {
    points[v] = ReadVector(&mVertices[size_t(v) * mStride + size_t(position)]);
  }
  std::vector<uint32_t> order(mVertexCount), weld(mVertexCount);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return points[a].x < points[b].x; });
  std::iota(weld.begin(), weld.end(), 0u);
  for (size_t i = 0; i < order.size(); ++i) {
    uint32_t a = order[i];
    // Only a vertex that still stands for itself gathers others, so weld leads to the final vertex
    // in one step and groups do not creep. With epsilon 0.1 and x at 0, 0.08 and 0.16, the second
    // joins the first and the third stays alone.
    if (weld[a] != a) continue;
    // The sort by x allows stopping at the first vertex beyond epsilon, as the rest lie further
    // still.
    for (size_t j = i + 1; j < order.size() && points[order[j]].x - points[a].x <= epsilon; ++j) {
      uint32_t b = order[j];
      D3DXVECTOR3 d = points[b] - points[a];
      if (std::fabs(d.y) <= epsilon && std::fabs(d.z) <= epsilon && weld[b] == b) weld[b] = a;
    }
  }
  std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> edges;  // -> face * 3 + edge
  for (uint32_t f = 0; f < mFaceCount; ++f) {
    for (uint32_t e = 0; e < 3; ++e) {
      // The remainder closes the triangle: edge 2 runs from corner 2 to corner 0.
      uint32_t a = IndexAt(f * 3 + e), b = IndexAt(f * 3 + (e + 1) % 3);
      // Checked before weld is indexed, and before adjacency is written, so a bad index leaves the
      // caller's array unchanged.
      if (a >= mVertexCount || b >= mVertexCount) return D3DERR_INVALIDCALL;
      a = weld[a];
      b = weld[b];
      // Neighbouring faces usually run along a shared edge in opposite directions; putting the
      // smaller vertex first gives both the same key.
      edges[{std::min(a, b), std::max(a, b)}].push_back(f * 3 + e);
    }
  }
  std::fill(adjacency, adjacency + size_t(mFaceCount) * 3, kNoNeighbour);
  for (const auto& [key, list] : edges) {
    for (uint32_t entry : list) {
      for (uint32_t other : list) {
        // Skips entries of the same face, which a triangle with welded corners can produce. If
        // faces A, B and C share an edge, A gets B, while B and C both get A.
        if (other / 3 != entry / 3) {
          adjacency[entry] = other / 3;
          break;
        }
      }
    }
  }
  return D3D_OK;
}

// Keeps the present order of faces and vertices, so the adjacency is copied as it is and the face
// remap sends each face to itself. Callers must accept a null vertexRemap.
HRESULT ID3DXMesh::OptimizeInplace(uint32_t flags, const uint32_t* adjacencyIn,
                                   uint32_t* adjacencyOut, uint32_t* faceRemap,
                                   ID3DXBuffer** vertexRemap) {
  if (adjacencyOut && adjacencyIn) {
    std::copy(adjacencyIn, adjacencyIn + size_t(mFaceCount) * 3, adjacencyOut);
  }
  if (faceRemap) std::iota(faceRemap, faceRemap + mFaceCount, 0u);
  if (vertexRemap) *vertexRemap = nullptr;
  return D3D_OK;
}

// Sums a tangent and binormal from each face into its corners, then fits the sums to each vertex's
// normal. Position, the texture coordinates and at least one of the two targets must be declared.
// Without a normal, n is zero and the tangent is only normalised.
HRESULT D3DXComputeTangent(ID3DXMesh* mesh, uint32_t textureStage, uint32_t tangentIndex,
                           uint32_t binormalIndex, uint32_t wrap, const uint32_t* adjacency) {
  if (!mesh) return D3DERR_INVALIDCALL;
  int position = mesh->ElementOffset(D3DDECLUSAGE_POSITION, 0);
  int normal = mesh->ElementOffset(D3DDECLUSAGE_NORMAL, 0);
  int texture = mesh->ElementOffset(D3DDECLUSAGE_TEXCOORD, uint8_t(textureStage));
  int tangent = mesh->ElementOffset(D3DDECLUSAGE_TANGENT, uint8_t(tangentIndex));
  int binormal = mesh->ElementOffset(D3DDECLUSAGE_BINORMAL, uint8_t(binormalIndex));
  if (position < 0 || texture < 0 || (tangent < 0 && binormal < 0)) return D3DERR_INVALIDCALL;
  uint32_t count = mesh->GetNumVertices(), stride = mesh->GetNumBytesPerVertex();
  std::vector<uint8_t>& data = mesh->Vertices();
  auto at = [&](uint32_t v, int offset) { return &data[size_t(v) * stride + size_t(offset)]; };
  std::vector<D3DXVECTOR3> tangents(count), binormals(count);
  for (uint32_t f = 0; f < mesh->GetNumFaces(); ++f) {
    uint32_t i[3] = {mesh->IndexAt(f * 3), mesh->IndexAt(f * 3 + 1), mesh->IndexAt(f * 3 + 2)};
    // An error here comes before any vertex is written, so the mesh data stays as it was.
    if (i[0] >= count || i[1] >= count || i[2] >= count) return D3DERR_INVALIDCALL;
    D3DXVECTOR3 p[3];
    float uv[3][2];
    for (int k = 0; k < 3; ++k) {
      p[k] = ReadVector(at(i[k], position));
      std::memcpy(uv[k], at(i[k], texture), sizeof(uv[k]));
    }
    D3DXVECTOR3 e1 = p[1] - p[0], e2 = p[2] - p[0];
    float du1 = uv[1][0] - uv[0][0], dv1 = uv[1][1] - uv[0][1];
    float du2 = uv[2][0] - uv[0][0], dv2 = uv[2][1] - uv[0][1];
    float det = du1 * dv2 - du2 * dv1;
    // det is twice the face's signed area in texture space. Near zero the directions are undefined
    // and the division would blow up, so the face adds nothing.
    if (std::fabs(det) < 1e-12f) continue;
    float r = 1.0f / det;
    // Solves e1 = t * du1 + b * dv1 and the same for e2. With e1 = (2, 0, 0) for one step in u and
    // e2 = (0, 2, 0) for one step in v, det is 1, t is (2, 0, 0) and b is (0, 2, 0).
    D3DXVECTOR3 t = (e1 * dv2 - e2 * dv1) * r;
    D3DXVECTOR3 b = (e2 * du1 - e1 * du2) * r;
    for (uint32_t v : i) {
      tangents[v] = tangents[v] + t;
      binormals[v] = binormals[v] + b;
    }
  }
  for (uint32_t v = 0; v < count; ++v) {
    D3DXVECTOR3 n = normal >= 0 ? ReadVector(at(v, normal)) : D3DXVECTOR3(0, 0, 0);
    // Takes out the part along the normal, which must have unit length for this. With n = (0, 0,
    // 1), a sum of (3, 0, 4) becomes (3, 0, 0) and then (1, 0, 0).
    D3DXVECTOR3 t = tangents[v] - n * D3DXVec3Dot(&n, &tangents[v]);
    D3DXVec3Normalize(&t, &t);
    // Needs t already normalised. Starting from the summed binormal instead of a cross product
    // keeps its side where the texture is mirrored.
    D3DXVECTOR3 b = binormals[v] - n * D3DXVec3Dot(&n, &binormals[v]) - t * D3DXVec3Dot(&t, &binormals[v]);
    D3DXVec3Normalize(&b, &b);
    if (tangent >= 0) WriteVector(at(v, tangent), t);
    if (binormal >= 0) WriteVector(at(v, binormal), b);
  }
  void* locked = nullptr;
  // The vertices were changed in the mesh's own copy; this pair is here for the unlock, which
  // sends them to the device buffer.
  mesh->LockVertexBuffer(0, &locked);
  return mesh->UnlockVertexBuffer();
}

}  // namespace d3dx9
