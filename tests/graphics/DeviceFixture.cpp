/*
 * Builds the Direct3D device that a test draws on and turns the result into plain words to
 * compare. SetUp makes a windowed 64 by 48 back buffer with a depth buffer. FillRect draws through
 * that device, and ReadBack passes whatever surface is bound as render target 0 to ReadSurface,
 * which copies it to system memory.
 */
#include "graphics/DeviceFixture.h"

#include <cstring>

namespace test {

void DeviceTest::SetUp() {
  d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS parameters{};
  parameters.BackBufferWidth = kWidth;
  parameters.BackBufferHeight = kHeight;
  parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.Windowed = 1;
  parameters.EnableAutoDepthStencil = 1;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                              D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device),
            D3D_OK);
  device->SetRenderState(D3DRS_LIGHTING, 0);
}

// Google Test also runs this after a failed assertion in SetUp, so either pointer may still be
// null.
void DeviceTest::TearDown() {
  if (device) device->Release();
  if (d3d) d3d->Release();
}

std::vector<uint32_t> DeviceTest::ReadSurface(IDirect3DSurface9* surface) {
  D3DSURFACE_DESC desc;
  surface->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8,
                                                D3DPOOL_SYSTEMMEM, &copy, nullptr),
            D3D_OK);
  EXPECT_EQ(device->GetRenderTargetData(surface, copy), D3D_OK);
  std::vector<uint32_t> words(size_t(desc.Width) * desc.Height);
  std::memcpy(words.data(), copy->Pixels().data(), words.size() * 4);
  copy->Release();
  return words;
}

std::vector<uint32_t> DeviceTest::ReadBack() {
  IDirect3DSurface9* back = nullptr;
  device->GetRenderTarget(0, &back);
  std::vector<uint32_t> words = ReadSurface(back);
  back->Release();
  return words;
}

void DeviceTest::FillRect(float x0, float y0, float x1, float y1, D3DCOLOR color) {
  // Direct3D 9 puts pixel centres at whole coordinates, so the edges move back by half a pixel: x0
  // = 10 and x1 = 20 span 9.5 to 19.5, covering the centres 10 to 19.
  ColorVertex quad[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, color},
                         {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, color},
                         {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, color},
                         {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, color}};
  device->SetFVF(kColorVertexFVF);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex)), D3D_OK);
}

}  // namespace test
