#include "graphics/Terrain.h"

void Terrain::Render(d3d9::IDirect3DDevice9* device) {}
