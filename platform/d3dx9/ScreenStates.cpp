/*
 * Puts a Direct3D 9 device into the fixed-function state for flat, textured 2D drawing and can put
 * the old state back. Enter walks constant tables, reading each old value into a vector just
 * before overwriting it, and Leave replays those vectors. Leave needs an earlier Enter with saving
 * on; otherwise it changes nothing. The device pointer is held without a reference, so the device
 * must outlive the Enter and Leave pair.
 */
#include "platform/d3dx9/ScreenStates.h"

namespace d3dx9 {
namespace {

const std::pair<D3DRENDERSTATETYPE, uint32_t> kRenderStates[] = {
    {D3DRS_ZENABLE, D3DZB_FALSE},
    {D3DRS_ZWRITEENABLE, 0},
    {D3DRS_CULLMODE, D3DCULL_NONE},
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_ALPHATESTENABLE, 0},
    {D3DRS_STENCILENABLE, 0},
    {D3DRS_LIGHTING, 0},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {D3DRS_ALPHABLENDENABLE, 1},
};

const std::pair<D3DTEXTURESTAGESTATETYPE, uint32_t> kStage0[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
};

// Clamping keeps linear filtering at a quad's border from blending in texels of the opposite edge.
const std::pair<D3DSAMPLERSTATETYPE, uint32_t> kSampler0[] = {
    {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR}, {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
    {D3DSAMP_MIPFILTER, D3DTEXF_NONE},   {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
    {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
};

}  // namespace

ScreenStates::~ScreenStates() {
  if (mTexture) mTexture->Release();
  if (mDeclaration) mDeclaration->Release();
}

void ScreenStates::Enter(IDirect3DDevice9* device, bool alphaBlend, bool save) {
  mDevice = device;
  mSaving = save;
  mRender.clear();
  mStage[0].clear();
  mStage[1].clear();
  mSampler.clear();
  for (auto [state, value] : kRenderStates) {
    if (save) {
      uint32_t old = 0;
      device->GetRenderState(state, &old);
      mRender.emplace_back(state, old);
    }
    // The table's 1 is only a default; the caller's choice replaces it in this copy of the pair.
    if (state == D3DRS_ALPHABLENDENABLE) value = alphaBlend ? 1 : 0;
    device->SetRenderState(state, value);
  }
  for (auto [state, value] : kStage0) {
    if (save) {
      uint32_t old = 0;
      device->GetTextureStageState(0, state, &old);
      mStage[0].emplace_back(state, old);
    }
    device->SetTextureStageState(0, state, value);
  }
  for (D3DTEXTURESTAGESTATETYPE state : {D3DTSS_COLOROP, D3DTSS_ALPHAOP}) {
    if (save) {
      uint32_t old = 0;
      device->GetTextureStageState(1, state, &old);
      mStage[1].emplace_back(state, old);
    }
    // Disabling stage 1 ends the texture cascade, so only stage 0 shapes the colour.
    device->SetTextureStageState(1, state, D3DTOP_DISABLE);
  }
  for (auto [state, value] : kSampler0) {
    if (save) {
      uint32_t old = 0;
      device->GetSamplerState(0, state, &old);
      mSampler.emplace_back(state, old);
    }
    device->SetSamplerState(0, state, value);
  }
  if (save) {
    // Both calls hand out references, which Leave or the destructor gives back.
    device->GetTexture(0, &mTexture);
    device->GetVertexDeclaration(&mDeclaration);
  }
}

void ScreenStates::Leave() {
  if (!mDevice || !mSaving) return;
  for (auto [state, value] : mRender) mDevice->SetRenderState(state, value);
  for (int stage = 0; stage < 2; ++stage) {
    for (auto [state, value] : mStage[stage]) {
      mDevice->SetTextureStageState(uint32_t(stage), state, value);
    }
  }
  for (auto [state, value] : mSampler) mDevice->SetSamplerState(0, state, value);
  // Bound before the saved references are released, so the objects are still alive when the device
  // takes them.
  mDevice->SetTexture(0, mTexture);
  mDevice->SetVertexDeclaration(mDeclaration);
  if (mTexture) mTexture->Release();
  if (mDeclaration) mDeclaration->Release();
  mTexture = nullptr;
  mDeclaration = nullptr;
}

}  // namespace d3dx9
