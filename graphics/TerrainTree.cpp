// The terrain's patch quad tree: its boxes, the culled draw of the visible
// patches with the "Terra" method, and the refresh of patches from the
// height map after a deformation.

#include <algorithm>
#include <cmath>

#include "graphics/Camera.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/RenderMethod.h"
#include "graphics/Terrain.h"
#include "physics/HeightMap.h"

using namespace d3dx9;

namespace {

const char kMethodName[] = "Terra";
const char kTechnique[] = "Technique0";
constexpr int kTerrainDeclaration = 4;
const char* const kLayerParameters[4] = {"DirtLayer", "GrassLayer", "RockLayer", "InfoLayer"};

}  // namespace

TerrainNode* Terrain::BuildNode(int32_t zIndex, int32_t xIndex, int32_t size) {
  auto* node = new TerrainNode();
  const int32_t half = size / 2;
  // The half extents are the node's full size: every box is twice as wide
  // as its square, so the boxes are conservative.
  node->centre[0] = float(xIndex + half) * kPatchWorldSize;
  node->centre[1] = kMaxImageHeight;
  node->centre[2] = float(zIndex + half) * kPatchWorldSize;
  node->halfExtents[0] = float(size) * kPatchWorldSize;
  node->halfExtents[1] = kMaxImageHeight;
  node->halfExtents[2] = float(size) * kPatchWorldSize;
  if (size == 1) {
    node->patch = &patches[kPatchesPerSide * xIndex + zIndex];
    return node;
  }
  node->children[0] = BuildNode(zIndex, xIndex, half);
  node->children[1] = BuildNode(zIndex, xIndex + half, half);
  node->children[2] = BuildNode(zIndex + half, xIndex, half);
  node->children[3] = BuildNode(zIndex + half, xIndex + half, half);
  return node;
}

void Terrain::Render(IDirect3DDevice9* device) {
  mDrawnPatches = 0;
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  RenderMethod* method = graphics ? graphics->GetMethodLibrary().GetMethod(kMethodName) : nullptr;
  if (!method || !root) return;
  ID3DXEffect* effect = method->GetEffect();
  effect->SetTechnique(kTechnique);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  method->SetWorld(identity);
  const TextureRef* layers[4] = {&Dirt, &Grass, &Rock, &Info};
  for (int i = 0; i < 4; ++i) effect->SetTexture(kLayerParameters[i], layers[i]->GetD3DTexture());
  graphics->SetVertexDeclaration(kTerrainDeclaration);

  const uint32_t passes = method->Begin();
  for (uint32_t pass = 0; pass < passes; ++pass) {
    method->BeginPass(pass);
    device->SetIndices(indexBuffer);
    RenderNode(root, device);
    method->EndPass();
  }
  method->End();
}

void Terrain::RenderNode(const TerrainNode* node, IDirect3DDevice9* device) {
  const Camera* camera = GraphicsZaxel::Instance()->mCullingCamera;
  if (camera &&
      camera->BoxCulled(node->centre[0], node->centre[1], node->centre[2], node->halfExtents[0],
                        node->halfExtents[1], node->halfExtents[2])) {
    return;
  }
  if (!node->patch) {
    for (const TerrainNode* child : node->children) RenderNode(child, device);
    return;
  }
  device->SetFVF(kVertexFVF);
  if (!node->patch->vertexBuffer ||
      FAILED(device->SetStreamSource(0, node->patch->vertexBuffer, 0, kVertexStride))) {
    return;
  }
  device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, kPatchVertices, 0, kPatchTriangles);
  ++mDrawnPatches;
}

void Terrain::RefreshPatch(int32_t a, int32_t b) {
  if (a < 0 || b < 0 || a >= kPatchesPerSide || b >= kPatchesPerSide) return;
  CopyCellsToPatch(a, b);
}

CellSquare Terrain::SquareAround(const Vector3& position, float R) {
  // In float until clamped, so that no far value is converted to an
  // integer out of range.
  const float inverseCell = 1.0f / kCellSize;
  const float last = float(kGridPoints - 1);
  auto low = [&](float centre) {
    return std::clamp(std::trunc((centre - R) * inverseCell + 0.5f), 0.0f, last);
  };
  auto high = [&](float centre) {
    return std::clamp(std::ceil((centre + R) * inverseCell + 0.5f), 0.0f, last);
  };
  CellSquare square;
  const float values[4] = {low(position.x), high(position.x), low(position.z), high(position.z)};
  for (float value : values) {
    if (!std::isfinite(value)) return square;
  }
  square.xLo = int32_t(values[0]);
  square.xHi = int32_t(values[1]);
  square.zLo = int32_t(values[2]);
  square.zHi = int32_t(values[3]);
  return square;
}

namespace {

// The patches along one axis whose cells [first, last] reach: patch a
// holds the cells 16a to 16a + 16.
void PatchRange(int32_t first, int32_t last, int32_t& lowPatch, int32_t& highPatch) {
  const int32_t cells = Terrain::kCellsPerPatch;
  lowPatch = std::max(0, (first - 1) / cells);
  highPatch = std::min(Terrain::kPatchesPerSide - 1, last / cells);
}

}  // namespace

void Terrain::RefreshPatchesAround(const Vector3& position, float radius) {
  if (!std::isfinite(position.x) || !std::isfinite(position.z) || !std::isfinite(radius)) return;
  const CellSquare square = SquareAround(position, radius);
  if (square.Empty()) return;
  // The changed cells, and the row and column above them whose normals
  // follow the changed heights.
  const int32_t last = int32_t(kGridPoints - 1);
  int32_t aLow, aHigh, bLow, bHigh;
  PatchRange(square.xLo, std::min(square.xHi, last), aLow, aHigh);
  PatchRange(square.zLo, std::min(square.zHi, last), bLow, bHigh);
  for (int32_t a = aLow; a <= aHigh; ++a)
    for (int32_t b = bLow; b <= bHigh; ++b) RefreshPatch(a, b);
}
