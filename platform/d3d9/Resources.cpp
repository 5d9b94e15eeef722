// Reference counting, buffers and vertex declarations.

#include <algorithm>
#include <cstring>

#include "platform/d3d9/Internal.h"

namespace d3d9 {

uint32_t Unknown::Release() {
  // The count is kept in a local because the member is gone once the object deletes itself. At 0
  // the caller's pointer is dead.
  uint32_t left = --mRefs;
  if (left == 0) delete this;
  return left;
}

Resource::Resource(IDirect3DDevice9* device) : mDevice(device), mCore(device->SharedCore()) {}

Resource::~Resource() = default;

// Adds a reference for the caller, who must release the device when done with it.
HRESULT Resource::GetDevice(IDirect3DDevice9** device) {
  if (!device) return D3DERR_INVALIDCALL;
  mDevice->AddRef();
  *device = mDevice;
  return D3D_OK;
}

// ---- buffers ----

BufferResource::BufferResource(IDirect3DDevice9* device, uint32_t length, uint32_t usage,
                               D3DPOOL pool)
    : Resource(device), mUsage(usage), mPool(pool), mData(length, 0) {
  // The context must be current before any GL call. The CPU copy starts zeroed, while the GL
  // buffer is only given its size here; contents are sent by Unlock.
  DeviceCore& core = Core();
  core.MakeCurrent();
  glGenBuffers(1, &mBuffer);
  core.UploadBuffer(mBuffer, 0, 0, nullptr, true, static_cast<GLsizeiptr>(length),
                    (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

BufferResource::~BufferResource() {
  DeviceCore& core = Core();
  core.MakeCurrent();
  // GL may hand a deleted name out again. If the cache still held it, a new buffer with that name
  // would look already bound and its bind could be skipped. The same goes for the buffer the
  // vertex attributes point at.
  if (core.cache.arrayBuffer == mBuffer) core.cache.arrayBuffer = 0;
  if (core.cache.elementBuffer == mBuffer) core.cache.elementBuffer = 0;
  if (core.inputBuffer == mBuffer) core.inputBuffer = 0;
  glDeleteBuffers(1, &mBuffer);
}

// Hands out a pointer into the CPU copy, so GL is never mapped or read back. Only one lock can be
// open at a time, and a failed call leaves the lock state untouched.
HRESULT BufferResource::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
  if (!data || mLocked || offset > mData.size()) return D3DERR_INVALIDCALL;
  // Size 0 means up to the end: offset 40 in a 100-byte buffer locks 60 bytes. Because offset was
  // checked first, the subtraction can't wrap, and comparing against the remainder avoids an
  // overflowing offset + size.
  if (size == 0) size = static_cast<uint32_t>(mData.size()) - offset;
  if (size > mData.size() - offset) return D3DERR_INVALIDCALL;
  mLocked = true;
  mLockOffset = offset;
  mLockSize = size;
  mLockFlags = flags;
  mDiscard = (flags & D3DLOCK_DISCARD) != 0;
  *data = mData.data() + offset;
  return D3D_OK;
}

HRESULT BufferResource::Unlock() {
  if (!mLocked) return D3DERR_INVALIDCALL;
  mLocked = false;
  // A read-only lock changed nothing by contract, so the upload is skipped; anything written under
  // it would stay in the CPU copy and not be sent here.
  if (mLockFlags & D3DLOCK_READONLY) return D3D_OK;
  GLenum usage = (mUsage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  // A discarded buffer gets a fresh store, so GL never waits for draws
  // still reading the old one; what lies outside the locked range is then
  // undefined, as the caller agreed.
  Core().UploadBuffer(mBuffer, mLockOffset, mLockSize, mData.data() + mLockOffset, mDiscard,
                      static_cast<GLsizeiptr>(mData.size()), usage);
  mDiscard = false;
  return D3D_OK;
}

IDirect3DVertexBuffer9::IDirect3DVertexBuffer9(IDirect3DDevice9* device, uint32_t length,
                                               uint32_t usage, uint32_t fvf, D3DPOOL pool)
    : BufferResource(device, length, usage, pool), mFVF(fvf) {}

HRESULT IDirect3DVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {mUsage, mPool, GetSize(), mFVF};
  return D3D_OK;
}

IDirect3DIndexBuffer9::IDirect3DIndexBuffer9(IDirect3DDevice9* device, uint32_t length,
                                             uint32_t usage, D3DFORMAT format, D3DPOOL pool)
    : BufferResource(device, length, usage, pool), mFormat(format) {}

// ---- vertex declarations ----

namespace {

// The fixed attribute location of an element; false for inputs the layer
// does not feed.
bool LocationOf(const D3DVERTEXELEMENT9& element, GLuint* location) {
  // POSITION and POSITIONT share a location; InputBit is what tells them apart later. The location
  // is written even when the result is false, so use it only on true: texture coordinate 5 would
  // compute 9, the binormal's slot.
  switch (element.Usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT:
      *location = kLocationPosition;
      return element.UsageIndex == 0;
    case D3DDECLUSAGE_NORMAL:
      *location = kLocationNormal;
      return element.UsageIndex == 0;
    case D3DDECLUSAGE_COLOR:
      *location = element.UsageIndex == 0 ? kLocationColor0 : kLocationColor1;
      return element.UsageIndex < 2;
    case D3DDECLUSAGE_TEXCOORD:
      *location = kLocationTexCoord0 + element.UsageIndex;
      return element.UsageIndex < 4;
    case D3DDECLUSAGE_TANGENT:
      *location = kLocationTangent;
      return true;
    case D3DDECLUSAGE_BINORMAL:
      *location = kLocationBinormal;
      return true;
    case D3DDECLUSAGE_BLENDWEIGHT:
      *location = kLocationBlendWeight;
      return true;
    case D3DDECLUSAGE_BLENDINDICES:
      *location = kLocationBlendIndices;
      return true;
    case D3DDECLUSAGE_PSIZE:
      *location = kLocationPSize;
      return true;
    default:
      return false;
  }
}

// Fills only size, type and normalisation; the constructor sets location and offset. False means
// the type has no mapping and the element is dropped.
bool FormatOf(uint8_t type, IDirect3DVertexDeclaration9::Attribute* attribute) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4:
      // Relies on the four float types being consecutive: FLOAT3 is two past FLOAT1, giving 3
      // components.
      attribute->size = type - D3DDECLTYPE_FLOAT1 + 1;
      attribute->glType = GL_FLOAT;
      attribute->normalized = false;
      return true;
    case D3DDECLTYPE_D3DCOLOR:
      // 0xAARRGGBB in memory B, G, R, A: read as (r, g, b, a).
      attribute->size = GL_BGRA;
      attribute->glType = GL_UNSIGNED_BYTE;
      attribute->normalized = true;
      return true;
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_UBYTE4N:
      attribute->size = 4;
      attribute->glType = GL_UNSIGNED_BYTE;
      // Normalised bytes map 0..255 to 0..1; plain UBYTE4 keeps whole values, as blend indices
      // need.
      attribute->normalized = type == D3DDECLTYPE_UBYTE4N;
      return true;
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT4:
      attribute->size = type == D3DDECLTYPE_SHORT2 ? 2 : 4;
      attribute->glType = GL_SHORT;
      attribute->normalized = false;
      return true;
    default:
      return false;
  }
}

// These bits feed the program key in BindFixedFunction. A plain POSITION has none, so a missing
// kInputPositionT means the position still has to be transformed.
uint32_t InputBit(const D3DVERTEXELEMENT9& element) {
  using Decl = IDirect3DVertexDeclaration9;
  switch (element.Usage) {
    case D3DDECLUSAGE_POSITIONT: return Decl::kInputPositionT;
    case D3DDECLUSAGE_NORMAL: return Decl::kInputNormal;
    case D3DDECLUSAGE_PSIZE: return Decl::kInputPSize;
    case D3DDECLUSAGE_COLOR: return element.UsageIndex == 0 ? Decl::kInputColor : 0;
    case D3DDECLUSAGE_TEXCOORD:
      if (element.UsageIndex == 0) return Decl::kInputTex0;
      return element.UsageIndex == 1 ? Decl::kInputTex1 : 0;
    default: return 0;
  }
}

}  // namespace

IDirect3DVertexDeclaration9::IDirect3DVertexDeclaration9(IDirect3DDevice9* device,
                                                         std::vector<D3DVERTEXELEMENT9> elements)
    : Resource(device), mElements(std::move(elements)) {
  // Serials start at 1, so none equals the 0 that DeviceCore::inputDeclaration starts with. Unlike
  // an address, a serial isn't taken over by a later declaration after this one is deleted.
  static uint64_t sNextSerial = 1;
  mSerial = sNextSerial++;
  for (const D3DVERTEXELEMENT9& element : mElements) {
    Attribute attribute{};
    GLuint location = 0;
    // Elements from other streams, or with an unmapped usage or type, get neither an attribute nor
    // a mask bit, but stay in mElements for GetDeclaration to report.
    if (element.Stream != 0 || !LocationOf(element, &location) ||
        !FormatOf(element.Type, &attribute)) {
      continue;
    }
    attribute.location = location;
    attribute.offset = element.Offset;
    mAttributes.push_back(attribute);
    // Set only once the attribute is accepted, so a bit in the mask means the shader input is
    // really fed.
    mInputMask |= InputBit(element);
  }
}

// The count includes the end marker: three elements report 4 and put D3DDECL_END at index 3.
// Callers can pass null elements first to learn the size, then an array with room for that many.
HRESULT IDirect3DVertexDeclaration9::GetDeclaration(D3DVERTEXELEMENT9* elements,
                                                    uint32_t* count) {
  if (!count) return D3DERR_INVALIDCALL;
  *count = static_cast<uint32_t>(mElements.size()) + 1;
  if (elements) {
    std::copy(mElements.begin(), mElements.end(), elements);
    elements[mElements.size()] = D3DDECL_END;
  }
  return D3D_OK;
}

}  // namespace d3d9
