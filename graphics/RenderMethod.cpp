/*
 * Drives one effect through handles that Init looks up by name, so Init must run before the
 * setters and SetTechnique. The handles belong to that one effect, which is why ReplaceEffect
 * looks them up again. Values should be set before BeginPass: within an open pass an effect needs
 * CommitChanges to pass them on, and this class does not call it.
 */
#include "graphics/RenderMethod.h"

#include "graphics/GraphicsZaxel.h"
#include "graphics/Material.h"

using namespace d3dx9;

namespace {

D3DXVECTOR4 AsVector(const Color& c) { return D3DXVECTOR4(c.r, c.g, c.b, c.a); }

}  // namespace

void MethodInfo::WriteXML(XMLWriter& writer) {
  writer.Write("Name", Name);
  writer.Write("FileName", FileName);
  writer.Write("PassID", PassID);
  writer.Write("Stages", Stages);
  writer.Write("Advanced", Advanced);
  writer.Write("SpecialFX", SpecialFX);
}

void MethodInfo::ReadXML(XMLReader& reader) {
  reader.Read("Name", Name);
  reader.Read("FileName", FileName);
  reader.Read("PassID", PassID);
  reader.Read("Stages", Stages);
  reader.Read("Advanced", Advanced);
  reader.Read("SpecialFX", SpecialFX);
}

// The casts narrow: a PassID of -1 is stored as 65535, so a test for no pass must use that value,
// and Stages of 257 becomes 1. The effect's reference is taken over without an AddRef.
RenderMethod::RenderMethod(const MethodInfo& info, ID3DXEffect* effect)
    : PassID(static_cast<uint16_t>(info.PassID)),
      Stages(static_cast<uint8_t>(info.Stages)),
      Advanced(info.Advanced ? 1 : 0),
      CastsShadow(info.SpecialFX != "NoShadow"),
      mEffect(effect) {}

RenderMethod::~RenderMethod() {
  if (mEffect) mEffect->Release();
}

void RenderMethod::Init(bool pixelShader2) {
  // In the order of TextureHandle, whose values index both this list and mTextures.
  static const char* const kTextureNames[kTextureHandles] = {"DiffuseMap", "NormalMap",
                                                             "EffectMap", "Environment"};
  for (int i = 0; i < kTextureHandles; ++i) {
    mTextures[i] = mEffect->GetParameterByName(nullptr, kTextureNames[i]);
  }
  bool x2 = Advanced && pixelShader2;
  mTechniques[0] = mEffect->GetTechniqueByName(x2 ? "Technique0x2" : "Technique0");
  mTechniques[1] = mEffect->GetTechniqueByName(x2 ? "Technique1x2" : "Technique1");
  // Skinning has one form, whatever the pixel shader support.
  mTechniques[2] = mEffect->GetTechniqueByName("Skin");
  mWorld = mEffect->GetParameterByName(nullptr, "World");
  mWorldViewProjection = mEffect->GetParameterByName(nullptr, "WorldViewProjection");
  mPower = mEffect->GetParameterByName(nullptr, "Power");
  mDiffuse = mEffect->GetParameterByName(nullptr, "Diffuse");
  mAmbient = mEffect->GetParameterByName(nullptr, "Ambient");
  mHighlight = mEffect->GetParameterByName(nullptr, "Highlight");
}

// Takes over the caller's reference, as the constructor does. PassID, Stages and the other
// settings stay as they were.
void RenderMethod::ReplaceEffect(ID3DXEffect* effect, bool pixelShader2) {
  if (mEffect) mEffect->Release();
  mEffect = effect;
  Init(pixelShader2);
}

void RenderMethod::SetTechnique(int index) {
  // 0 and 1 are the numbered techniques and 2 is "Skin"; another index leaves the current
  // technique in place.
  if (index >= 0 && index < 3) mEffect->SetTechnique(mTechniques[index]);
}

uint32_t RenderMethod::Begin() {
  // Cleared first, so if the effect fails without writing a count, the caller's pass loop runs
  // zero times.
  mPassCount = 0;
  mEffect->Begin(&mPassCount, 0);
  return mPassCount;
}

void RenderMethod::BeginPass(uint32_t pass) { mEffect->BeginPass(pass); }
void RenderMethod::EndPass() { mEffect->EndPass(); }
void RenderMethod::End() { mEffect->End(); }

void RenderMethod::SetWorld(const D3DXMATRIX& world) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  D3DXMATRIX viewProjection = graphics ? graphics->GetViewProjection() : D3DXMATRIX();
  // D3DX multiplies row vectors from the left, so the world matrix comes first; swapping the two
  // would give a different transform.
  D3DXMATRIX worldViewProjection = world * viewProjection;
  mEffect->SetMatrix(mWorld, &world);
  mEffect->SetMatrix(mWorldViewProjection, &worldViewProjection);
}

void RenderMethod::SetMaterial(const Material* material) {
  // With no material the effect keeps the textures and colours set last.
  if (!material) return;
  mEffect->SetTexture(mTextures[kDiffuseMap], material->mDiffuseTexture.GetD3DTexture());
  mEffect->SetTexture(mTextures[kNormalMap], material->mNormalTexture.GetD3DTexture());
  mEffect->SetTexture(mTextures[kEffectMap], material->mEffectTexture.GetD3DTexture());
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  Color sceneAmbient = graphics ? graphics->GetSceneLighting().GetAmbient() : Color();
  D3DXVECTOR4 ambient = AsVector(material->mAmbient + sceneAmbient);
  D3DXVECTOR4 diffuse = AsVector(material->mDiffuse);
  mEffect->SetVector(mAmbient, &ambient);
  mEffect->SetVector(mDiffuse, &diffuse);
  mEffect->SetFloat(mPower, material->mPower);
}

void RenderMethod::SetHighlight(const Color* highlight) {
  // An effect without the parameter has a null handle here. For the others no highlight is written
  // as zeros, not skipped: the effect keeps its values, and the next object would inherit the last
  // tint.
  if (!mHighlight) return;
  const D3DXVECTOR4 none(0.0f, 0.0f, 0.0f, 0.0f);
  const D3DXVECTOR4 tint = highlight ? AsVector(*highlight) : none;
  mEffect->SetVector(mHighlight, &tint);
}

void RenderMethod::SetEnvironment() {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (!graphics) return;
  mEffect->SetTexture(mTextures[kEnvironment], graphics->GetEnvironmentCube().GetTexture());
}
