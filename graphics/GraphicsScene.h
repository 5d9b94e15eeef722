#pragma once
// The scene record of the graphics module: what is visible this frame, the
// registered graphic infos and path controllers, the terrain, the Direct3D
// object with its present parameters, and the scene passes.

#include <vector>

#include "platform/d3d9/D3D9.h"

class BasicGraphicInfo;
class BoidRender;
class ParticleSystem;
class PathController;
class Renderable;
class Terrain;

class GraphicsScene {
 public:
  static constexpr float kConsoleClosed = -240.0f;

  void SetDevice(d3d9::IDirect3DDevice9* device) { mDevice = device; }
  // Empties the visible lists, updates every graphic info (which refills
  // them and the render queue) and every path controller.
  void Update(float frameTime);
  void DrawBoids();
  // Every visible model draws itself, in list order.
  void DrawDirect();
  void DrawShadowsDirect();
  void DrawParticles();

  std::vector<Renderable*> mVisibleRenderables;
  std::vector<BoidRender*> mVisibleBoids;
  std::vector<ParticleSystem*> mVisibleParticles;
  std::vector<BasicGraphicInfo*> mGraphicInfos;
  std::vector<PathController*> mPathControllers;
  Terrain* mTerrain = nullptr;
  d3d9::IDirect3D9* mDirect3D = nullptr;
  d3d9::IDirect3DDevice9* mDevice = nullptr;
  d3d9::D3DPRESENT_PARAMETERS mPresentParameters{};
  float mConsoleOffset = kConsoleClosed;
};
