#pragma once
// Reading back what the device drew: a render-target surface copied
// through a system-memory surface, as 0xAARRGGBB words row after row.

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d9/D3D9.h"

namespace test {

inline std::vector<uint32_t> ReadSurface(d3d9::IDirect3DDevice9* device, d3d9::IDirect3DSurface9* surface,
                                         uint32_t width, uint32_t height) {
  d3d9::IDirect3DSurface9* copy = nullptr;
  device->CreateOffscreenPlainSurface(width, height, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_SYSTEMMEM, &copy,
                                      nullptr);
  device->GetRenderTargetData(surface, copy);
  std::vector<uint32_t> pixels(size_t(width) * height);
  std::memcpy(pixels.data(), copy->Pixels().data(), pixels.size() * 4);
  copy->Release();
  return pixels;
}

// The back buffer as the last frame left it; its size into width and
// height when they are given.
inline std::vector<uint32_t> ReadBackBuffer(d3d9::IDirect3DDevice9* device, uint32_t* width = nullptr,
                                            uint32_t* height = nullptr) {
  d3d9::IDirect3DSurface9* back = nullptr;
  device->GetRenderTarget(0, &back);
  d3d9::D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  std::vector<uint32_t> pixels = ReadSurface(device, back, desc.Width, desc.Height);
  back->Release();
  if (width) *width = desc.Width;
  if (height) *height = desc.Height;
  return pixels;
}

}  // namespace test
