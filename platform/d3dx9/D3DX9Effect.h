#pragma once
// Effects in our own text format, holding GLSL 3.30:
//
//   // comments run to the end of the line
//   shared uniform mat4 View;          // lives in the pool: one value for
//                                      // every effect that declares it
//   uniform vec4 Diffuse = vec4(1.0, 1.0, 1.0, 1.0);
//   uniform mat4 Bones[24];
//   uniform sampler2D DiffuseMap;
//   sampler DiffuseMap { MinFilter = Linear; MagFilter = Linear;
//                        MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; }
//   common { GLSL shared by every stage (functions, constants) }
//   vertex VS { GLSL with void main(); inputs inPosition, inNormal,
//               inColor0, inTexCoord0 ... (platform/d3d9: fixed locations) }
//   fragment PS { GLSL with void main(); writes outColor }
//   technique Technique0 {
//     pass P0 { VertexShader = VS; PixelShader = PS; ZWriteEnable = false; ... }
//   }
//
// The parameters are the uniforms. mul(v, M) is the row-vector product of
// D3DX (matrices go to GL unchanged). A vertex shader writes gl_Position in
// the device's clip space (depth 0..w). "VertexShader = PreTransformed"
// takes pixel positions (POSITIONT) and passes vTexCoord0, vTexCoord1 and
// vColor0 on. Pass states are the render states by name (ZEnable,
// ZWriteEnable, ZFunc, CullMode, FillMode, AlphaBlendEnable, SrcBlend,
// DestBlend, BlendOp, AlphaTestEnable, AlphaRef, AlphaFunc, StencilEnable,
// StencilFunc, StencilRef, StencilMask, StencilWriteMask, StencilFail,
// StencilZFail, StencilPass, TwoSidedStencilMode, CCW_StencilFunc,
// CCW_StencilFail, CCW_StencilZFail, CCW_StencilPass, ColorWriteEnable)
// with values such as true, 0x0f, LessEqual, Incr, InvSrcAlpha.
//
// Begin with flags 0 saves the render states the technique's passes set;
// End puts them back.

#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DX9Math.h"

namespace d3dx9 {

// A parameter or technique: the handle given out, or its name.
using D3DXHANDLE = const char*;

enum : uint32_t { D3DXFX_DONOTSAVESTATE = 0x1 };

class ID3DXBuffer final : public Unknown {
 public:
  void* GetBufferPointer() { return mData.data(); }
  uint32_t GetBufferSize() const { return static_cast<uint32_t>(mData.size()); }
  // A buffer holding the text and its terminating zero.
  static ID3DXBuffer* FromText(const std::string& text);

 private:
  friend HRESULT D3DXCreateBuffer(uint32_t size, ID3DXBuffer** buffer);
  ID3DXBuffer() = default;
  std::vector<uint8_t> mData;
};

HRESULT D3DXCreateBuffer(uint32_t size, ID3DXBuffer** buffer);

struct ParameterValue;

class ID3DXEffectPool final : public Unknown {
 public:
  // The shared value of that name, or null.
  std::shared_ptr<ParameterValue> Find(const std::string& name) const;
  void Add(const std::string& name, std::shared_ptr<ParameterValue> value);

 private:
  friend HRESULT D3DXCreateEffectPool(ID3DXEffectPool** pool);
  ID3DXEffectPool() = default;
  std::vector<std::pair<std::string, std::shared_ptr<ParameterValue>>> mValues;
};

HRESULT D3DXCreateEffectPool(ID3DXEffectPool** pool);

class EffectPass;
struct EffectTechnique;

class ID3DXEffect final : public Unknown {
 public:
  // Null when there is none of that name.
  D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name);
  D3DXHANDLE GetTechniqueByName(const char* name);
  D3DXHANDLE GetTechnique(uint32_t index);
  D3DXHANDLE GetCurrentTechnique();
  HRESULT SetTechnique(D3DXHANDLE technique);

  HRESULT Begin(uint32_t* passes, uint32_t flags);
  HRESULT BeginPass(uint32_t pass);
  HRESULT CommitChanges() { return D3D_OK; }  // every draw sends what changed
  HRESULT EndPass();
  HRESULT End();

  HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix);
  HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, uint32_t count);
  HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector);
  HRESULT SetFloat(D3DXHANDLE parameter, float value);
  HRESULT SetInt(D3DXHANDLE parameter, int32_t value);
  HRESULT SetBool(D3DXHANDLE parameter, int32_t value);
  HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture);
  HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix);
  HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector);
  HRESULT GetFloat(D3DXHANDLE parameter, float* value);
  HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture);

  HRESULT OnLostDevice() { return D3D_OK; }
  HRESULT OnResetDevice() { return D3D_OK; }

  // For the passes: the parameters in declaration order.
  struct Parameter;
  const std::vector<std::unique_ptr<Parameter>>& Parameters() const { return mParameters; }
  IDirect3DDevice9* Device() const { return mDevice; }

 private:
  friend HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* file,
                                           const void* defines, void* include, uint32_t flags,
                                           ID3DXEffectPool* pool, ID3DXEffect** effect,
                                           ID3DXBuffer** errors);
  friend class EffectBuilder;
  explicit ID3DXEffect(IDirect3DDevice9* device, ID3DXEffectPool* pool);
  ~ID3DXEffect() override;

  Parameter* Find(D3DXHANDLE handle);
  int FindTechnique(D3DXHANDLE handle) const;

  IDirect3DDevice9* mDevice;
  std::shared_ptr<DeviceCore> mCore;
  ID3DXEffectPool* mPool;
  std::vector<std::unique_ptr<Parameter>> mParameters;
  std::vector<std::unique_ptr<EffectTechnique>> mTechniques;
  int mCurrent = 0;
  bool mBegun = false;
  int mActivePass = -1;
  std::vector<std::pair<D3DRENDERSTATETYPE, uint32_t>> mSaved;
};

// Compiles every pass of the file. On failure *errors (when asked for)
// holds the text of the problems, file and line first; the result is then
// a failure code and *effect is null.
HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, const char* file, const void* defines,
                                  void* include, uint32_t flags, ID3DXEffectPool* pool,
                                  ID3DXEffect** effect, ID3DXBuffer** errors);

}  // namespace d3dx9
