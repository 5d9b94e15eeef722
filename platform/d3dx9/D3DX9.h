#pragma once
// Our stand-in for D3DX9: math (D3DX9Math.h), effects and the effect pool
// in our own effect format (D3DX9Effect.h), texture and surface loading and
// saving, sprite and font, meshes with adjacency and tangents.
//
// - Images: PNG, BMP, JPEG and TGA through stb_image; DDS (uncompressed
//   RGB/RGBA, luminance, DXT1/3/5, cube maps) through our own reader.
//   GetWidth/GetHeight of a loaded texture are the image's own size.
// - A failed load leaves a description in D3DXGetLastLoadError.
// - Fonts resolve their face names ("Arial", "Impact", "Verdana") through
//   fontconfig to the nearest installed face; glyphs are rendered with
//   FreeType. Text that is not DT_NOCLIP is cut at the rectangle's edges.

#include <string>
#include <vector>

#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DX9Effect.h"
#include "platform/d3dx9/D3DX9Math.h"

namespace d3dx9 {

constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr uint32_t D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;

enum : uint32_t {
  D3DX_FILTER_NONE = 1,
  D3DX_FILTER_POINT = 2,
  D3DX_FILTER_LINEAR = 3,
  D3DX_FILTER_TRIANGLE = 4,
  D3DX_FILTER_BOX = 5,
};

enum D3DXIMAGE_FILEFORMAT : uint32_t {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO {
  uint32_t Width;
  uint32_t Height;
  uint32_t Depth;
  uint32_t MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// Why the last texture, cube or surface load failed ("" after a success).
const std::string& D3DXGetLastLoadError();

HRESULT D3DXGetImageInfoFromFileA(const char* file, D3DXIMAGE_INFO* info);

// Width, height D3DX_DEFAULT: the image's own size; mip levels D3DX_DEFAULT
// or 0: the whole chain. A colour key (non-zero) turns that ARGB colour
// into transparent black.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* file, uint32_t width,
                                     uint32_t height, uint32_t mipLevels, uint32_t usage,
                                     D3DFORMAT format, D3DPOOL pool, uint32_t filter,
                                     uint32_t mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* sourceInfo, void* palette,
                                     IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* file,
                                   IDirect3DTexture9** texture);
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, uint32_t width, uint32_t height,
                          uint32_t mipLevels, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture);
HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, uint32_t size, uint32_t mipLevels,
                              uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture);
// A DDS cube map (six faces), managed A8R8G8B8.
HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* device, const char* file,
                                       IDirect3DCubeTexture9** texture);

// FILTER_NONE: the image lands unscaled in the top-left corner of the
// destination (clipped); other filters stretch it over the destination.
HRESULT D3DXLoadSurfaceFromFileA(IDirect3DSurface9* surface, const void* palette,
                                 const win32::RECT* destRect, const char* file,
                                 const win32::RECT* sourceRect, uint32_t filter,
                                 D3DCOLOR colorKey, D3DXIMAGE_INFO* sourceInfo);
// BMP files are 24-bit; PNG files 32-bit.
HRESULT D3DXSaveSurfaceToFileA(const char* file, D3DXIMAGE_FILEFORMAT format,
                               IDirect3DSurface9* surface, const void* palette,
                               const win32::RECT* sourceRect);

// ---- sprite and font ----

enum : uint32_t {
  D3DXSPRITE_DONOTSAVESTATE = 0x1,
  D3DXSPRITE_ALPHABLEND = 0x10,
  D3DXSPRITE_SORT_TEXTURE = 0x20,
};

enum : uint32_t {
  DT_TOP = 0x0,
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
};

// Screen-space drawing of textured rectangles and text. Begin saves the
// states it changes and End restores them.
class ID3DXSprite final : public Unknown {
 public:
  HRESULT Begin(uint32_t flags);
  HRESULT End();
  // Draws the texture (or its source rectangle) with its top-left corner,
  // less the centre, at the position, in pixels.
  HRESULT Draw(IDirect3DTexture9* texture, const win32::RECT* sourceRect,
               const D3DXVECTOR3* center, const D3DXVECTOR3* position, D3DCOLOR color);
  HRESULT OnLostDevice() { return D3D_OK; }
  HRESULT OnResetDevice() { return D3D_OK; }
  bool IsBegun() const { return mBegun; }
  uint32_t Flags() const { return mFlags; }

 private:
  friend HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);
  friend class ID3DXFont;
  explicit ID3DXSprite(IDirect3DDevice9* device);
  ~ID3DXSprite() override;

  IDirect3DDevice9* mDevice;
  bool mBegun = false;
  uint32_t mFlags = 0;
  struct Saved;
  Saved* mSaved = nullptr;
};

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);

class ID3DXFont final : public Unknown {
 public:
  // Count -1: up to the terminating zero. Returns the height of the text
  // in pixels (0 on failure). DT_CALCRECT only measures, into the rect.
  int DrawTextA(ID3DXSprite* sprite, const char* text, int count, win32::RECT* rect,
                uint32_t format, D3DCOLOR color);
  HRESULT OnLostDevice() { return D3D_OK; }
  HRESULT OnResetDevice() { return D3D_OK; }
  // The font file the face name resolved to.
  const std::string& GetFontFile() const { return mFontFile; }
  int GetLineHeight() const { return mLineHeight; }

 private:
  friend HRESULT D3DXCreateFontA(IDirect3DDevice9* device, int height, uint32_t width,
                                 uint32_t weight, uint32_t mipLevels, int32_t italic,
                                 uint32_t charSet, uint32_t outputPrecision, uint32_t quality,
                                 uint32_t pitchAndFamily, const char* faceName, ID3DXFont** font);
  ID3DXFont() = default;
  ~ID3DXFont() override;

  struct Glyph {
    float u0, v0, u1, v1;   // texels of the atlas, 0..1
    float x0, y0, x1, y1;   // quad from the pen on the baseline, pixels
    float advance;
  };
  float MeasureLine(const std::string& line) const;
  std::vector<std::string> LayOut(const std::string& text, uint32_t format, int width) const;

  IDirect3DDevice9* mDevice = nullptr;
  IDirect3DTexture9* mAtlas = nullptr;
  std::string mFontFile;
  Glyph mGlyphs[224] = {};  // characters 32..255
  int mLineHeight = 0;
  float mAscent = 0.0f;
};

// Only the face name, height and weight (700 and above: bold) change the
// result.
HRESULT D3DXCreateFontA(IDirect3DDevice9* device, int height, uint32_t width, uint32_t weight,
                        uint32_t mipLevels, int32_t italic, uint32_t charSet,
                        uint32_t outputPrecision, uint32_t quality, uint32_t pitchAndFamily,
                        const char* faceName, ID3DXFont** font);

// ---- meshes ----

enum : uint32_t {
  D3DXMESH_32BIT = 0x1,
  D3DXMESH_MANAGED = 0x220,
};
enum : uint32_t {
  D3DXMESHOPT_COMPACT = 0x01000000,
  D3DXMESHOPT_ATTRSORT = 0x02000000,
  D3DXMESHOPT_VERTEXCACHE = 0x04000000,
  D3DXMESHOPT_STRIPREORDER = 0x08000000,
};
constexpr uint32_t MAX_FVF_DECL_SIZE = 65;
constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;

class ID3DXMesh final : public Unknown {
 public:
  HRESULT LockVertexBuffer(uint32_t flags, void** data);
  HRESULT UnlockVertexBuffer();
  HRESULT LockIndexBuffer(uint32_t flags, void** data);
  HRESULT UnlockIndexBuffer();
  HRESULT LockAttributeBuffer(uint32_t flags, uint32_t** data);
  HRESULT UnlockAttributeBuffer();
  // Add a reference to the buffer returned.
  HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** buffer);
  HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** buffer);
  uint32_t GetNumVertices() const { return mVertexCount; }
  uint32_t GetNumFaces() const { return mFaceCount; }
  uint32_t GetNumBytesPerVertex() const { return mStride; }
  uint32_t GetOptions() const { return mOptions; }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements);
  // Sets the mesh's declaration, stream and indices, then draws the faces
  // of that attribute.
  HRESULT DrawSubset(uint32_t attribute);
  // Three entries per face: the face across each edge (corner i to i + 1),
  // or kNoNeighbour. Corners closer than epsilon count as one.
  HRESULT GenerateAdjacency(float epsilon, uint32_t* adjacency);
  // Reordering changes nothing here; the mesh is left as it is.
  HRESULT OptimizeInplace(uint32_t flags, const uint32_t* adjacencyIn, uint32_t* adjacencyOut,
                          uint32_t* faceRemap, ID3DXBuffer** vertexRemap);

  // Position, normal, texture coordinates of a stage and the element
  // offsets the tangent code needs (-1 when absent).
  int ElementOffset(uint8_t usage, uint8_t index) const;
  std::vector<uint8_t>& Vertices() { return mVertices; }
  uint32_t IndexAt(uint32_t i) const;

 private:
  friend HRESULT D3DXCreateMesh(uint32_t faces, uint32_t vertices, uint32_t options,
                                const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                                ID3DXMesh** mesh);
  ID3DXMesh() = default;
  ~ID3DXMesh() override;

  IDirect3DDevice9* mDevice = nullptr;
  IDirect3DVertexBuffer9* mVertexBuffer = nullptr;
  IDirect3DIndexBuffer9* mIndexBuffer = nullptr;
  IDirect3DVertexDeclaration9* mDeclaration = nullptr;
  std::vector<D3DVERTEXELEMENT9> mElements;
  std::vector<uint8_t> mVertices;  // a copy kept for adjacency and tangents
  std::vector<uint8_t> mIndices;
  std::vector<uint32_t> mAttributes;
  uint32_t mFaceCount = 0;
  uint32_t mVertexCount = 0;
  uint32_t mStride = 0;
  uint32_t mOptions = 0;
  void* mLockedVertices = nullptr;
  void* mLockedIndices = nullptr;
};

HRESULT D3DXCreateMesh(uint32_t faces, uint32_t vertices, uint32_t options,
                       const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                       ID3DXMesh** mesh);
// Per-vertex tangents (along u) and binormals (along v) of the texture
// coordinates of the stage, made perpendicular to the normal; fails when
// the declaration has no tangent or binormal to write.
HRESULT D3DXComputeTangent(ID3DXMesh* mesh, uint32_t textureStage, uint32_t tangentIndex,
                           uint32_t binormalIndex, uint32_t wrap, const uint32_t* adjacency);

}  // namespace d3dx9
