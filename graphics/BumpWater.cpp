#include "graphics/BumpWater.h"

void BumpWater::Init(d3d9::IDirect3DDevice9* device) {}
