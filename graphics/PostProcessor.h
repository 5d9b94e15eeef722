#pragma once
// The post processor: a full-screen pass over the scene drawn into its own
// target. Nothing enables it; each frame is one scene, begun by BeginFrame
// and ended by EndFrame.

#include <cstdint>

#include "platform/d3d9/D3D9.h"

class PostProcessor {
 public:
  void Init(d3d9::IDirect3DDevice9* device, uint32_t width, uint32_t height);
  void BeginFrame(d3d9::IDirect3DDevice9* device);
  void EndSceneDraw(d3d9::IDirect3DDevice9* device);
  void Apply(d3d9::IDirect3DDevice9* device);
  void EndFrame(d3d9::IDirect3DDevice9* device);
};
