// Vertex input, render states and the draw calls.

#include <algorithm>

#include "platform/d3d9/Internal.h"

namespace d3d9 {
namespace {

// Turns recorded Direct3D state into GL calls at draw time. The setters for streams, indices and
// declarations only swap references, and each draw then runs PrepareDraw, binds the vertex input
// and issues the GL draw. ApplyRenderStates filters twice, first by dirty bit and then against the
// cached GL state, so the cache must match what GL really holds. Draws from caller memory pass
// through a shared scratch buffer and then use the same path.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

// Converts a primitive count into the number of vertices or indices it consumes. Four triangles
// take 12 as a list but 6 as a strip or fan, since each triangle after the first adds one vertex.
uint32_t VertexCount(D3DPRIMITIVETYPE type, uint32_t primitives) {
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return primitives * 3;
  }
}

void SetEnabled(GLenum capability, bool enable) {
  if (enable) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

// The elements a flexible vertex format stands for, in its memory order.
std::vector<D3DVERTEXELEMENT9> ElementsOfFVF(uint32_t fvf) {
  std::vector<D3DVERTEXELEMENT9> elements;
  uint16_t offset = 0;
  // Appends an element at the running offset, so the order of the calls below is the memory
  // layout. Position, diffuse colour and one texture set land at 0, 12 and 16, making a 24-byte
  // vertex.
  auto add = [&](uint8_t type, uint8_t usage, uint8_t index, uint16_t size) {
    elements.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
    offset = static_cast<uint16_t>(offset + size);
  };
  // Transformed positions carry four floats, plain ones three. At most one position is added, and
  // the transformed form wins.
  if (fvf & D3DFVF_XYZRHW) {
    add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0, 16);
  } else if (fvf & D3DFVF_XYZ) {
    add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
  }
  if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
  if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
  if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
  if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
  // Bits 8 to 11 hold the number of texture coordinate sets: 0x142, which is position, diffuse and
  // one set, gives 1. Each set is laid out as two floats.
  uint32_t textures = (fvf >> 8) & 0xF;
  for (uint32_t i = 0; i < textures; ++i) {
    add(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, static_cast<uint8_t>(i), 8);
  }
  return elements;
}

}  // namespace

// Groups the states by the block of ApplyRenderStates that reads them. A state moved into the
// wrong group would be stored but not reach GL until something else dirtied its real group.
uint32_t IDirect3DDevice9::DirtyBitOf(D3DRENDERSTATETYPE state) {
  switch (state) {
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
      return kDirtyDepth;
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
      return kDirtyBlend;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_TWOSIDEDSTENCILMODE:
    case D3DRS_CCW_STENCILFAIL:
    case D3DRS_CCW_STENCILZFAIL:
    case D3DRS_CCW_STENCILPASS:
    case D3DRS_CCW_STENCILFUNC:
      return kDirtyStencil;
    case D3DRS_CULLMODE:
    case D3DRS_FILLMODE:
      return kDirtyRaster;
    case D3DRS_COLORWRITEENABLE:
      return kDirtyColorMask;
    default:
      return 0;  // read at each draw by the fixed-function shaders
  }
}

// ---- vertex input ----

HRESULT IDirect3DDevice9::SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer,
                                          uint32_t offset, uint32_t stride) {
  // A single vertex stream is supported. Offset and stride are just stored here, and
  // BindVertexInput notices a change by comparing them with the last ones used.
  if (stream != 0) return D3DERR_INVALIDCALL;
  if (buffer) buffer->AddRef();
  if (mStreamBuffer) mStreamBuffer->Release();
  mStreamBuffer = buffer;
  mStreamOffset = offset;
  mStreamStride = stride;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetIndices(IDirect3DIndexBuffer9* buffer) {
  // Taking the new reference first makes it harmless to set the buffer that is already bound.
  if (buffer) buffer->AddRef();
  if (mIndices) mIndices->Release();
  mIndices = buffer;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  if (declaration) declaration->AddRef();
  if (mDeclaration) mDeclaration->Release();
  mDeclaration = declaration;
  return D3D_OK;
}

HRESULT IDirect3DDevice9::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
  if (!declaration) return D3DERR_INVALIDCALL;
  *declaration = mDeclaration;
  // The caller gets a reference of its own, or null when nothing is set.
  if (mDeclaration) mDeclaration->AddRef();
  return D3D_OK;
}

HRESULT IDirect3DDevice9::SetFVF(uint32_t fvf) {
  // The cache keeps its own reference to the declaration and SetVertexDeclaration adds one for the
  // binding, so nothing is released here.
  return SetVertexDeclaration(DeclarationForFVF(fvf));
}

// Returns the one declaration made for this code, building it on first use. The pointer is
// borrowed: the cache owns it until the device is destroyed. Reusing the object also keeps its
// serial the same, so BindVertexInput can recognise an unchanged layout.
IDirect3DVertexDeclaration9* IDirect3DDevice9::DeclarationForFVF(uint32_t fvf) {
  for (auto& [code, declaration] : mFVFDeclarations) {
    if (code == fvf) return declaration;
  }
  auto* declaration = new IDirect3DVertexDeclaration9(this, ElementsOfFVF(fvf));
  mFVFDeclarations.emplace_back(fvf, declaration);
  return declaration;
}

// Points the GL attributes at a buffer following the current declaration. The declaration must not
// be null, which PrepareDraw has checked by the time the draws call this.
void IDirect3DDevice9::BindVertexInput(uint32_t vertexBuffer, uint32_t offset, uint32_t stride) {
  DeviceCore& core = *mCore;
  // Nothing is sent when buffer, offset, stride and declaration match the last call. kDirtyInput
  // overrides this when the recorded input can no longer be relied on.
  if (vertexBuffer == core.inputBuffer && offset == core.inputOffset &&
      stride == core.inputStride && mDeclaration->Serial() == core.inputDeclaration &&
      !(mDirty & kDirtyInput)) {
    return;
  }
  // glVertexAttribPointer captures the array buffer bound at that moment, so the bind has to come
  // first.
  core.BindArrayBuffer(vertexBuffer);
  uint32_t mask = 0;
  for (const auto& attribute : mDeclaration->Attributes()) {
    // The pointer argument is a byte offset into the buffer: a stream offset of 256 and an
    // attribute at 12 give 268.
    glVertexAttribPointer(attribute.location, attribute.size, attribute.glType,
                          attribute.normalized ? GL_TRUE : GL_FALSE, GLsizei(stride),
                          reinterpret_cast<const void*>(uintptr_t(offset) + attribute.offset));
    // Collects one bit per location, so locations 0 and 2 give binary 101; EnableAttributes
    // receives the complete set.
    mask |= 1u << attribute.location;
  }
  core.EnableAttributes(mask);
  core.inputBuffer = vertexBuffer;
  core.inputOffset = offset;
  core.inputStride = stride;
  core.inputDeclaration = mDeclaration->Serial();
  mDirty &= ~kDirtyInput;
}

// ---- render states ----

void IDirect3DDevice9::ApplyRenderStates() {
  DeviceCore& core = *mCore;
  GLStateCache& cache = core.cache;
  const uint32_t* rs = mState.renderStates;
  if (mDirty & kDirtyDepth) {
    bool test = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    if (cache.depthTest != test) SetEnabled(GL_DEPTH_TEST, cache.depthTest = test);
    core.SetDepthWrite(rs[D3DRS_ZWRITEENABLE] != 0);
    GLenum func = CompareFunction(rs[D3DRS_ZFUNC]);
    if (cache.depthFunc != func) glDepthFunc(cache.depthFunc = func);
  }
  if (mDirty & kDirtyBlend) {
    bool blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    if (cache.blend != blend) SetEnabled(GL_BLEND, cache.blend = blend);
    GLenum source = BlendFactor(rs[D3DRS_SRCBLEND]), dest = BlendFactor(rs[D3DRS_DESTBLEND]);
    // glBlendFunc sets both factors at once, so a change in either one sends and caches both.
    if (cache.blendSource != source || cache.blendDest != dest) {
      glBlendFunc(source, dest);
      cache.blendSource = source;
      cache.blendDest = dest;
    }
    GLenum op = BlendOperation(rs[D3DRS_BLENDOP]);
    if (cache.blendOp != op) glBlendEquation(cache.blendOp = op);
  }
  if (mDirty & kDirtyStencil) {
    bool test = rs[D3DRS_STENCILENABLE] != 0;
    if (cache.stencilTest != test) SetEnabled(GL_STENCIL_TEST, cache.stencilTest = test);
    bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    // Clockwise faces are GL's front faces here (see CreateContext).
    GLStateCache::StencilFace front{CompareFunction(rs[D3DRS_STENCILFUNC]),
                                    GLint(rs[D3DRS_STENCILREF]), rs[D3DRS_STENCILMASK],
                                    StencilOperation(rs[D3DRS_STENCILFAIL]),
                                    StencilOperation(rs[D3DRS_STENCILZFAIL]),
                                    StencilOperation(rs[D3DRS_STENCILPASS])};
    // The back face starts as a copy, so one-sided mode treats both faces alike. In two-sided mode
    // just the function and the three operations differ; reference and mask stay shared.
    GLStateCache::StencilFace back = front;
    if (twoSided) {
      back.func = CompareFunction(rs[D3DRS_CCW_STENCILFUNC]);
      back.fail = StencilOperation(rs[D3DRS_CCW_STENCILFAIL]);
      back.zfail = StencilOperation(rs[D3DRS_CCW_STENCILZFAIL]);
      back.pass = StencilOperation(rs[D3DRS_CCW_STENCILPASS]);
    }
    auto apply = [](GLenum face, GLStateCache::StencilFace& cached,
                    const GLStateCache::StencilFace& wanted) {
      // The test and the operations are separate GL calls, so each is sent only when one of its
      // own three values changed.
      if (cached.func != wanted.func || cached.ref != wanted.ref || cached.mask != wanted.mask) {
        glStencilFuncSeparate(face, wanted.func, wanted.ref, wanted.mask);
      }
      if (cached.fail != wanted.fail || cached.zfail != wanted.zfail ||
          cached.pass != wanted.pass) {
        glStencilOpSeparate(face, wanted.fail, wanted.zfail, wanted.pass);
      }
      cached = wanted;
    };
    apply(GL_FRONT, cache.front, front);
    apply(GL_BACK, cache.back, back);
    core.SetStencilWriteMask(rs[D3DRS_STENCILWRITEMASK]);
  }
  if (mDirty & kDirtyRaster) {
    uint32_t cull = rs[D3DRS_CULLMODE];
    bool enable = cull == D3DCULL_CW || cull == D3DCULL_CCW;
    if (cache.cull != enable) SetEnabled(GL_CULL_FACE, cache.cull = enable);
    // Since clockwise faces are GL's front faces, culling CW drops GL_FRONT and the default CCW
    // drops GL_BACK.
    GLenum face = cull == D3DCULL_CW ? GL_FRONT : GL_BACK;
    // With culling off the face is neither sent nor cached, so the cache still holds what GL last
    // received.
    if (enable && cache.cullFace != face) glCullFace(cache.cullFace = face);
    uint32_t fill = rs[D3DRS_FILLMODE];
    GLenum mode = fill == D3DFILL_WIREFRAME ? GL_LINE : fill == D3DFILL_POINT ? GL_POINT : GL_FILL;
    if (cache.polygonMode != mode) glPolygonMode(GL_FRONT_AND_BACK, cache.polygonMode = mode);
  }
  if (mDirty & kDirtyColorMask) core.SetColorMask(rs[D3DRS_COLORWRITEENABLE]);
  // Clears just the groups handled here. Bits for other work, such as samplers, transforms and
  // vertex input, stay raised for the code that deals with them.
  mDirty &= ~(kDirtyDepth | kDirtyBlend | kDirtyStencil | kDirtyRaster | kDirtyColorMask);
}

// Common setup for the draws: context, target, render states, then either the set shader pass or
// the fixed-function path. A missing declaration is refused before any GL call, which is what lets
// BindVertexInput use it unchecked.
HRESULT IDirect3DDevice9::PrepareDraw() {
  if (!mDeclaration) return D3DERR_INVALIDCALL;
  mCore->MakeCurrent();
  PrepareTarget();
  ApplyRenderStates();
  if (mShaderPass) {
    mShaderPass->BindForDraw(*mCore);
  } else {
    BindFixedFunction();
  }
  return D3D_OK;
}

// ---- draws ----

HRESULT IDirect3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex,
                                        uint32_t primitiveCount) {
  if (!mStreamBuffer || primitiveCount == 0) return D3DERR_INVALIDCALL;
  HRESULT result = PrepareDraw();
  if (FAILED(result)) return result;
  BindVertexInput(mStreamBuffer->GLName(), mStreamOffset, mStreamStride);
  glDrawArrays(PrimitiveMode(type), GLint(startVertex), GLsizei(VertexCount(type, primitiveCount)));
  return D3D_OK;
}

HRESULT IDirect3DDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex,
                                               uint32_t minIndex, uint32_t numVertices,
                                               uint32_t startIndex, uint32_t primitiveCount) {
  if (!mStreamBuffer || !mIndices || primitiveCount == 0) return D3DERR_INVALIDCALL;
  // Index buffers are either 16 or 32 bits wide, as CreateIndexBuffer enforces, so anything but
  // INDEX32 means 2 bytes.
  uint32_t indexSize = mIndices->GetFormat() == D3DFMT_INDEX32 ? 4 : 2;
  uint32_t count = VertexCount(type, primitiveCount);
  // Refuses a draw that would read past the index buffer. Six 16-bit indices from index 30 need
  // (30 + 6) * 2 = 72 bytes. The 64-bit sum keeps a large start index from wrapping round and
  // passing.
  if ((uint64_t(startIndex) + count) * indexSize > mIndices->GetSize()) return D3DERR_INVALIDCALL;
  HRESULT result = PrepareDraw();
  if (FAILED(result)) return result;
  BindVertexInput(mStreamBuffer->GLName(), mStreamOffset, mStreamStride);
  mCore->BindElementBuffer(mIndices->GLName());
  // The start index is passed as a byte offset, so index 30 at 2 bytes becomes 60. GL adds
  // baseVertex to each index it fetches, and the value may be negative.
  glDrawElementsBaseVertex(PrimitiveMode(type), GLsizei(count),
                           indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(uintptr_t(startIndex) * indexSize),
                           baseVertex);
  return D3D_OK;
}

// Draws from caller memory by appending the vertices to a scratch buffer shared through the core.
// The stream source is cleared at the end, so a following DrawPrimitive fails until a buffer is
// set again.
HRESULT IDirect3DDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount,
                                          const void* vertices, uint32_t stride) {
  if (!vertices || primitiveCount == 0 || stride == 0) return D3DERR_INVALIDCALL;
  HRESULT result = PrepareDraw();
  if (FAILED(result)) return result;
  DeviceCore& core = *mCore;
  uint32_t count = VertexCount(type, primitiveCount);
  GLsizeiptr size = GLsizeiptr(count) * stride;
  if (!core.scratchBuffer) glGenBuffers(1, &core.scratchBuffer);
  // When the remaining room is too small, new storage is requested and writing restarts at 0. It
  // gets twice the needed size but at least 256 KB: 1000 bytes give 262144, 200000 bytes give
  // 400000.
  bool orphan = core.scratchOffset + size > core.scratchSize;
  if (orphan) {
    core.scratchSize = std::max<GLsizeiptr>(size * 2, 256 * 1024);
    core.scratchOffset = 0;
  }
  core.UploadBuffer(core.scratchBuffer, core.scratchOffset, size, vertices, orphan,
                    core.scratchSize, GL_STREAM_DRAW);
  // Forces the attribute pointers to be set again, even if offset and stride happen to equal those
  // of the last draw.
  mDirty |= kDirtyInput;
  BindVertexInput(core.scratchBuffer, uint32_t(core.scratchOffset), stride);
  glDrawArrays(PrimitiveMode(type), 0, GLsizei(count));
  // Advances past this draw's data, rounded up to a multiple of 256: 1000 bytes move the offset by
  // 1024. Data already handed to earlier draws is therefore not overwritten within the same
  // storage.
  core.scratchOffset += (size + 255) & ~GLsizeiptr(255);
  mDirty |= kDirtyInput;
  // As Direct3D does: stream 0 is unset after a draw from memory.
  SetStreamSource(0, nullptr, 0, 0);
  return D3D_OK;
}

}  // namespace d3d9
