#pragma once
// The bump-mapped water: its settings and textures are prepared at start;
// no water surface is drawn.

#include "platform/d3d9/D3D9.h"

class BumpWater {
 public:
  void Init(d3d9::IDirect3DDevice9* device);
};
