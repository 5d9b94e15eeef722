/*
 * Brackets each frame's drawing and, when enabled, sends it through a texture and a full-screen
 * pass. The calls run BeginFrame, EndSceneDraw, Apply, EndFrame. Enabled, the first scene fills
 * mTarget and ends in EndSceneDraw; Apply opens a second one on the back buffer, which EndFrame
 * ends. Disabled, the middle two do nothing and one scene spans the frame. The flag must not
 * change between EndSceneDraw and Apply, or BeginScene and EndScene no longer pair up.
 */
#include "graphics/PostProcessor.h"

#include <cmath>
#include <cstring>

#include "graphics/GraphicsZaxel.h"
#include "graphics/RenderMethod.h"
#include "zaxel/Assert.h"
#include "zaxel/CoreEngine.h"

using namespace d3dx9;

namespace {

const char kMethod[] = "Post";
const char kTechnique[] = "BumpLens";
constexpr int kQuadDeclaration = 5;
constexpr float kBumpScale = 0.04f;
constexpr float kScrollPeriod = 16.0f;

// Positions are already in screen space (rhw is 1), so no transform applies. The layout has to
// agree with the vertex declaration the pass selects, and its size is the stream stride.
struct QuadVertex {
  float x, y, z, rhw;
  float u0, v0, u1, v1;
};
static_assert(sizeof(QuadVertex) == 32);
constexpr uint32_t kQuadBytes = 4 * sizeof(QuadVertex);

// Takes the pointer by reference and clears it, so releasing twice does no harm.
template <class T>
void ReleaseObject(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

PostProcessor::~PostProcessor() {
  ReleaseObject(mSavedBackBuffer);
  ReleaseObject(mTargetSurface);
  ReleaseObject(mTarget);
  ReleaseObject(mBumpTexture);
  ReleaseObject(mScreenQuad);
}

// A vector of length 64, within the signed byte range, that turns with x + y, giving diagonal
// bands. Crossing 256 texels adds 4 pi, two whole turns, so the texture repeats without a seam as
// it scrolls. Texel (0, 0) is (64, 0); texel (32, 0) is about (0, 64).
void PostProcessor::BumpTexel(uint32_t x, uint32_t y, int8_t& u, int8_t& v) {
  float a = 4.0f * kPi * ((float(x) / 256.0f - 0.5f) + (float(y) / 256.0f - 0.5f));
  u = static_cast<int8_t>(64.0f * std::cos(a));
  v = static_cast<int8_t>(64.0f * std::sin(a));
}

void PostProcessor::BuildBumpTexture(IDirect3DDevice9* device) {
  D3DXCreateTexture(device, kBumpSize, kBumpSize, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED,
                    &mBumpTexture);
  D3DLOCKED_RECT locked{};
  if (!mBumpTexture || FAILED(mBumpTexture->LockRect(0, &locked, nullptr, 0))) return;
  for (uint32_t y = 0; y < kBumpSize; ++y) {
    // Rows lie Pitch bytes apart, which may be more than the two bytes per texel add up to.
    auto* row = static_cast<int8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
    for (uint32_t x = 0; x < kBumpSize; ++x) BumpTexel(x, y, row[2 * x], row[2 * x + 1]);
  }
  mBumpTexture->UnlockRect(0);
}

void PostProcessor::Init(IDirect3DDevice9* device, uint32_t width, uint32_t height) {
  mTechnique = kTechnique;
  BuildBumpTexture(device);
  // Render targets and dynamic buffers must live in the default pool. Unlike the managed bump
  // texture, they do not survive a device reset and have to be released before one.
  HRESULT hr = D3DXCreateTexture(device, width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                 D3DPOOL_DEFAULT, &mTarget);
  if (FAILED(hr)) Assert("SUCCEEDED(hr)", "PostProcessor", 230, "Failed to Create Render Target");
  mTarget->GetSurfaceLevel(0, &mTargetSurface);
  device->CreateVertexBuffer(kQuadBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT,
                             &mScreenQuad, nullptr);
  FillQuad(0, 0, int(width), int(height));
}

void PostProcessor::FillQuad(int x0, int y0, int x1, int y1) {
  FillQuadScrolled(x0, y0, x1, y1, 0.0f, 0.0f);
}

void PostProcessor::FillQuadScrolled(int x0, int y0, int x1, int y1, float du, float dv) {
  // Direct3D 9 puts pixel centres at whole coordinates but texel centres at halves. Without the
  // half-pixel shift each pixel would blend neighbouring texels; 0 to 1024 becomes -0.5 to 1023.5.
  const float left = float(x0) - 0.5f, top = float(y0) - 0.5f;
  const float right = float(x1) - 0.5f, bottom = float(y1) - 0.5f;
  // Strip order: top left, top right, bottom left, bottom right, which makes two triangles.
  const QuadVertex quad[4] = {{left, top, 1, 1, du, dv, 0, 0},
                              {right, top, 1, 1, 1 + du, dv, 1, 0},
                              {left, bottom, 1, 1, du, 1 + dv, 0, 1},
                              {right, bottom, 1, 1, 1 + du, 1 + dv, 1, 1}};
  void* data = nullptr;
  // Discarding hands back fresh memory, so there is no wait for a draw still using the old quad;
  // all four vertices must then be written.
  if (!mScreenQuad || FAILED(mScreenQuad->Lock(0, 0, &data, D3DLOCK_DISCARD))) return;
  std::memcpy(data, quad, sizeof(quad));
  mScreenQuad->Unlock();
}

void PostProcessor::BeginFrame(IDirect3DDevice9* device) {
  if (mEnabled && mTargetSurface) {
    // GetRenderTarget adds a reference, so one left from a frame that never reached EndFrame is
    // dropped first.
    ReleaseObject(mSavedBackBuffer);
    device->GetRenderTarget(0, &mSavedBackBuffer);
    device->SetRenderTarget(0, mTargetSurface);
  }
  device->BeginScene();
}

void PostProcessor::EndSceneDraw(IDirect3DDevice9* device) {
  if (mEnabled) device->EndScene();
}

void PostProcessor::Apply(IDirect3DDevice9* device) {
  if (!mEnabled) return;
  // If the scene was drawn in wireframe, the quad would otherwise come out as lines too.
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  // The target has to be unbound before the pass can read it as a texture.
  if (mSavedBackBuffer) device->SetRenderTarget(0, mSavedBackBuffer);
  // Stays open after the pass, so later drawing lands on top of it until EndFrame.
  device->BeginScene();
  Pass(mTarget, mBumpTexture, device);
}

void PostProcessor::EndFrame(IDirect3DDevice9* device) {
  device->EndScene();
  if (mEnabled) ReleaseObject(mSavedBackBuffer);
}

void PostProcessor::Pass(IDirect3DTexture9* source, IDirect3DTexture9* effectTexture,
                         IDirect3DDevice9* device) {
  for (uint32_t stage = 0; stage < 2; ++stage) {
    // A diagonal matrix: the bump texel's U and V each shift their own coordinate, scaled by 0.04.
    // Stage states take integers, so the floats go in as raw bits.
    device->SetTextureStageState(stage, D3DTSS_BUMPENVMAT00, FloatBits(kBumpScale));
    device->SetTextureStageState(stage, D3DTSS_BUMPENVMAT01, FloatBits(0.0f));
    device->SetTextureStageState(stage, D3DTSS_BUMPENVMAT10, FloatBits(0.0f));
    device->SetTextureStageState(stage, D3DTSS_BUMPENVMAT11, FloatBits(kBumpScale));
  }
  CoreEngine* core = CoreEngine::Instance();
  mTime += core ? float(core->GetFrameTimer().GetFrameTime()) : 0.0f;
  // Texture set 0 moves one whole texture per 16 units of accumulated time; at mTime = 4 both
  // offsets are 0.25. Set 1 stays put.
  FillQuadScrolled(0, 0, kPassWidth, kPassHeight, mTime / kScrollPeriod, mTime / kScrollPeriod);
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  RenderMethod* method = graphics ? graphics->GetMethodLibrary().GetMethod(kMethod) : nullptr;
  if (!method) return;
  ID3DXEffect* effect = method->GetEffect();
  effect->SetTechnique(mTechnique.c_str());
  effect->SetFloat("FrameTime", mTime);
  effect->SetTexture("Source", source);
  effect->SetTexture("Effect", effectTexture);
  graphics->SetVertexDeclaration(kQuadDeclaration);
  uint32_t passes = method->Begin();
  for (uint32_t pass = 0; pass < passes; ++pass) {
    method->BeginPass(pass);
    device->SetStreamSource(0, mScreenQuad, 0, sizeof(QuadVertex));
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    method->EndPass();
  }
  method->End();
}
