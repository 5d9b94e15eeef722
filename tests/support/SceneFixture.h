#pragma once
// A small scene for graphics tests and the render benchmark: hand-built
// meshes (a closed box with its edge-quad shadow mesh, an open plane), a
// Renderable that draws them through the render queue, and two cog types:
// "FixtureModel" (a Basic Graphic Info) and "FixtureLight" (a Light).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/BasicGraphicInfo.h"
#include "graphics/Light.h"
#include "graphics/Material.h"
#include "graphics/Renderable.h"
#include "platform/d3dx9/D3DX9.h"
#include "zaxel/Cog.h"

namespace fixture {

// The static-mesh vertex (vertex declaration 0, 56 bytes).
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
  float tangent[3];
  float binormal[3];
};
static_assert(sizeof(MeshVertex) == 56);

// The edge-quad vertex (vertex declaration 2, 24 bytes).
struct EdgeVertex {
  float x, y, z;
  float nx, ny, nz;
};
static_assert(sizeof(EdgeVertex) == 24);

// Triangles as corner (vertex) indices and as position indices; faces are
// clockwise seen from outside.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
  std::vector<Vector3> positions;
  std::vector<uint16_t> positionIndices;
};

MeshData MakeBox(float halfSize);
MeshData MakePlane(float halfSize);

// Every face with its own three vertices carrying the face normal, and
// each edge shared by two faces closed by a quad of two triangles.
struct EdgeQuads {
  std::vector<EdgeVertex> vertices;
  std::vector<uint16_t> indices;
};
EdgeQuads BuildEdgeQuads(const MeshData& mesh);

// A mesh on the device with its edge-quad buffers.
class Geometry {
 public:
  Geometry(d3d9::IDirect3DDevice9* device, MeshData data);
  ~Geometry();
  Geometry(const Geometry&) = delete;
  Geometry& operator=(const Geometry&) = delete;

  void Draw() { mMesh->DrawSubset(0); }
  void SetEdgeQuadStream(d3d9::IDirect3DDevice9* device);
  void DrawEdgeQuads(d3d9::IDirect3DDevice9* device);

  const MeshData& Data() const { return mData; }
  const EdgeQuads& Quads() const { return mQuads; }

 private:
  MeshData mData;
  EdgeQuads mQuads;
  d3dx9::ID3DXMesh* mMesh = nullptr;
  d3d9::IDirect3DVertexBuffer9* mEdgeVertices = nullptr;
  d3d9::IDirect3DIndexBuffer9* mEdgeIndices = nullptr;
};

// One model at its owner's position: one sub-mesh, one method, one
// material (a reference held).
class Model : public Renderable {
 public:
  Model(std::shared_ptr<Geometry> geometry, uint16_t assetID, RenderMethod* method,
        Material* material, bool castShadow);
  ~Model() override;

  void SetOwner(PositionalCog* owner) { mOwner = owner; }

  void Draw(d3d9::IDirect3DDevice9* device) override;
  void DrawShadow(d3d9::IDirect3DDevice9* device, RenderMethod* shadow, QueueItem* item) override;
  void DrawShadowDirect(d3d9::IDirect3DDevice9* device) override;
  void Update(float frameTime) override;
  void SetStreams(d3d9::IDirect3DDevice9* device, uint16_t assetID, uint16_t subMesh,
                  uint32_t flag) override;
  void ApplyMaterial(RenderMethod* method, uint32_t subMesh) override;
  void Enqueue(float frameTime, uint8_t tag, RenderQueue* queue) override;
  void DrawQueued(d3d9::IDirect3DDevice9* device, RenderMethod* method, QueueItem* item) override;

  int drawQueuedCalls = 0;
  int shadowCalls = 0;

 private:
  std::shared_ptr<Geometry> mGeometry;
  uint16_t mAssetID;
  RenderMethod* mMethod;
  Material* mMaterial;
  bool mCastShadow;
  PositionalCog* mOwner = nullptr;
  d3dx9::D3DXMATRIX mWorld;
};

class ModelCog : public CogOf<ModelCog, PositionalCog> {
 public:
  static void Register(CogClass& type);
  BasicGraphicInfo mInfo;
};

class LightCog : public CogOf<LightCog, PositionalCog> {
 public:
  static void Register(CogClass& type);
  Light mLight;
};

// A material of that colour over a white texture, entered in the graphics
// module's material manager; the caller holds one reference.
Material* MakeMaterial(const std::string& name, const Color& diffuse, const Color& ambient,
                       const std::string& whiteTexture);
// Writes a 2x2 white BMP and returns its path.
std::string WriteWhiteTexture(const std::string& folder);

// Creates a cog of the type at the position and sets it up.
Cog* CreateAt(const std::string& typeName, const Vector3& position);

}  // namespace fixture
