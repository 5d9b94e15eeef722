// Point-sprite drawing of every particle system: the shared ring of 2048
// vertices, filled in batches of 512 (discard at the start of the ring,
// no-overwrite elsewhere), and the states around the particle pass.

#include <cstring>

#include "graphics/ParticleSystem.h"
#include "platform/d3dx9/D3DX9Math.h"
#include "zaxel/Console.h"

using namespace d3d9;

namespace {

IDirect3DVertexBuffer9* gBuffer = nullptr;

constexpr uint32_t kVertexBytes = sizeof(ParticleRenderer::Vertex);
const char kAlphaBlend[] = "Alpha";

// The offset counts vertices, not bytes, and a point list uses one vertex per primitive, so the
// count serves for both.
void DrawBatch(IDirect3DDevice9* device, uint32_t offset, uint32_t count) {
  device->SetStreamSource(0, gBuffer, 0, kVertexBytes);
  device->SetFVF(ParticleRenderer::kFVF);
  device->DrawPrimitive(D3DPT_POINTLIST, offset, count);
}

ParticleRenderer::Vertex* LockBatch(uint32_t offset, uint32_t flags) {
  void* data = nullptr;
  // Lock works in bytes, hence the scaling. A whole batch is locked even if fewer vertices get
  // written.
  if (FAILED(gBuffer->Lock(offset * kVertexBytes, ParticleEmitter::kBatchSize * kVertexBytes, &data,
                           flags))) {
    return nullptr;
  }
  return static_cast<ParticleRenderer::Vertex*>(data);
}

}  // namespace

void ParticleRenderer::CreateBuffer(IDirect3DDevice9* device) {
  D3DCAPS9 caps{};
  device->GetDeviceCaps(&caps);
  // Render states take integers, so float values are passed as their bit patterns.
  device->SetRenderState(D3DRS_POINTSIZE_MAX, FloatBits(caps.MaxPointSize));
  // Drops the old buffer first, so that a repeated call does not leak it.
  if (gBuffer) gBuffer->Release();
  gBuffer = nullptr;
  // Discard and no-overwrite locks need a dynamic buffer. Being in the default pool, it must be
  // released before the device is reset and created again afterwards.
  if (FAILED(device->CreateVertexBuffer(kRingVertices * kVertexBytes,
                                        D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_POINTS,
                                        kFVF, D3DPOOL_DEFAULT, &gBuffer, nullptr))) {
    gBuffer = nullptr;
    GetConsole().AddLine("Failed to Create Particle Vertex Buffer");
  }
}

void ParticleRenderer::Release() {
  ParticlePool::FreeAll();
  if (gBuffer) gBuffer->Release();
  gBuffer = nullptr;
}

IDirect3DVertexBuffer9* ParticleRenderer::GetBuffer() { return gBuffer; }

void ParticleRenderer::BeginStates(IDirect3DDevice9* device) {
  d3dx9::D3DXMATRIX identity;
  d3dx9::D3DXMatrixIdentity(&identity);
  // Particle positions are already in world space.
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  // Multiplies the texture by the vertex colour, so a particle's colour and alpha tint and fade
  // its sprite.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  // Without depth writes, a sprite's transparent parts cannot hide particles drawn after it.
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, 1);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, 1);
  // With only the squared-distance factor set, the size on screen falls in proportion to distance:
  // twice as far away is half as large.
  device->SetRenderState(D3DRS_POINTSCALE_A, FloatBits(0.0f));
  device->SetRenderState(D3DRS_POINTSCALE_B, FloatBits(0.0f));
  device->SetRenderState(D3DRS_POINTSCALE_C, FloatBits(1.0f));
  device->SetRenderState(D3DRS_POINTSIZE_MIN, FloatBits(0.0f));
}

// Puts back these four states only; the texture stages, blend factors, point scale factors and
// world transform stay as the particle pass left them.
void ParticleRenderer::EndStates(IDirect3DDevice9* device) {
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, 0);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, 0);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
}

// Newest first; every particle at the size InitSize.Min, in its colour.
void ParticleEmitter::Render(IDirect3DDevice9* device) {
  // Cleared before the early returns, so a Render that draws nothing reports no batches.
  mLastBatches.clear();
  device->SetRenderState(D3DRS_POINTSIZE, FloatBits(InitSize.Min));
  if (BlendMode == kAlphaBlend) {
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  } else {
    // The source blend stays as the previous drawing left it.
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  Texture1.Apply(0, device);
  if (!gBuffer) return;
  mVertexOffset = 0;
  // Discarding lets the driver hand out fresh memory while the GPU may still be reading the old
  // contents.
  ParticleRenderer::Vertex* vertices = LockBatch(mVertexOffset, D3DLOCK_DISCARD);
  if (!vertices) return;
  uint32_t written = 0;
  for (const Particle* particle = mLive; particle; particle = particle->next) {
    vertices[written++] = {particle->position.x, particle->position.y, particle->position.z,
                           InitSize.Min, particle->color.ToARGB()};
    // 1200 particles become batches of 512 at 0, 512 at 512 and 176 at 1024.
    if (written < kBatchSize) continue;
    // The buffer must be unlocked before it is drawn from.
    gBuffer->Unlock();
    DrawBatch(device, mVertexOffset, written);
    mLastBatches.push_back({mVertexOffset, written});
    mVertexOffset += kBatchSize;
    // The ring holds four batches, so a fifth starts again at 0.
    if (mVertexOffset >= ParticleRenderer::kRingVertices) mVertexOffset = 0;
    written = 0;
    // No-overwrite promises not to touch vertices already drawn since the last discard, which
    // holds because the offset only grows until it wraps.
    vertices = LockBatch(mVertexOffset, mVertexOffset == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE);
    if (!vertices) return;
  }
  // The next batch is locked ahead of need, so with no particles, or an exact multiple of 512,
  // this lock must be closed although nothing was written.
  gBuffer->Unlock();
  if (written == 0) return;
  DrawBatch(device, mVertexOffset, written);
  mLastBatches.push_back({mVertexOffset, written});
}
