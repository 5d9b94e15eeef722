#include "graphics/EnvironmentCube.h"

void EnvironmentCube::Init(d3d9::IDirect3DDevice9* device) {}
void EnvironmentCube::Load(const std::string& fileName) { mFileName = fileName; }
void EnvironmentCube::Render(d3d9::IDirect3DDevice9* device) {}
void EnvironmentCube::Release() {}
