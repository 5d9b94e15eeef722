/*
 * Builds box and plane meshes in memory, copies them to device buffers and draws them by two
 * routes. In the queued route Model::Enqueue files an item, and SetStreams, ApplyMaterial,
 * DrawQueued and DrawShadow each do one step of the later drawing; Draw and DrawShadowDirect carry
 * out a whole sequence by themselves. Both routes use the world matrix that Update stores, so
 * Update has to run first. A Geometry keeps two sets of buffers, the mesh itself and the edge
 * quads derived from its position indices. Materials are entered in the running graphics module
 * and the shadow method is fetched from it, so that module must exist by then.
 */
#include "support/SceneFixture.h"

#include <cstring>
#include <fstream>
#include <map>

#include "graphics/GraphicsZaxel.h"
#include "graphics/RenderMethod.h"
#include "graphics/RenderQueue.h"
#include "graphics/VertexDeclarations.h"
#include "zaxel/CoreEngine.h"

using namespace d3dx9;

namespace fixture {
namespace {

// A face of a box: outward normal n, and u x v = n so that the corners
// (-1,-1), (1,-1), (-1,1) run clockwise seen from outside.
struct Side {
  Vector3 n, u, v;
};

// Appends four new vertices per quad, so that each face keeps its own normal and texture
// coordinates. The position indices come from the caller instead, because neighbouring quads share
// positions even where they share no vertex.
void AddQuad(MeshData& mesh, const Side& side, float h, const uint16_t corners[4]) {
  uint16_t base = uint16_t(mesh.vertices.size());
  const float su[4] = {-1, 1, -1, 1}, sv[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    Vector3 p = (side.n + side.u * su[i] + side.v * sv[i]) * h;
    mesh.vertices.push_back({p.x, p.y, p.z, side.n.x, side.n.y, side.n.z, (su[i] + 1) / 2,
                             (sv[i] + 1) / 2, {0, 0, 0}, {0, 0, 0}});
  }
  // Both triangles have the same winding, so they run along their common edge 1-2 in opposite
  // directions, which the pairing in BuildEdgeQuads relies on.
  for (uint16_t i : {0, 1, 2, 2, 1, 3}) {
    mesh.indices.push_back(uint16_t(base + i));
    mesh.positionIndices.push_back(corners[i]);
  }
}

// The corner index of a position on the box (bits: x, y, z positive).
uint16_t CornerOf(const Vector3& p) {
  // For example (1, -1, 1) gives 1 | 4 = 5, and MakeBox stores (h, -h, h) as position 5. The two
  // bit layouts must stay the same.
  return uint16_t((p.x > 0 ? 1 : 0) | (p.y > 0 ? 2 : 0) | (p.z > 0 ? 4 : 0));
}

D3DXMATRIX Translation(const Vector3& p) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, p.x, p.y, p.z);
  return m;
}

}  // namespace

MeshData MakeBox(float h) {
  MeshData mesh;
  for (int i = 0; i < 8; ++i) {
    mesh.positions.emplace_back((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h);
  }
  const Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  // In every row the second axis crossed with the third gives the first; swapping two of them
  // would turn that face inside out.
  const Side sides[6] = {{x, y, z}, {-x, z, y}, {y, z, x}, {-y, x, z}, {z, x, y}, {-z, y, x}};
  for (const Side& side : sides) {
    uint16_t corners[4];
    // The same sign order as in AddQuad, so that corners[i] names the position of the vertex
    // AddQuad makes in step i. The +x side gets the corners 1, 3, 5, 7.
    const float su[4] = {-1, 1, -1, 1}, sv[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) corners[i] = CornerOf(side.n + side.u * su[i] + side.v * sv[i]);
    AddQuad(mesh, side, h, corners);
  }
  return mesh;
}

MeshData MakePlane(float h) {
  MeshData mesh;
  const Side up{Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 0)};
  const uint16_t corners[4] = {0, 1, 2, 3};
  AddQuad(mesh, up, h, corners);
  // AddQuad puts the quad at height h along its normal, so it is lowered to y = 0 here. Positions
  // are taken after that, one per vertex in the same order, which makes the corner indices 0 to 3
  // valid.
  for (MeshVertex& v : mesh.vertices) {
    v.y = 0.0f;
    mesh.positions.emplace_back(v.x, v.y, v.z);
  }
  return mesh;
}

// Edges are matched by position index, not by vertex index, since the sides of a box have no
// vertices in common. A box has 12 faces and 18 shared edges: 36 vertices and 36 + 18 * 6 = 144
// indices. Output indices are 16-bit with three vertices per face, which limits the mesh to 21845
// faces.
EdgeQuads BuildEdgeQuads(const MeshData& mesh) {
  EdgeQuads out;
  std::map<uint32_t, std::pair<uint16_t, uint16_t>> edges;
  for (size_t f = 0; f + 2 < mesh.indices.size(); f += 3) {
    const MeshVertex* corner[3];
    for (int k = 0; k < 3; ++k) corner[k] = &mesh.vertices[mesh.indices[f + size_t(k)]];
    Vector3 p0(corner[0]->x, corner[0]->y, corner[0]->z), p1(corner[1]->x, corner[1]->y, corner[1]->z),
        p2(corner[2]->x, corner[2]->y, corner[2]->z);
    // With clockwise faces this cross product points outward: the first +x triangle has the edges
    // (0, 2h, 0) and (0, -2h, 2h), giving (1, 0, 0) once normalized.
    Vector3 n = (p1 - p0).Cross(p2 - p1).GetNormalized();
    uint16_t v = uint16_t(out.vertices.size());
    for (int k = 0; k < 3; ++k) {
      out.vertices.push_back({corner[k]->x, corner[k]->y, corner[k]->z, n.x, n.y, n.z});
      out.indices.push_back(uint16_t(v + k));
    }
    const uint16_t t[3] = {mesh.positionIndices[f], mesh.positionIndices[f + 1],
                           mesh.positionIndices[f + 2]};
    const uint16_t own[3][2] = {{v, uint16_t(v + 1)}, {uint16_t(v + 1), uint16_t(v + 2)},
                                {uint16_t(v + 2), v}};
    const uint16_t ends[3][2] = {{t[0], t[1]}, {t[1], t[2]}, {t[2], t[0]}};
    for (int e = 0; e < 3; ++e) {
      uint32_t larger = std::max(ends[e][0], ends[e][1]), smaller = std::min(ends[e][0], ends[e][1]);
      // The order of the ends is dropped, so both faces find the same key: 3-5 and 5-3 both give 5
      // * 32000 + 3 = 160003. Keys are unique as long as position indices stay below 32000.
      uint32_t key = larger * 32000 + smaller;
      auto found = edges.find(key);
      uint16_t c = own[e][0], d = own[e][1];
      if (found != edges.end()) {
        auto [a, b] = found->second;
        // The second face runs along the edge the other way, so c lies on b and d lies on a. The
        // quad therefore has no area until its two sides are moved apart.
        out.indices.insert(out.indices.end(), {b, a, c, d, c, a});
        // A matched edge is forgotten, so a third face on it would start a new pair. Edges still
        // in the map at the end, such as the rim of the plane, get no quad.
        edges.erase(found);
      } else {
        edges.emplace(key, std::make_pair(c, d));
      }
    }
  }
  return out;
}

// ---- Geometry ----

Geometry::Geometry(IDirect3DDevice9* device, MeshData data)
    : mData(std::move(data)), mQuads(BuildEdgeQuads(mData)) {
  // The initializers above depend on mData being declared before mQuads: the quads are built from
  // the member after the move, not from the emptied parameter.
  D3DXCreateMesh(uint32_t(mData.indices.size() / 3), uint32_t(mData.vertices.size()),
                 D3DXMESH_MANAGED, VertexDeclarationElements(0), device, &mMesh);
  void* bytes = nullptr;
  mMesh->LockVertexBuffer(0, &bytes);
  std::memcpy(bytes, mData.vertices.data(), mData.vertices.size() * sizeof(MeshVertex));
  mMesh->UnlockVertexBuffer();
  mMesh->LockIndexBuffer(0, &bytes);
  std::memcpy(bytes, mData.indices.data(), mData.indices.size() * 2);
  mMesh->UnlockIndexBuffer();

  uint32_t vertexBytes = uint32_t(mQuads.vertices.size() * sizeof(EdgeVertex));
  uint32_t indexBytes = uint32_t(mQuads.indices.size() * 2);
  // The format code is 0, so the buffer does not describe its own layout; a matching vertex
  // declaration must be active when it is drawn.
  device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &mEdgeVertices,
                             nullptr);
  device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                            &mEdgeIndices, nullptr);
  mEdgeVertices->Lock(0, 0, &bytes, D3DLOCK_NOSYSLOCK);
  std::memcpy(bytes, mQuads.vertices.data(), vertexBytes);
  mEdgeVertices->Unlock();
  mEdgeIndices->Lock(0, 0, &bytes, D3DLOCK_NOSYSLOCK);
  std::memcpy(bytes, mQuads.indices.data(), indexBytes);
  mEdgeIndices->Unlock();
}

Geometry::~Geometry() {
  if (mMesh) mMesh->Release();
  if (mEdgeVertices) mEdgeVertices->Release();
  if (mEdgeIndices) mEdgeIndices->Release();
}

void Geometry::SetEdgeQuadStream(IDirect3DDevice9* device) {
  device->SetStreamSource(0, mEdgeVertices, 0, sizeof(EdgeVertex));
  device->SetIndices(mEdgeIndices);
}

// Draws from whatever is bound, so SetEdgeQuadStream must have been called first. A box gives 144
// / 3 = 48 triangles.
void Geometry::DrawEdgeQuads(IDirect3DDevice9* device) {
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, uint32_t(mQuads.vertices.size()), 0,
                               uint32_t(mQuads.indices.size() / 3));
}

// ---- Model ----

Model::Model(std::shared_ptr<Geometry> geometry, uint16_t assetID, RenderMethod* method,
             Material* material, bool castShadow)
    : mGeometry(std::move(geometry)),
      mAssetID(assetID),
      mMethod(method),
      mMaterial(material),
      mCastShadow(castShadow) {
  // The reference is given back in the destructor. The method is held as a plain pointer and must
  // outlive the model.
  if (mMaterial) mMaterial->AddRef();
}

Model::~Model() {
  if (mMaterial) mMaterial->Release();
}

void Model::Update(float frameTime) {
  // The only place that writes mWorld. It follows the owner's position and nothing else, so a
  // rotation of the owner has no effect.
  mWorld = Translation(mOwner ? mOwner->Position : Vector3());
}

// A model without a method is never queued. A missing material is filed under ID 0, and the shadow
// flag needs the consent of both the model and its method.
void Model::Enqueue(float frameTime, uint8_t tag, RenderQueue* queue) {
  if (!mMethod) return;
  QueueItem* item = queue->TakeItem();
  item->renderable = this;
  item->tag = tag;
  item->material = mMaterial;
  item->materialID = mMaterial ? mMaterial->GetID() : 0;
  item->assetID = mAssetID;
  item->subMesh = 0;
  item->PassID = mMethod->PassID;
  item->Stages = mMethod->Stages;
  item->shadow = mCastShadow && mMethod->CastsShadow ? 1 : 0;
  queue->Add(item);
}

// Selects no technique and calls neither Begin nor End, so the caller has to do so around it, as
// Draw does for itself.
void Model::DrawQueued(IDirect3DDevice9* device, RenderMethod* method, QueueItem* item) {
  ++drawQueuedCalls;
  method->SetWorld(mWorld);
  for (uint32_t pass = 0; pass < method->mPassCount; ++pass) {
    method->BeginPass(pass);
    mGeometry->Draw();
    method->EndPass();
  }
}

// Binds the edge quads for DrawShadow, which does not bind them itself. DrawSubset sets the mesh's
// own buffers, so DrawQueued does not depend on this call.
void Model::SetStreams(IDirect3DDevice9* device, uint16_t assetID, uint16_t subMesh, uint32_t flag) {
  mGeometry->SetEdgeQuadStream(device);
}

void Model::DrawShadow(IDirect3DDevice9* device, RenderMethod* shadow, QueueItem* item) {
  ++shadowCalls;
  shadow->SetWorld(mWorld);
  for (uint32_t pass = 0; pass < shadow->mPassCount; ++pass) {
    shadow->BeginPass(pass);
    mGeometry->DrawEdgeQuads(device);
    shadow->EndPass();
  }
}

void Model::ApplyMaterial(RenderMethod* method, uint32_t subMesh) { method->SetMaterial(mMaterial); }

void Model::Draw(IDirect3DDevice9* device) {
  if (!mMethod) return;
  mMethod->SetTechnique(0);
  mMethod->SetWorld(mWorld);
  mMethod->SetMaterial(mMaterial);
  uint32_t passes = mMethod->Begin();
  for (uint32_t pass = 0; pass < passes; ++pass) {
    mMethod->BeginPass(pass);
    mGeometry->Draw();
    mMethod->EndPass();
  }
  mMethod->End();
}

// Looks up the shadow method on each call and draws nothing when there is none. Unlike Enqueue it
// does not ask the model's own method about shadows, and it leaves shadowCalls unchanged.
void Model::DrawShadowDirect(IDirect3DDevice9* device) {
  if (!mCastShadow) return;
  RenderMethod* shadow = GraphicsZaxel::Instance()->GetMethodLibrary().GetMethod("Shadow");
  if (!shadow) return;
  shadow->SetTechnique(0);
  shadow->SetWorld(mWorld);
  uint32_t passes = shadow->Begin();
  for (uint32_t pass = 0; pass < passes; ++pass) {
    shadow->BeginPass(pass);
    mGeometry->SetEdgeQuadStream(device);
    mGeometry->DrawEdgeQuads(device);
    shadow->EndPass();
  }
  shadow->End();
}

// ---- cogs ----

void ModelCog::Register(CogClass& type) { type.AddComponent<&ModelCog::mInfo>(BasicGraphicInfo::kCompID); }

void LightCog::Register(CogClass& type) { type.AddComponent<&LightCog::mLight>(Light::kCompID); }

// These static objects register the type names that CreateAt can be given.
static CogTypeRegistrar<ModelCog> sModelCog("FixtureModel");
static CogTypeRegistrar<LightCog> sLightCog("FixtureLight");

Material* MakeMaterial(const std::string& name, const Color& diffuse, const Color& ambient,
                       const std::string& whiteTexture) {
  auto* material = new Material();
  material->mDiffuse = diffuse;
  material->mAmbient = ambient;
  material->mDiffuseTexture.Load(whiteTexture);
  GraphicsZaxel::Instance()->mMaterialManager.Insert(name, material);
  return material;
}

std::string WriteWhiteTexture(const std::string& folder) {
  // A 2x2 24-bit BMP: 54-byte header, rows padded to 8 bytes.
  std::vector<uint8_t> bmp(54 + 16, 0);
  // Writes the value low byte first, as BMP requires: 70, the file size, becomes 70, 0, 0, 0.
  auto put32 = [&](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bmp[at + size_t(i)] = uint8_t(value >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, uint32_t(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 2);
  bmp[26] = 1;
  bmp[28] = 24;
  put32(34, 16);
  // Two pixels take 6 bytes; the other 2 bytes of each row are padding and stay zero.
  for (size_t row = 0; row < 2; ++row) std::memset(&bmp[54 + row * 8], 255, 6);
  std::string path = folder + "/fixture_white.bmp";
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                              std::streamsize(bmp.size()));
  return path;
}

Cog* CreateAt(const std::string& typeName, const Vector3& position) {
  CogControl& cogs = CoreEngine::Instance()->GetCogControl();
  Cog* cog = cogs.CreateCog(typeName);
  // The position is set before Setup, so that setup code already sees it. The type must be a
  // positional one.
  cog->GetPositional()->Position = position;
  cog->Setup(0);
  return cog;
}

}  // namespace fixture
