#pragma once
// A render method: one compiled effect with the handles of the techniques
// and parameters the engine sets. Draws follow SetTechnique, SetMaterial,
// SetWorld, Begin, then per pass BeginPass, draw, EndPass, then End.

#include <cstdint>
#include <string>

#include "platform/d3dx9/D3DX9.h"
#include "zaxel/XMLLoader.h"

class Material;

// One entry of Config/Methods.xml.
struct MethodInfo : Serializable {
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  int32_t PassID = -1;  // slot 0 to 19, or -1 for none
  int32_t Stages = 0;   // order within a pass (low 8 bits)
  bool Advanced = false;
  std::string Name;
  std::string FileName;
  std::string SpecialFX;  // "NoShadow": its objects cast no shadows
};

class RenderMethod {
 public:
  // Takes the effect.
  RenderMethod(const MethodInfo& info, d3dx9::ID3DXEffect* effect);
  ~RenderMethod();
  RenderMethod(const RenderMethod&) = delete;
  RenderMethod& operator=(const RenderMethod&) = delete;

  // Looks the handles up; technique 0 and 1 are the "x2" variants when the
  // method is Advanced and the device has pixel shader 2.0.
  void Init(bool pixelShader2);
  // Puts another compiled effect in place of the current one (a reload).
  void ReplaceEffect(d3dx9::ID3DXEffect* effect, bool pixelShader2);

  void SetTechnique(int index);
  // The pass count, also kept in mPassCount.
  uint32_t Begin();
  void BeginPass(uint32_t pass);
  void EndPass();
  void End();
  // World, and WorldViewProjection with this frame's view-projection.
  void SetWorld(const d3dx9::D3DXMATRIX& world);
  // The material's textures, colours (ambient plus the scene's) and power.
  void SetMaterial(const Material* material);
  // The environment cube as "Environment".
  void SetEnvironment();
  // The selection tint "Highlight" of the effects that have it: the colour
  // the drawn pixels are blended toward by its alpha; null for none.
  void SetHighlight(const Color* highlight);

  d3dx9::ID3DXEffect* GetEffect() const { return mEffect; }

  uint16_t PassID;
  uint8_t Stages;
  uint8_t Advanced;
  uint32_t mPassCount = 0;
  bool CastsShadow;

 private:
  enum TextureHandle { kDiffuseMap, kNormalMap, kEffectMap, kEnvironment, kTextureHandles };

  d3dx9::D3DXHANDLE mTextures[kTextureHandles] = {};
  d3dx9::D3DXHANDLE mTechniques[3] = {};
  d3dx9::D3DXHANDLE mWorld = nullptr;
  d3dx9::D3DXHANDLE mWorldViewProjection = nullptr;
  d3dx9::D3DXHANDLE mPower = nullptr;
  d3dx9::D3DXHANDLE mDiffuse = nullptr;
  d3dx9::D3DXHANDLE mAmbient = nullptr;
  d3dx9::D3DXHANDLE mHighlight = nullptr;
  d3dx9::ID3DXEffect* mEffect;
};
