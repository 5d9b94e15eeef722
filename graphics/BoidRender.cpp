#include "graphics/BoidRender.h"

void BoidRender::Render(d3d9::IDirect3DDevice9* device) {}
