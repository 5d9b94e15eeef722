#pragma once
// The device states of 2D drawing in pixels (sprite and font): entered with
// the old values saved, left with them put back.

#include <utility>
#include <vector>

#include "platform/d3d9/D3D9.h"

namespace d3dx9 {

using namespace d3d9;

// A pre-transformed, coloured, textured vertex: 28 bytes.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);
constexpr uint32_t kScreenVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class ScreenStates {
 public:
  ScreenStates() = default;
  ScreenStates(const ScreenStates&) = delete;
  ScreenStates& operator=(const ScreenStates&) = delete;
  ~ScreenStates();

  // Sets texture x diffuse on stage 0, no depth, culling or stencil, and
  // (when asked) alpha blending; with save, remembers what it changed.
  void Enter(IDirect3DDevice9* device, bool alphaBlend, bool save);
  void Leave();

 private:
  IDirect3DDevice9* mDevice = nullptr;
  bool mSaving = false;
  std::vector<std::pair<D3DRENDERSTATETYPE, uint32_t>> mRender;
  std::vector<std::pair<D3DTEXTURESTAGESTATETYPE, uint32_t>> mStage[2];
  std::vector<std::pair<D3DSAMPLERSTATETYPE, uint32_t>> mSampler;
  IDirect3DBaseTexture9* mTexture = nullptr;
  IDirect3DVertexDeclaration9* mDeclaration = nullptr;
};

}  // namespace d3dx9
