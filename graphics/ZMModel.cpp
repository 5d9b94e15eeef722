/*
 * Turns parsed mesh data into Direct3D meshes and draws them. Finalize takes the arrays the loader
 * filled, writes each sub-mesh's vertices in the static or skinned layout, and replaces the radius
 * from the file. A hierarchical model also gets a skeleton with one bone per sub-mesh. Edge quads
 * are a separate, later step that is done once per model. The source arrays stay in memory after
 * the device buffers are built.
 */
#include "graphics/ZMModel.h"

#include <algorithm>
#include <cstring>

#include "graphics/EdgeQuadBuilder.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/Skeleton.h"
#include "graphics/VertexDeclarations.h"
#include "graphics/ZMLoader.h"
#include "zaxel/Assert.h"

using namespace d3dx9;

namespace {

constexpr int kStaticDeclaration = 0;
constexpr int kSkinnedDeclaration = 1;
constexpr float kAdjacencyEpsilon = 0.01f;

Vector3 PositionOf(const FileVertex& v) { return Vector3(v.x, v.y, v.z); }

// The output pointer is taken by reference and advanced, so the order of the calls is the vertex
// layout.
void Put(uint8_t*& out, const void* data, size_t bytes) {
  std::memcpy(out, data, bytes);
  out += bytes;
}

}  // namespace

// ---- SubMesh ----

SubMesh::~SubMesh() {
  if (mVertexBuffer) mVertexBuffer->Release();
  if (mIndexBuffer) mIndexBuffer->Release();
  if (mEdgeVertices) mEdgeVertices->Release();
  if (mEdgeIndices) mEdgeIndices->Release();
  if (mMesh) mMesh->Release();
}

void SubMesh::WriteSkinnedVertices(uint8_t* out) const {
  for (uint32_t v = 0; v < vertexCount; ++v) {
    const FileVertex& source = sourceVertices[v];
    float weights[kMaxInfluences] = {};
    uint32_t indices = 0;
    for (uint32_t k = 0; k < influencesPerVertex && k < kMaxInfluences; ++k) {
      const Influence& influence = influences[size_t(v) * influencesPerVertex + k];
      weights[k] = influence.weight;
      // Four bone numbers share one word, the first in the lowest byte: bones 5 and 9 give 0x0905.
      // Unused slots stay at bone 0 with weight 0.
      indices |= (influence.bone & 0xFFu) << (8 * k);
    }
    Put(out, &source.x, 12);
    Put(out, &source.u, 8);
    Put(out, weights, sizeof(weights));
    Put(out, &indices, 4);
    // The normal goes last here but second in the static layout; both orders must match the
    // declarations chosen in Build.
    Put(out, &source.nx, 12);
  }
}

void SubMesh::WriteStaticVertices(uint8_t* out) const {
  const float zeros[6] = {};
  for (uint32_t v = 0; v < vertexCount; ++v) {
    const FileVertex& source = sourceVertices[v];
    Put(out, &source.x, 12);
    Put(out, &source.nx, 12);
    Put(out, &source.u, 8);
    Put(out, zeros, sizeof(zeros));  // tangent and binormal, computed below
  }
}

void SubMesh::ComputeFaceNormals() {
  faceNormals.assign(faceCount, Vector3());
  for (uint32_t f = 0; f < faceCount; ++f) {
    Vector3 p0 = PositionOf(sourceVertices[vertexIndices[size_t(f) * 3]]);
    Vector3 p1 = PositionOf(sourceVertices[vertexIndices[size_t(f) * 3 + 1]]);
    Vector3 p2 = PositionOf(sourceVertices[vertexIndices[size_t(f) * 3 + 2]]);
    // Using p2 - p1 gives the same normal as p2 - p0. For (0,0,0), (1,0,0), (0,1,0) the result is
    // (0,0,1).
    faceNormals[f] = (p1 - p0).Cross(p2 - p1).GetNormalized();
  }
}

void SubMesh::Build(IDirect3DDevice9* device) {
  const D3DVERTEXELEMENT9* layout =
      VertexDeclarationElements(skinned ? kSkinnedDeclaration : kStaticDeclaration);
  HRESULT hr = D3DXCreateMesh(faceCount, vertexCount, D3DXMESH_MANAGED, layout, device, &mMesh);
  if (FAILED(hr)) {
    Assert("SUCCEEDED(HR)", "SubMesh", 160, "Failed to Create Mesh Vertex Buffers");
  }
  uint32_t* attributes = nullptr;
  if (SUCCEEDED(mMesh->LockAttributeBuffer(0, &attributes))) {
    // All faces go into attribute group 0, the one subset that Draw asks for.
    std::fill(attributes, attributes + faceCount, 0u);
    mMesh->UnlockAttributeBuffer();
  }
  void* data = nullptr;
  if (SUCCEEDED(mMesh->LockIndexBuffer(0, &data))) {
    // The mesh is created without the 32-bit flag, so its index buffer holds 16-bit entries and
    // the file's indices can be copied as they are.
    std::memcpy(data, vertexIndices.data(), size_t(faceCount) * 3 * sizeof(uint16_t));
    mMesh->UnlockIndexBuffer();
  }
  if (SUCCEEDED(mMesh->LockVertexBuffer(0, &data))) {
    auto* out = static_cast<uint8_t*>(data);
    if (skinned) {
      WriteSkinnedVertices(out);
    } else {
      WriteStaticVertices(out);
    }
    mMesh->UnlockVertexBuffer();
  }
  adjacency.assign(size_t(faceCount) * 3, 0);
  ComputeFaceNormals();
  // Adjacency needs the filled vertex and index buffers, and the tangent step after it needs the
  // adjacency.
  mMesh->GenerateAdjacency(kAdjacencyEpsilon, adjacency.data());
  D3DXComputeTangent(mMesh, 0, 0, 0, 1, adjacency.data());
  // Both calls add a reference, which the destructor releases apart from the mesh's own.
  mMesh->GetVertexBuffer(&mVertexBuffer);
  mMesh->GetIndexBuffer(&mIndexBuffer);
  // Faces may be reordered here, but no new adjacency or face map is requested, so adjacency,
  // faceNormals and vertexIndices all keep the file's face order.
  mMesh->OptimizeInplace(D3DXMESHOPT_STRIPREORDER, adjacency.data(), nullptr, nullptr, nullptr);
  vertexCount = mMesh->GetNumVertices();
  faceCount = mMesh->GetNumFaces();
  indexCount = 3 * faceCount;
}

void SubMesh::Draw() {
  if (mMesh) mMesh->DrawSubset(0);
}

void SubMesh::SetEdgeQuads(IDirect3DVertexBuffer9* vertices, IDirect3DIndexBuffer9* indices,
                           uint32_t vertexCount_, uint32_t triangleCount) {
  // The new buffers gain their reference before the old ones lose theirs, so passing the current
  // buffers again cannot free them. If either is null, both counts become 0 and DrawEdgeQuads does
  // nothing.
  if (vertices) vertices->AddRef();
  if (indices) indices->AddRef();
  if (mEdgeVertices) mEdgeVertices->Release();
  if (mEdgeIndices) mEdgeIndices->Release();
  mEdgeVertices = vertices;
  mEdgeIndices = indices;
  edgeQuadVertices = vertices && indices ? vertexCount_ : 0;
  edgeQuadTriangles = vertices && indices ? triangleCount : 0;
}

void SubMesh::SetEdgeQuadStream(IDirect3DDevice9* device) {
  device->SetStreamSource(0, mEdgeVertices, 0, sizeof(EdgeQuadVertex));
  device->SetIndices(mEdgeIndices);
}

void SubMesh::DrawEdgeQuads(IDirect3DDevice9* device) {
  if (edgeQuadTriangles == 0) return;
  // Draws from whatever stream is bound, so SetEdgeQuadStream must be called for this sub-mesh
  // first.
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, edgeQuadVertices, 0, edgeQuadTriangles);
}

// ---- ZMModel ----

ZMModel::ZMModel() = default;

ZMModel::~ZMModel() {
  if (mSkeleton) mSkeleton->Release();
}

SubMesh& ZMModel::AddSubMesh() {
  // Each sub-mesh has its own allocation, so references handed out earlier stay valid when the
  // list grows.
  mSubMeshes.push_back(std::make_unique<SubMesh>());
  return *mSubMeshes.back();
}

Clip& ZMModel::CreateNodeClip(uint32_t tracks) {
  mNodeClip = std::make_unique<Clip>();
  mNodeClip->speed = 1.0f;
  mNodeClip->tracks.resize(tracks);
  return *mNodeClip;
}

void ZMModel::Finalize(IDirect3DDevice9* device) {
  for (auto& subMesh : mSubMeshes) {
    // The flag must be copied before Build, which picks the vertex layout by it.
    subMesh->skinned = skinned;
    subMesh->Build(device);
  }
  if (hierarchical && !skinned) BuildNodeSkeleton();
  ComputeRadius();
}

void ZMModel::BuildNodeSkeleton() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (!graphics || mSkeleton) return;
  mSkeleton = graphics->mSkeletonManager.Acquire(fileName);
  // A skeleton of this name made for another use keeps its bones.
  if (mSkeleton->BoneCount() != 0) return;
  // Bones are added in sub-mesh order, so a parent number is also a bone index. Linking waits
  // until all are added, because a parent may come after its child.
  for (const auto& subMesh : mSubMeshes) mSkeleton->AddBone(subMesh->parent, subMesh->number);
  mSkeleton->LinkChildren();
}

void ZMModel::ComputeRadius() {
  Vector3 extent = maxCorner - minCorner;
  // Half the longest side of the box: corners (-1,0,-2) and (1,6,2) give sides 2, 6 and 4, so the
  // radius is 3.
  radius = 0.5f * std::max({extent.x, extent.y, extent.z});
}

void ZMModel::Draw() {
  for (auto& subMesh : mSubMeshes) subMesh->Draw();
}

void ZMModel::BuildEdgeQuads(IDirect3DDevice9* device) {
  if (mEdgeQuadsBuilt) return;
  // Set before the work, so later calls return at once even if they pass another device.
  mEdgeQuadsBuilt = true;
  for (auto& subMesh : mSubMeshes) {
    EdgeQuadBuilder builder;
    builder.Build(*subMesh, device);
  }
}

void ZMModel::LoadSkeleton(const std::string& skeletonFile) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  // The first skeleton stays: a model that already got one from its nodes ignores this call.
  if (!graphics || mSkeleton) return;
  ZMLoader loader;
  mSkeleton = graphics->mSkeletonManager.Acquire(skeletonFile, loader);
}
