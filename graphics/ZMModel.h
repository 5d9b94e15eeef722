#pragma once
// The ZM model asset: the sub-meshes of one ZMF mesh file, each turned into
// a device mesh for the render methods and, on demand, into an edge-quad
// mesh for the shadow pass. A hierarchical model also owns a one-key node
// pose clip and holds the node skeleton built from its parent indices; a
// skinned model holds the skeleton of a separate file.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/AssetManager.h"
#include "platform/d3dx9/D3DX9.h"
#include "zaxel/ZaxelMath.h"

class Clip;
class Skeleton;

// A vertex as stored in a ZMF file.
struct FileVertex {
  float x, y, z;
  float u, v;
  float nx, ny, nz;
};
static_assert(sizeof(FileVertex) == 32);

struct Influence {
  float weight;
  uint32_t bone;  // only the low 8 bits are used
};
static_assert(sizeof(Influence) == 8);

// The edge-quad vertex of the shadow pass (vertex declaration 2).
struct EdgeQuadVertex {
  Vector3 position;
  Vector3 normal;
};
static_assert(sizeof(EdgeQuadVertex) == 24);

class SubMesh {
 public:
  // The two layouts of the device mesh.
  static constexpr uint32_t kSkinnedStride = 52;
  static constexpr uint32_t kStaticStride = 56;
  static constexpr uint32_t kMaxInfluences = 4;

  SubMesh() = default;
  ~SubMesh();
  SubMesh(const SubMesh&) = delete;
  SubMesh& operator=(const SubMesh&) = delete;

  // The device mesh from the source arrays; fatal when it cannot be made.
  void Build(d3d9::IDirect3DDevice9* device);
  void Draw();
  // Keeps the edge-quad buffers (one reference each) and their counts.
  void SetEdgeQuads(d3d9::IDirect3DVertexBuffer9* vertices, d3d9::IDirect3DIndexBuffer9* indices,
                    uint32_t vertexCount, uint32_t triangleCount);
  void SetEdgeQuadStream(d3d9::IDirect3DDevice9* device);
  void DrawEdgeQuads(d3d9::IDirect3DDevice9* device);
  // (p1 - p0) x (p2 - p1) normalised, per face; zero for a degenerate face.
  void ComputeFaceNormals();

  std::vector<FileVertex> sourceVertices;
  std::vector<uint16_t> vertexIndices;
  std::vector<uint16_t> positionIndices;
  std::vector<uint32_t> adjacency;
  std::vector<Vector3> faceNormals;
  std::vector<Influence> influences;
  uint32_t faceCount = 0;
  uint32_t indexCount = 0;
  uint32_t vertexCount = 0;
  uint32_t influencesPerVertex = 0;
  bool skinned = false;
  uint32_t edgeQuadTriangles = 0;
  uint32_t edgeQuadVertices = 0;
  uint32_t parent = 0xFFFFFFFFu;
  uint32_t number = 0;

 private:
  void WriteSkinnedVertices(uint8_t* out) const;
  void WriteStaticVertices(uint8_t* out) const;

  d3dx9::ID3DXMesh* mMesh = nullptr;
  d3d9::IDirect3DVertexBuffer9* mVertexBuffer = nullptr;
  d3d9::IDirect3DIndexBuffer9* mIndexBuffer = nullptr;
  d3d9::IDirect3DVertexBuffer9* mEdgeVertices = nullptr;
  d3d9::IDirect3DIndexBuffer9* mEdgeIndices = nullptr;
};

class ZMModel : public Asset {
 public:
  ZMModel();
  // Gives back the skeleton; frees the sub-meshes and the node pose clip.
  ~ZMModel() override;

  SubMesh& AddSubMesh();
  SubMesh& LastSubMesh() { return *mSubMeshes.back(); }
  // After loading: sub-mesh flags and device meshes, the node skeleton of
  // a hierarchical model, the radius.
  void Finalize(d3d9::IDirect3DDevice9* device);
  // Radius: half the largest extent of the bounds.
  void ComputeRadius();
  void Draw();
  // Once per model.
  void BuildEdgeQuads(d3d9::IDirect3DDevice9* device);
  // The skeleton of the file, unless the model has one already.
  void LoadSkeleton(const std::string& fileName);
  // Makes the node pose clip (owned) with one track per sub-mesh.
  Clip& CreateNodeClip(uint32_t tracks);

  uint32_t SubMeshCount() const { return static_cast<uint32_t>(mSubMeshes.size()); }
  SubMesh& GetSubMesh(uint32_t index) { return *mSubMeshes[index]; }
  const SubMesh& GetSubMesh(uint32_t index) const { return *mSubMeshes[index]; }
  Skeleton* GetSkeleton() const { return mSkeleton; }
  Clip* GetNodeClip() const { return mNodeClip.get(); }
  bool EdgeQuadsBuilt() const { return mEdgeQuadsBuilt; }

  float radius = 50.0f;
  Vector3 maxCorner;
  Vector3 minCorner;
  bool skinned = false;
  bool hierarchical = false;
  std::string fileName;

 private:
  void BuildNodeSkeleton();

  std::unique_ptr<Clip> mNodeClip;
  std::vector<std::unique_ptr<SubMesh>> mSubMeshes;
  bool mEdgeQuadsBuilt = false;
  Skeleton* mSkeleton = nullptr;
};
