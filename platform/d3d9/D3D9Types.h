/*
 * Supplies the constants, enumerations, plain records and small conversion helpers that callers
 * and the device layer exchange. Values reach the device as 32-bit words: states go through
 * setters as a type and a value, and flags are combined into one word. The device's State struct
 * sizes its state arrays by the count constants here, so those must stay above the highest
 * enumerator of their group. Records such as the present parameters, viewport and surface
 * description are aggregates without default values, so a plain local holds indeterminate fields
 * until they are filled or brace-initialised.
 */
#pragma once
// The values, records and enumerations of our Direct3D 9 stand-in: only
// those the engine uses. The numbers follow Direct3D 9 where
// its documentation gives them, so logged values read the same; nothing
// depends on them beyond this layer.

#include <cstdint>
#include <cstring>

#include "platform/win32/Win32.h"

namespace d3d9 {

using HRESULT = int32_t;
using D3DCOLOR = uint32_t;

constexpr HRESULT D3D_OK = 0;
// Failure codes have the top bit set, so the cast to a signed 32-bit integer makes them negative.
constexpr HRESULT E_FAIL = static_cast<int32_t>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<int32_t>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<int32_t>(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<int32_t>(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<int32_t>(0x8876086Cu);

// Tests the sign only: D3D_OK (0) and any positive code count as success, while 0x88760868 is
// negative and counts as failure.
constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }

constexpr uint32_t D3D_SDK_VERSION = 32;
constexpr uint32_t D3DADAPTER_DEFAULT = 0;

// Packs the channels as 0xAARRGGBB: (255, 128, 0, 64) gives 0xFF800040. Each channel is masked to
// its low 8 bits, not clamped, so 256 becomes 0 rather than 255.
constexpr D3DCOLOR D3DCOLOR_ARGB(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// Major goes into bits 8 to 15 and minor into the low byte: (2, 0) gives 0xFFFE0200. Nothing is
// masked, so a minor above 255 would run into the major.
constexpr uint32_t D3DVS_VERSION(uint32_t major, uint32_t minor) {
  return 0xFFFE0000u | (major << 8) | minor;
}
// Differs from the vertex shader form in its high word, so (2, 0) gives 0xFFFF0200. Within one
// kind a later version is a larger integer; comparing across the two kinds is meaningless.
constexpr uint32_t D3DPS_VERSION(uint32_t major, uint32_t minor) {
  return 0xFFFF0000u | (major << 8) | minor;
}

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2 };

enum : uint32_t {
  D3DCREATE_MULTITHREADED = 0x4,
  D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
  D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40,
};

enum D3DFORMAT : uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_V8U8 = 60,
  D3DFMT_D24S8 = 75,
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
};

enum D3DPOOL : uint32_t {
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2,
  D3DPOOL_SCRATCH = 3,
};

enum : uint32_t {
  D3DUSAGE_RENDERTARGET = 0x1,
  D3DUSAGE_DEPTHSTENCIL = 0x2,
  D3DUSAGE_WRITEONLY = 0x8,
  D3DUSAGE_POINTS = 0x40,
  D3DUSAGE_DYNAMIC = 0x200,
};

// Separate bits, combined with OR into the flags argument of the Lock calls.
enum : uint32_t {
  D3DLOCK_READONLY = 0x10,
  D3DLOCK_NOSYSLOCK = 0x800,
  D3DLOCK_NOOVERWRITE = 0x1000,
  D3DLOCK_DISCARD = 0x2000,
  D3DLOCK_NO_DIRTY_UPDATE = 0x8000,
};

enum : uint32_t {
  D3DCLEAR_TARGET = 0x1,
  D3DCLEAR_ZBUFFER = 0x2,
  D3DCLEAR_STENCIL = 0x4,
};

// The draw calls take primitive counts, not vertex counts. For n primitives a triangle list uses
// 3n vertices, a strip or fan n + 2, a line list 2n and a line strip n + 1.
enum D3DPRIMITIVETYPE : uint32_t {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// The values are sparse (world is 256), so they do not suit direct array indexing; State holds the
// three matrices as named members.
enum D3DTRANSFORMSTATETYPE : uint32_t {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  D3DTS_WORLD = 256,
};

enum D3DRESOURCETYPE : uint32_t {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

// Consecutive from 0, in the same order as GL's cube-map face targets.
enum D3DCUBEMAP_FACES : uint32_t {
  D3DCUBEMAP_FACE_POSITIVE_X = 0,
  D3DCUBEMAP_FACE_NEGATIVE_X = 1,
  D3DCUBEMAP_FACE_POSITIVE_Y = 2,
  D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
  D3DCUBEMAP_FACE_POSITIVE_Z = 4,
  D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

// ---- render states ----

enum D3DRENDERSTATETYPE : uint32_t {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_STENCILENABLE = 52,
  D3DRS_STENCILFAIL = 53,
  D3DRS_STENCILZFAIL = 54,
  D3DRS_STENCILPASS = 55,
  D3DRS_STENCILFUNC = 56,
  D3DRS_STENCILREF = 57,
  D3DRS_STENCILMASK = 58,
  D3DRS_STENCILWRITEMASK = 59,
  D3DRS_TEXTUREFACTOR = 60,
  D3DRS_LIGHTING = 137,
  D3DRS_AMBIENT = 139,
  D3DRS_COLORVERTEX = 141,
  D3DRS_DIFFUSEMATERIALSOURCE = 145,
  D3DRS_POINTSIZE = 154,
  D3DRS_POINTSIZE_MIN = 155,
  D3DRS_POINTSPRITEENABLE = 156,
  D3DRS_POINTSCALEENABLE = 157,
  D3DRS_POINTSCALE_A = 158,
  D3DRS_POINTSCALE_B = 159,
  D3DRS_POINTSCALE_C = 160,
  D3DRS_POINTSIZE_MAX = 166,
  D3DRS_COLORWRITEENABLE = 168,
  D3DRS_BLENDOP = 171,
  D3DRS_SCISSORTESTENABLE = 174,
  D3DRS_TWOSIDEDSTENCILMODE = 185,
  D3DRS_CCW_STENCILFAIL = 186,
  D3DRS_CCW_STENCILZFAIL = 187,
  D3DRS_CCW_STENCILPASS = 188,
  D3DRS_CCW_STENCILFUNC = 189,
};
// Length of State's renderStates array. The highest state listed is 189, so each one fits as an
// index; a state numbered 200 or more would need a larger count.
constexpr uint32_t kRenderStateCount = 200;

enum : uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };
enum D3DFILLMODE : uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
// Names the winding that is removed, not the one that is kept.
enum D3DCULL : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
// Starts at 1, so a zeroed state word is not a valid comparison. The blend factors, blend
// operations and stencil operations below start at 1 too.
enum D3DCMPFUNC : uint32_t {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};
enum D3DBLEND : uint32_t {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
};
enum D3DBLENDOP : uint32_t {
  D3DBLENDOP_ADD = 1,
  D3DBLENDOP_SUBTRACT = 2,
  D3DBLENDOP_REVSUBTRACT = 3,
  D3DBLENDOP_MIN = 4,
  D3DBLENDOP_MAX = 5,
};
enum D3DSTENCILOP : uint32_t {
  D3DSTENCILOP_KEEP = 1,
  D3DSTENCILOP_ZERO = 2,
  D3DSTENCILOP_REPLACE = 3,
  // The SAT forms stop at the ends of the stencil range; INCR and DECR wrap around.
  D3DSTENCILOP_INCRSAT = 4,
  D3DSTENCILOP_DECRSAT = 5,
  D3DSTENCILOP_INVERT = 6,
  D3DSTENCILOP_INCR = 7,
  D3DSTENCILOP_DECR = 8,
};
enum D3DMATERIALCOLORSOURCE : uint32_t {
  D3DMCS_MATERIAL = 0,
  D3DMCS_COLOR1 = 1,
  D3DMCS_COLOR2 = 2,
};

// Floats travel through the DWORD render and sampler states bit for bit.
inline uint32_t FloatBits(float value) {
  uint32_t bits;
  static_assert(sizeof(bits) == sizeof(value));
  // Copying the bytes keeps the pattern without breaking the aliasing rules a pointer cast would.
  // 1.0f becomes 0x3F800000, whereas an ordinary conversion would give 1.
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}
// The inverse of FloatBits: 0x3F800000 gives 1.0f back. Use it only on words stored that way,
// since an integer 1 would read as a tiny denormal.
inline float BitsFloat(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// ---- samplers and texture stages ----

constexpr uint32_t kMaxTextureStages = 8;

enum D3DSAMPLERSTATETYPE : uint32_t {
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_ADDRESSW = 3,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  D3DSAMP_MIPFILTER = 7,
  D3DSAMP_MIPMAPLODBIAS = 8,
};
// Length of each sampler's row in State; the highest type listed is 8.
constexpr uint32_t kSamplerStateCount = 14;

enum D3DTEXTUREFILTERTYPE : uint32_t {
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
  D3DTEXF_ANISOTROPIC = 3,
};
enum D3DTEXTUREADDRESS : uint32_t {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
  D3DTADDRESS_BORDER = 4,
};

enum D3DTEXTURESTAGESTATETYPE : uint32_t {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  // The four bump matrix entries are floats in Direct3D, so they pass through the 32-bit stage
  // value as bit patterns (FloatBits), not as converted integers.
  D3DTSS_BUMPENVMAT00 = 7,
  D3DTSS_BUMPENVMAT01 = 8,
  D3DTSS_BUMPENVMAT10 = 9,
  D3DTSS_BUMPENVMAT11 = 10,
};
// Length of each stage's row in State; it must stay above D3DTSS_BUMPENVMAT11 (10).
constexpr uint32_t kStageStateCount = 12;

enum D3DTEXTUREOP : uint32_t {
  // In Direct3D a disabled colour operation ends the cascade: this stage and the later ones do not
  // contribute.
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_MODULATE2X = 5,
  D3DTOP_MODULATE4X = 6,
  D3DTOP_ADD = 7,
};
enum : uint32_t {
  D3DTA_DIFFUSE = 0,
  D3DTA_CURRENT = 1,
  D3DTA_TEXTURE = 2,
  D3DTA_TFACTOR = 3,
};

// ---- vertex formats ----

enum : uint32_t {
  D3DFVF_XYZ = 0x002,
  D3DFVF_XYZRHW = 0x004,
  D3DFVF_NORMAL = 0x010,
  D3DFVF_PSIZE = 0x020,
  D3DFVF_DIFFUSE = 0x040,
  D3DFVF_SPECULAR = 0x080,
  // The texture entries are a count held from bit 8 up, not independent flags: TEX1 | TEX2 is
  // 0x300, which means three coordinate sets.
  D3DFVF_TEX1 = 0x100,
  D3DFVF_TEX2 = 0x200,
};

// One byte wide, like the usage enumeration below, to match the byte fields of D3DVERTEXELEMENT9.
enum D3DDECLTYPE : uint8_t {
  D3DDECLTYPE_FLOAT1 = 0,
  D3DDECLTYPE_FLOAT2 = 1,
  D3DDECLTYPE_FLOAT3 = 2,
  D3DDECLTYPE_FLOAT4 = 3,
  D3DDECLTYPE_D3DCOLOR = 4,
  D3DDECLTYPE_UBYTE4 = 5,
  D3DDECLTYPE_SHORT2 = 6,
  D3DDECLTYPE_SHORT4 = 7,
  D3DDECLTYPE_UBYTE4N = 8,
  D3DDECLTYPE_UNUSED = 17,
};
enum D3DDECLMETHOD : uint8_t { D3DDECLMETHOD_DEFAULT = 0 };
enum D3DDECLUSAGE : uint8_t {
  D3DDECLUSAGE_POSITION = 0,
  D3DDECLUSAGE_BLENDWEIGHT = 1,
  D3DDECLUSAGE_BLENDINDICES = 2,
  D3DDECLUSAGE_NORMAL = 3,
  D3DDECLUSAGE_PSIZE = 4,
  D3DDECLUSAGE_TEXCOORD = 5,
  D3DDECLUSAGE_TANGENT = 6,
  D3DDECLUSAGE_BINORMAL = 7,
  D3DDECLUSAGE_POSITIONT = 9,
  D3DDECLUSAGE_COLOR = 10,
};

struct D3DVERTEXELEMENT9 {
  uint16_t Stream;
  // In bytes from the start of the vertex within its stream.
  uint16_t Offset;
  uint8_t Type;
  uint8_t Method;
  uint8_t Usage;
  uint8_t UsageIndex;
};
// Ends every element list.
constexpr D3DVERTEXELEMENT9 D3DDECL_END = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
constexpr uint32_t MAXD3DDECLLENGTH = 64;

// ---- records ----

struct D3DMATRIX {
  // Indexed row, then column. With row vectors the translation sits in the last row, m[3][0] to
  // m[3][2].
  float m[4][4];
};

struct D3DVECTOR {
  float x, y, z;
};

struct D3DCOLORVALUE {
  float r, g, b, a;
};

enum D3DLIGHTTYPE : uint32_t {
  D3DLIGHT_POINT = 1,
  D3DLIGHT_SPOT = 2,
  D3DLIGHT_DIRECTIONAL = 3,
};

struct D3DLIGHT9 {
  D3DLIGHTTYPE Type;
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Ambient;
  D3DVECTOR Position;
  D3DVECTOR Direction;
  float Range;
  float Falloff;
  float Attenuation0;
  float Attenuation1;
  float Attenuation2;
  float Theta;
  float Phi;
};

enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0 };
enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1 };

enum : uint32_t {
  D3DPRESENT_INTERVAL_DEFAULT = 0,
  D3DPRESENT_INTERVAL_ONE = 1,
  // Uses the top bit, which is why the enumeration needs an unsigned underlying type.
  D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u,
};

struct D3DPRESENT_PARAMETERS {
  uint32_t BackBufferWidth;
  uint32_t BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  uint32_t BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  uint32_t MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  win32::HWND hDeviceWindow;
  int32_t Windowed;
  int32_t EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  uint32_t Flags;
  uint32_t FullScreen_RefreshRateInHz;
  uint32_t PresentationInterval;
};

struct D3DCAPS9 {
  uint32_t VertexShaderVersion;
  uint32_t PixelShaderVersion;
  float MaxPointSize;
  uint32_t MaxTextureWidth;
  uint32_t MaxTextureHeight;
  uint32_t MaxSimultaneousTextures;
};

struct D3DVIEWPORT9 {
  uint32_t X;
  uint32_t Y;
  uint32_t Width;
  uint32_t Height;
  float MinZ;
  float MaxZ;
};

struct D3DLOCKED_RECT {
  // Bytes from one row to the next, so row y starts at pBits + y * Pitch in byte arithmetic. Step
  // by this rather than by width times pixel size, as rows may be padded.
  int32_t Pitch;
  void* pBits;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  uint32_t Usage;
  D3DPOOL Pool;
  uint32_t Width;
  uint32_t Height;
};

struct D3DVERTEXBUFFER_DESC {
  uint32_t Usage;
  D3DPOOL Pool;
  uint32_t Size;
  uint32_t FVF;
};

// Bytes per pixel of the colour formats; 0 for the others.
uint32_t BytesPerPixel(D3DFORMAT format);

}  // namespace d3d9
