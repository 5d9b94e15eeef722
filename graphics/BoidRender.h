#pragma once
// The BoidRender component ("BoidRender", CompID 32): the boids of its
// owner's flock as particles.

#include "platform/d3d9/D3D9.h"
#include "zaxel/Component.h"

class BoidRender : public Component {
 public:
  void Render(d3d9::IDirect3DDevice9* device);
};
