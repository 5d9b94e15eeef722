#pragma once
// The Terrain component ("Terrain", CompID 8): the ground of a level. It
// turns a grey-scale height image into the physics height map (257 x 257
// points 2.5 units apart), cuts the ground into 16 x 16 patches with a
// vertex buffer each, keeps a quad tree of boxes over them for culling and
// draws the visible ones with the "Terra" method and four layer textures.
// Paint deforms the ground and marks the layer-weight (Info) texture.

#include <cstdint>
#include <string>

#include "graphics/Texture.h"
#include "platform/d3d9/D3D9.h"
#include "zaxel/Component.h"
#include "zaxel/ZaxelMath.h"

struct HeightCell;

// One patch: 17 x 17 vertices, vertex r * 17 + c a copy of the height-map
// cell at x = 16a + r, z = 16b + c. Empty when its buffer could not be made.
struct TerrainPatch {
  d3d9::IDirect3DVertexBuffer9* vertexBuffer = nullptr;
};

// A node of the patch quad tree: a box (centre and half extents) and either
// one patch (a leaf) or four children.
struct TerrainNode {
  float centre[3] = {0, 0, 0};
  float halfExtents[3] = {0, 0, 0};
  TerrainPatch* patch = nullptr;
  TerrainNode* children[4] = {nullptr, nullptr, nullptr, nullptr};
};

// The square of height-map cells a deformation visits: columns [xLo, xHi)
// and rows [zLo, zHi), clamped to the grid; empty when either range is.
struct CellSquare {
  int32_t xLo = 0, xHi = 0, zLo = 0, zHi = 0;
  bool Empty() const { return xLo >= xHi || zLo >= zHi; }
};

class Terrain : public Component {
 public:
  static constexpr uint32_t kCompID = 8;
  static constexpr int32_t kPatchesPerSide = 16;
  static constexpr int32_t kCellsPerPatch = 16;
  static constexpr int32_t kPatchCount = kPatchesPerSide * kPatchesPerSide;
  static constexpr int32_t kPatchSide = kCellsPerPatch + 1;  // vertices along a patch edge
  static constexpr int32_t kPatchVertices = kPatchSide * kPatchSide;
  static constexpr int32_t kPatchIndices = kCellsPerPatch * kCellsPerPatch * 6;
  static constexpr int32_t kPatchTriangles = kPatchIndices / 3;
  static constexpr uint32_t kGridPoints = 257;
  static constexpr float kCellSize = 2.5f;
  static constexpr float kHeightPerLevel = 0.25f;  // world units per step of the blue channel
  static constexpr float kMaxImageHeight = 63.75f;
  static constexpr float kPatchWorldSize = kCellsPerPatch * kCellSize;
  static constexpr uint32_t kHeightSurfaceSize = 512;
  static constexpr uint32_t kVertexFVF = d3d9::D3DFVF_XYZ | d3d9::D3DFVF_NORMAL | d3d9::D3DFVF_TEX2;
  static constexpr uint32_t kVertexStride = 40;

  Terrain() = default;
  ~Terrain() override;
  Terrain(const Terrain&) = delete;
  Terrain& operator=(const Terrain&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  const char* GetTypeName() const override { return "Terrain"; }

  // Generates the layer image first when GenerateInfo is set, then builds
  // the height map, patches, index buffer and tree, loads the layer
  // textures and becomes the graphics module's terrain. An unreadable
  // height image is fatal.
  void Init();
  // Draws the patches the culling camera sees (every patch without one).
  void Render(d3d9::IDirect3DDevice9* device);
  // The ray (origin, direction) against the height map.
  bool Intersect(float ox, float oy, float oz, float dx, float dy, float dz, Vector3& hit) const;

  // Marks the Info texture around the position and changes the cells by
  // mode: 0 a dome, 1 a crater, 2 flatten, 3 raise by 10, others nothing.
  // Non-finite positions and radii are refused.
  void Paint(int32_t mode, const Vector3& position, float radius);
  // Copies the height-map cells into patch 16a + b (nothing outside 0..15).
  void RefreshPatch(int32_t a, int32_t b);
  // Refreshes every patch showing a cell a deformation of that radius (world
  // units) around the position changed, its height or its normal.
  void RefreshPatchesAround(const Vector3& position, float radius);

  // The cells a deformation of radius R (world units) visits.
  static CellSquare SquareAround(const Vector3& position, float R);

  const TerrainNode* GetRoot() const { return root; }
  const TerrainPatch& GetPatch(int32_t index) const { return patches[index]; }
  d3d9::IDirect3DIndexBuffer9* GetIndexBuffer() const { return indexBuffer; }
  bool IsBuilt() const { return built; }
  // Patches drawn by the last Render.
  uint32_t GetDrawnPatches() const { return mDrawnPatches; }

  std::string MapFileName;
  uint32_t MapXSize = kGridPoints;
  uint32_t MapYSize = kGridPoints;
  bool GenerateInfo = false;
  TextureRef Dirt;
  TextureRef Grass;
  TextureRef Rock;
  TextureRef Info;

 private:
  void LoadHeightImage();
  void Construct();
  void FillCellsFromImage(const uint8_t* pixels, int32_t pitch);
  void BuildPatches();
  void BuildIndexBuffer();
  TerrainNode* BuildNode(int32_t zIndex, int32_t xIndex, int32_t size);
  void RenderNode(const TerrainNode* node, d3d9::IDirect3DDevice9* device);
  bool CopyCellsToPatch(int32_t a, int32_t b);
  // Everything Init made; safe on a terrain never built.
  void ReleaseBuild();

  // Painting (TerrainPaint.cpp).
  void PaintInfo(const Vector3& position, float R);
  void ChangeCells(int32_t mode, const Vector3& position, float R);
  float FlattenLevel(const Vector3& position) const;
  HeightCell* CellAt(int32_t x, int32_t z) const;

  bool built = false;
  int32_t patchesPerSide = 0;
  int32_t verticesPerSide = 0;
  TerrainNode* root = nullptr;
  d3d9::IDirect3DSurface9* heightSurface = nullptr;
  d3d9::IDirect3DSurface9* infoSurface = nullptr;
  TerrainPatch patches[kPatchCount];
  d3d9::IDirect3DIndexBuffer9* indexBuffer = nullptr;
  uint32_t mDrawnPatches = 0;
};
