// The Terrain component: its streams, the build from the height image
// (height map, patch vertex buffers, the shared index buffer) and its
// release.

#include "graphics/Terrain.h"

#include <cstring>

#include "graphics/GraphicsZaxel.h"
#include "graphics/TerraTex.h"
#include "physics/HeightMap.h"
#include "zaxel/Assert.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Console.h"
#include "zaxel/StreamFields.h"
#include "zaxel/XMLLoader.h"
#include "zaxel/ZException.h"

using namespace d3dx9;

namespace {

constexpr uint32_t kVersion = 0;
const char kGeneratorSettings[] = "TerraGen.xml";
constexpr uint32_t kHeightBytesPerTexel = 3;  // R8G8B8: blue, green, red
constexpr float kDetailRepeat = 32.0f;        // cells per repeat of the layer textures

IDirect3DDevice9* GraphicsDevice() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  return graphics ? graphics->GetDevice() : nullptr;
}

// Cells are copied whole into the vertex buffers, so their layout must fit kVertexFVF: position 12
// bytes, normal 12 and two texture coordinate pairs 16, which makes 40.
static_assert(sizeof(HeightCell) == Terrain::kVertexStride, "a patch vertex is a height cell");

}  // namespace

Terrain::~Terrain() { ReleaseBuild(); }

// ---- streams ----

template <class A>
void Terrain::Fields(A& a) {
  // One list serves reading and writing in both formats. A texture's binary form carries no name,
  // so only its place in this order identifies it.
  a("MapFileName", MapFileName);
  a("MapXSize", MapXSize);
  a("MapYSize", MapYSize);
  a("GenerateInfo", GenerateInfo);
  a("DirtTexture", Dirt);
  a("GrassTexture", Grass);
  a("RockTexture", Rock);
  a("InfoTexture", Info);
}

void Terrain::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }
void Terrain::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void Terrain::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }
void Terrain::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

// ---- build ----

void Terrain::Init() {
  // The steps below overwrite the surface, buffer and tree pointers without releasing them, so an
  // earlier build has to go first.
  ReleaseBuild();
  if (GenerateInfo) {
    TerraTex generator;
    generator.Load(kGeneratorSettings);
    // Each level's layers follow its own ground.
    if (!MapFileName.empty()) generator.heightFile = MapFileName;
    generator.Generate();
    // The texture cached under the output's name still shows the last level.
    if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) {
      // Replace swaps the image inside the cached object, so references already pointing at it
      // show the new one. Before Generate it would only load the old output again.
      if (Texture* cached = graphics->mTextureManager.Find(TerraTex::kOutputFile)) {
        cached->Replace(TerraTex::kOutputFile);
      }
    }
  }
  IDirect3DDevice9* device = GraphicsDevice();
  HRESULT hr = device ? device->CreateOffscreenPlainSurface(kHeightSurfaceSize, kHeightSurfaceSize,
                                                            D3DFMT_R8G8B8, D3DPOOL_SCRATCH,
                                                            &heightSurface, nullptr)
                      : D3DERR_INVALIDCALL;
  if (FAILED(hr)) Assert("SUCCEEDED(hr)", "Terrain", 489, "Failure");
  LoadHeightImage();

  // The streamed sizes are overwritten: the ground is built at 257 x 257 points whatever the level
  // says. Construct and its helpers read MapXSize, so this comes first.
  MapXSize = MapYSize = kGridPoints;
  patchesPerSide = kPatchesPerSide;
  verticesPerSide = static_cast<int32_t>(kGridPoints);
  Construct();
  BuildIndexBuffer();
  // Leaves store the addresses of elements in patches. A patch without a buffer still has its
  // leaf, and RenderNode skips it.
  root = BuildNode(0, 0, kPatchesPerSide);

  for (TextureRef* texture : {&Dirt, &Grass, &Rock, &Info}) texture->Reload();
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->SetTerrain(this);
  // Set last: ReleaseBuild touches the shared height map and the module's slot only when this is
  // true, and Paint does nothing before it.
  built = true;
}

void Terrain::LoadHeightImage() {
  // D3DX_FILTER_NONE copies texels one to one into the 512 x 512 surface. Scaling would stretch
  // the image over all 512, and the 257 x 257 texels read later would show only part of it.
  HRESULT hr = D3DXLoadSurfaceFromFileA(heightSurface, nullptr, nullptr, MapFileName.c_str(),
                                        nullptr, D3DX_FILTER_NONE, 0, nullptr);
  if (SUCCEEDED(hr)) return;
  if (!D3DXGetLastLoadError().empty()) GetConsole().AddLine(D3DXGetLastLoadError());
  // Heights from an image that was never read would be garbage ground.
  Assert("SUCCEEDED(hr)", "Terrain", __LINE__, "Could not read the height image " + MapFileName);
}

// Creates the height map, fills it, then cuts the patches, which need finished cells to copy.
// Without a surface or a lock it returns early and the patches stay without buffers, so no ground
// is drawn.
void Terrain::Construct() {
  if (!HeightMap::Create(static_cast<int32_t>(MapXSize), static_cast<int32_t>(MapXSize), kCellSize,
                         kCellSize)) {
    throw ZException("Could not load Height Map", "Terrain::Construct()");
  }
  if (!heightSurface) return;
  D3DLOCKED_RECT locked;
  if (FAILED(heightSurface->LockRect(
          &locked, nullptr, D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK | D3DLOCK_NO_DIRTY_UPDATE))) {
    return;
  }
  FillCellsFromImage(static_cast<const uint8_t*>(locked.pBits), locked.Pitch);
  heightSurface->UnlockRect();
  BuildPatches();
}

// HeightMap::Create must have succeeded, and the pixels must hold at least 257 x 257 texels. With
// 257 points, z = 0 reads image row 256 and z = 256 reads row 0.
void Terrain::FillCellsFromImage(const uint8_t* pixels, int32_t pitch) {
  std::vector<HeightCell>& cells = *HeightMap::GetCells();
  const int32_t points = static_cast<int32_t>(MapXSize);
  const float inversePoints = 1.0f / static_cast<float>(points);
  for (int32_t z = 0; z < points; ++z) {
    // The image's bottom row is the row z = 0.
    const uint8_t* row = pixels + static_cast<size_t>(points - 1 - z) * static_cast<size_t>(pitch);
    for (int32_t x = 0; x < points; ++x) {
      const float blue = row[static_cast<size_t>(x) * kHeightBytesPerTexel];
      HeightCell& cell = cells[static_cast<size_t>(z) * static_cast<size_t>(points) + x];
      // Blue alone sets the height: 200 gives 50 units, 255 gives 63.75. The last point, x = 256,
      // lies at 640.
      cell.position = Vector3(kCellSize * float(x), kHeightPerLevel * blue, kCellSize * float(z));
      // u follows z and v follows x. The first pair spans the map once, ending at 256 / 257; the
      // second repeats eight times over the 256 cells.
      cell.u = float(z) * inversePoints;
      cell.v = float(x) * inversePoints;
      cell.u2 = float(z) / kDetailRepeat;
      cell.v2 = float(x) / kDetailRepeat;
    }
  }
  // A normal depends on neighbouring heights, so this waits until every cell has one.
  for (int32_t z = 0; z < points; ++z)
    for (int32_t x = 0; x < points; ++x) HeightMap::RefreshNormal(x, z);
}

void Terrain::BuildPatches() {
  IDirect3DDevice9* device = GraphicsDevice();
  if (!device) return;
  for (int32_t a = 0; a < kPatchesPerSide; ++a) {
    for (int32_t b = 0; b < kPatchesPerSide; ++b) {
      // a counts along x and b along z, the same indexing BuildNode uses to find a leaf's patch.
      TerrainPatch& patch = patches[kPatchesPerSide * a + b];
      if (FAILED(device->CreateVertexBuffer(kPatchVertices * kVertexStride, D3DUSAGE_WRITEONLY,
                                            kVertexFVF, D3DPOOL_DEFAULT, &patch.vertexBuffer,
                                            nullptr))) {
        patch.vertexBuffer = nullptr;
        continue;
      }
      // A buffer that cannot be filled leaves the patch empty.
      if (!CopyCellsToPatch(a, b)) {
        patch.vertexBuffer->Release();
        patch.vertexBuffer = nullptr;
      }
    }
  }
}

// Also serves RefreshPatch after a deformation. On false nothing was written to the buffer.
bool Terrain::CopyCellsToPatch(int32_t a, int32_t b) {
  TerrainPatch& patch = patches[kPatchesPerSide * a + b];
  if (!patch.vertexBuffer) return false;
  const std::vector<HeightCell>& cells = *HeightMap::GetCells();
  const size_t points = MapXSize;
  if (cells.size() < points * points) return false;
  void* data = nullptr;
  if (FAILED(patch.vertexBuffer->Lock(0, 0, &data, D3DLOCK_NOSYSLOCK))) return false;
  auto* vertices = static_cast<HeightCell*>(data);
  for (int32_t r = 0; r < kPatchSide; ++r) {
    for (int32_t c = 0; c < kPatchSide; ++c) {
      // Neighbours repeat their shared edge: patch a = 0 ends at x = 16, where a = 1 begins, so no
      // gap opens. The last patch reaches 16 * 15 + 16 = 256, the last grid point. Patch rows run
      // along x but height-map rows along z, hence the swapped indexing.
      const size_t x = size_t(kCellsPerPatch * a + r), z = size_t(kCellsPerPatch * b + c);
      vertices[r * kPatchSide + c] = cells[z * points + x];
    }
  }
  patch.vertexBuffer->Unlock();
  return true;
}

// One buffer serves every patch because all have the same 17 x 17 layout. The highest index, 288,
// fits in 16 bits.
void Terrain::BuildIndexBuffer() {
  IDirect3DDevice9* device = GraphicsDevice();
  if (!device) return;
  if (FAILED(device->CreateIndexBuffer(kPatchIndices * sizeof(uint16_t), D3DUSAGE_WRITEONLY,
                                       D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indexBuffer, nullptr))) {
    indexBuffer = nullptr;
    return;
  }
  void* data = nullptr;
  if (FAILED(indexBuffer->Lock(0, 0, &data, D3DLOCK_NOSYSLOCK))) return;
  auto* indices = static_cast<uint16_t*>(data);
  for (int32_t r = 0; r < kCellsPerPatch; ++r) {
    for (int32_t c = 0; c < kCellsPerPatch; ++c) {
      const uint16_t i = static_cast<uint16_t>(r * kPatchSide + c);
      // The two triangles of a cell share the edge from i + 1 to i + 17. For r = 1, c = 2, i is
      // 19, giving 19, 20, 36 and 36, 20, 37.
      const uint16_t quad[6] = {i,
                                uint16_t(i + 1),
                                uint16_t(i + kPatchSide),
                                uint16_t(i + kPatchSide),
                                uint16_t(i + 1),
                                uint16_t(i + kPatchSide + 1)};
      std::memcpy(indices, quad, sizeof(quad));
      indices += 6;
    }
  }
  indexBuffer->Unlock();
}

// ---- release ----

namespace {

// Null children of a leaf end the recursion. The patches belong to the terrain's own array and are
// not deleted here.
void FreeTree(TerrainNode* node) {
  if (!node) return;
  for (TerrainNode* child : node->children) FreeTree(child);
  delete node;
}

template <class T>
void ReleaseInterface(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

// Also handles a build that stopped halfway, because the pointers start null and are nulled again
// on release.
void Terrain::ReleaseBuild() {
  if (built) {
    // The height map and the module's slot belong to the registered
    // terrain: a level loaded before this one's destruction keeps both.
    GraphicsZaxel* graphics = GraphicsZaxel::Instance();
    if (!graphics || graphics->GetTerrain() == this) {
      HeightMap::Clear();
      if (graphics) graphics->SetTerrain(nullptr);
    }
    built = false;
  }
  FreeTree(root);
  root = nullptr;
  ReleaseInterface(heightSurface);
  ReleaseInterface(infoSurface);
  ReleaseInterface(indexBuffer);
  for (TerrainPatch& patch : patches) ReleaseInterface(patch.vertexBuffer);
  // Drops the textures but keeps their file names, which Init needs for Reload.
  for (TextureRef* texture : {&Dirt, &Grass, &Rock, &Info}) texture->Release();
}

bool Terrain::Intersect(float ox, float oy, float oz, float dx, float dy, float dz,
                        Vector3& hit) const {
  const float ray[6] = {ox, oy, oz, dx, dy, dz};
  return HeightMap::RayIntersect(ray, hit);
}
