#pragma once
// The environment cube: the sky drawn round the camera (a ball model with
// the method "Cube") once a cube map is loaded, and the "Environment"
// texture the render methods receive.

#include <string>

#include "platform/d3d9/D3D9.h"

class ZMModel;

class EnvironmentCube {
 public:
  static constexpr uint32_t kEmptyCubeSize = 512;

  // An empty cube (or the named file's), and the ball model.
  void Init(d3d9::IDirect3DDevice9* device);
  // Marks the sky loaded; the file's cube replaces the current one when it
  // can be read.
  void Load(const std::string& fileName);
  // The sky, only once loaded.
  void Render(d3d9::IDirect3DDevice9* device);
  // Gives back the ball and the cube.
  void Release();

  d3d9::IDirect3DCubeTexture9* GetTexture() const { return mCubeTexture; }
  bool IsLoaded() const { return mLoaded; }
  const std::string& GetFileName() const { return mFileName; }

 private:
  bool ReplaceFromFile(d3d9::IDirect3DDevice9* device, const std::string& fileName);

  std::string mFileName;
  bool mLoaded = false;
  d3d9::IDirect3DCubeTexture9* mCubeTexture = nullptr;
  ZMModel* mBall = nullptr;
};
