#pragma once
// The environment cube: the sky drawn round the camera once a cube map is
// loaded, and the "Environment" texture of the render methods.

#include <string>

#include "platform/d3d9/D3D9.h"

class EnvironmentCube {
 public:
  void Init(d3d9::IDirect3DDevice9* device);
  void Load(const std::string& fileName);
  void Render(d3d9::IDirect3DDevice9* device);
  void Release();
  d3d9::IDirect3DCubeTexture9* GetTexture() const { return mCubeTexture; }

 private:
  std::string mFileName;
  d3d9::IDirect3DCubeTexture9* mCubeTexture = nullptr;
};
