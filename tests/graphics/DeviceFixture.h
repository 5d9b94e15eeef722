#pragma once
// A device on its own hidden window, with read-back of its back buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d9/D3D9.h"
#include "platform/d3dx9/D3DX9.h"

namespace test {

using namespace d3dx9;

class DeviceTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kWidth = 64;
  static constexpr uint32_t kHeight = 48;

  void SetUp() override;
  void TearDown() override;

  // The back buffer as 0xAARRGGBB words, top row first.
  std::vector<uint32_t> ReadBack();
  std::vector<uint32_t> ReadSurface(IDirect3DSurface9* surface);
  uint32_t Pixel(uint32_t x, uint32_t y) { return ReadBack()[y * kWidth + x]; }

  // A pre-transformed quad of one colour over the pixels [x0, x1) x [y0, y1).
  void FillRect(float x0, float y0, float x1, float y1, D3DCOLOR color);

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

struct ColorVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
constexpr uint32_t kColorVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct TexturedVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr uint32_t kTexturedVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Channels of a 0xAARRGGBB word.
inline int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
inline int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
inline int Blue(uint32_t c) { return int(c & 0xFF); }

}  // namespace test
