#pragma once
// The Terrain component ("Terrain", CompID 8): the ground of a level.

#include "platform/d3d9/D3D9.h"
#include "zaxel/Component.h"

class Terrain : public Component {
 public:
  // Draws the visible patches.
  void Render(d3d9::IDirect3DDevice9* device);
};
