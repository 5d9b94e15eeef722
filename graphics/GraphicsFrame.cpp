// The graphics frame: camera, shared constants, clears, the scene passes
// under the display flags, the shadow darkening, GUI and Present; and the
// pick ray.

#include <cstring>

#include "graphics/BasicGraphicInfo.h"
#include "graphics/Camera.h"
#include "graphics/GraphicsScene.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "graphics/PostProcessor.h"
#include "graphics/RenderQueue.h"
#include "graphics/Terrain.h"
#include "zaxel/CoreEngine.h"

using namespace d3dx9;

namespace {

constexpr uint32_t kLostDeviceSleepMs = 100;
constexpr D3DCOLOR kClearColor = 0xFFFFFFFFu;
constexpr int kScreenQuadDeclaration = 5;
const char kSpecMethod[] = "Spec";
const char kShadowMethod[] = "Shadow";
const char kDarkTechnique[] = "RenderDark";

// The layout of vertex declaration 5: pixel position, two texture sets.
struct ScreenQuadVertex {
  float x, y, z, rhw;
  float u0, v0, u1, v1;
};
// Eight floats of 4 bytes make 32, and four corners make the 128 bytes of the buffer. A new member
// breaks the match with the declaration and the buffer size, and the build stops here.
static_assert(sizeof(ScreenQuadVertex) == 32);
constexpr uint32_t kScreenQuadBytes = 128;

float FrameSeconds() {
  CoreEngine* core = CoreEngine::Instance();
  return core ? static_cast<float>(core->GetFrameTimer().GetFrameTime()) : 0.0f;
}

void PauseGameClock() {
  if (CoreEngine* core = CoreEngine::Instance()) core->GetFrameTimer().SetPaused(true);
}

}  // namespace

void GraphicsZaxel::ApplyFillMode() {
  // Passes that need solid triangles set the fill mode themselves and call this afterwards, so
  // that the wire flag holds again for what follows.
  mDevice->SetRenderState(D3DRS_FILLMODE, wire ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}

void GraphicsZaxel::Update() {
  if (!mDevice) return;
  // While the device is lost nothing is updated or drawn. Each call waits 100 ms, tries one
  // recovery and returns; drawing starts again with the next call after the flag is cleared.
  if (mDeviceLost) {
    win32::Sleep(kLostDeviceSleepMs);
    ResetLostDevice();
    return;
  }
  // The overlay of the previous frame left identity matrices in the device, so view and projection
  // must be set again here, before SetSharedConstants reads them back.
  if (mActiveCamera) {
    mActiveCamera->Update();
    mDevice->SetTransform(D3DTS_VIEW, &mActiveCamera->mView);
    mDevice->SetTransform(D3DTS_PROJECTION, &mActiveCamera->mProjection);
  }
  // The queue is begun before the scene update, because the graphic infos refill it during that
  // update.
  mRenderQueue->BeginFrame();
  mScene->Update(FrameSeconds());
  mGui->Update();
  SetSharedConstants();
  mPost->BeginFrame(mDevice);
  mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kClearColor,
                 1.0f, 0);
  mDevice->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
  ApplyFillMode();
  mEnvironment.Render(mDevice);
  if (terra && GetTerrain()) GetTerrain()->Render(mDevice);
  if (parts) mScene->DrawBoids();
  // The parts flag picks the path for models and for their shadows alike: the render queue when it
  // is on, models drawing themselves when it is off.
  if (objs) {
    if (parts) {
      mRenderQueue->Draw();
    } else {
      mScene->DrawDirect();
    }
  }
  if (shadow) {
    if (parts) {
      mRenderQueue->ShadowPass();
    } else {
      mScene->DrawShadowsDirect();
    }
    // The darkening covers the whole screen, so it has to follow the shadow passes. Particles come
    // later and are not darkened by it.
    DrawShadowDarkening();
  }
  if (parts) mScene->DrawParticles();
  mPost->EndSceneDraw(mDevice);
  mPost->Apply(mDevice);
  mGui->Render();
  DrawOverlay();
  mPost->EndFrame(mDevice);
  // Only a lost device is handled here: the flag sends the next Update into recovery, and the game
  // clock stops.
  if (mDevice->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST) {
    mDeviceLost = true;
    PauseGameClock();
  }
}

void GraphicsZaxel::SetSharedConstants() {
  mLighting.UpdateMainLight();
  mDevice->GetTransform(D3DTS_VIEW, &mView);
  mDevice->GetTransform(D3DTS_PROJECTION, &mProjection);
  // D3DX matrices act on row vectors, so the view comes first in the product. The three matrices
  // are stored even when the "Spec" method is missing and nothing is sent to an effect.
  mViewProjection = mView * mProjection;
  RenderMethod* spec = mMethods.GetMethod(kSpecMethod);
  if (!spec) return;
  ID3DXEffect* effect = spec->GetEffect();
  effect->SetMatrix("View", &mView);
  effect->SetMatrix("Projection", &mProjection);
  effect->SetMatrix("ViewProjection", &mViewProjection);
  if (mActiveCamera) {
    const Vector3& eye = mActiveCamera->EyePoint;
    D3DXVECTOR4 eyePosition(eye.x, eye.y, eye.z, 1.0f);
    effect->SetMatrix("ViewInv", &mActiveCamera->mInverseView);
    effect->SetVector("WorldEyePosition", &eyePosition);
  }
  const Vector3& light = mLighting.GetMainLightPosition();
  // With w at 1 the light is a point, so the view's translation applies to it: a light placed
  // exactly at the eye ends up at (0, 0, 0) in view space.
  D3DXVECTOR4 lightPosition(light.x, light.y, light.z, 1.0f), viewLightPosition;
  D3DXVec4Transform(&viewLightPosition, &lightPosition, &mView);
  effect->SetVector("LightPos", &lightPosition);
  effect->SetVector("ViewLightPos", &viewLightPosition);
}

void GraphicsZaxel::DrawShadowDarkening() {
  mDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  float w = float(GetScreenWidth()), h = float(GetScreenHeight());
  // The vertices are already in pixels (rhw 1), and the half-pixel shift lines texels up with
  // Direct3D 9 pixel centres: at a width of 1024, x runs from -0.5 to 1023.5. The corner order
  // suits a strip of two triangles.
  const ScreenQuadVertex quad[4] = {{-0.5f, -0.5f, 1.0f, 1.0f, 0, 0, 0, 0},
                                    {w - 0.5f, -0.5f, 1.0f, 1.0f, 1, 0, 1, 0},
                                    {-0.5f, h - 0.5f, 1.0f, 1.0f, 0, 1, 0, 1},
                                    {w - 0.5f, h - 0.5f, 1.0f, 1.0f, 1, 1, 1, 1}};
  IDirect3DVertexBuffer9* buffer = nullptr;
  // The buffer comes from the default pool, which must be given back before a device reset, so it
  // is made and released within this one call.
  if (FAILED(mDevice->CreateVertexBuffer(kScreenQuadBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                         D3DPOOL_DEFAULT, &buffer, nullptr))) {
    ApplyFillMode();
    return;
  }
  void* data = nullptr;
  if (SUCCEEDED(buffer->Lock(0, 0, &data, 0))) {
    std::memcpy(data, quad, sizeof(quad));
    buffer->Unlock();
  }
  if (RenderMethod* method = mMethods.GetMethod(kShadowMethod)) {
    method->GetEffect()->SetTechnique(kDarkTechnique);
    SetVertexDeclaration(kScreenQuadDeclaration);
    mDevice->SetTexture(0, nullptr);
    uint32_t passes = method->Begin();
    for (uint32_t pass = 0; pass < passes; ++pass) {
      method->BeginPass(pass);
      mDevice->SetStreamSource(0, buffer, 0, sizeof(ScreenQuadVertex));
      mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
      method->EndPass();
    }
    method->End();
  }
  buffer->Release();
  ApplyFillMode();
}

void GraphicsZaxel::GetPickRay(PickRay& ray, int x, int y) {
  // The ray is cleared first, so a caller gets the default ray when there is no device or the view
  // cannot be inverted.
  ray = PickRay{};
  if (!mDevice) return;
  if (mActiveCamera) {
    mActiveCamera->Update();
    mDevice->SetTransform(D3DTS_VIEW, &mActiveCamera->mView);
    mDevice->SetTransform(D3DTS_PROJECTION, &mActiveCamera->mProjection);
  }
  D3DXMATRIX projection, view, inverse;
  mDevice->GetTransform(D3DTS_PROJECTION, &projection);
  mDevice->GetTransform(D3DTS_VIEW, &view);
  float width = float(GetScreenWidth()), height = float(GetScreenHeight());
  Pixel mouse = mGui->GetMousePosition();
  // The mouse position is either in pixels or a fraction of the screen; a fraction of 0.5 on a
  // width of 1024 becomes 512.
  float mx = mouse.Pixel ? mouse.X : mouse.X * width;
  float my = mouse.Pixel ? mouse.Y : mouse.Y * height;
  // Maps pixels to -1..1 and undoes the projection's scale. On a width of 1024, x = 768 gives 0.5,
  // and with projection(0, 0) at 2 that is 0.25. The minus for y is there because pixel rows grow
  // downwards.
  float vx = (2.0f * mx / width - 1.0f) / projection(0, 0);
  float vy = -(2.0f * my / height - 1.0f) / projection(1, 1);
  float vz = 1.0f;
  if (!D3DXMatrixInverse(&inverse, nullptr, &view)) return;
  const D3DXMATRIX& m = inverse;
  // Rotates the view-space direction (vx, vy, 1) into the world without normalising it, so
  // distances along the ray are not in world units. The last row of the inverse view is the eye
  // position.
  ray.direction = Vector3(vx * m(0, 0) + vy * m(1, 0) + vz * m(2, 0),
                          vx * m(0, 1) + vy * m(1, 1) + vz * m(2, 1),
                          vx * m(0, 2) + vy * m(1, 2) + vz * m(2, 2));
  ray.origin = Vector3(m(3, 0), m(3, 1), m(3, 2));
}

// Casts the ray under the mouse at the registered graphic infos, not at the visible lists, and
// returns the owner of the hit, or null when nothing is hit.
Cog* GraphicsZaxel::PickObject(const std::string& name, int value) {
  if (!mScene) return nullptr;
  if (mActiveCamera) {
    mActiveCamera->Update();
    mDevice->SetTransform(D3DTS_VIEW, &mActiveCamera->mView);
    mDevice->SetTransform(D3DTS_PROJECTION, &mActiveCamera->mProjection);
  }
  PickRay ray;
  GetPickRay(ray, 0, 0);
  // The first in registration order wins, not the nearest.
  for (BasicGraphicInfo* info : mScene->mGraphicInfos) {
    if (info->IntersectRay(ray.origin.x, ray.origin.y, ray.origin.z, ray.direction.x,
                           ray.direction.y, ray.direction.z)) {
      return info->GetOwner();
    }
  }
  return nullptr;
}
