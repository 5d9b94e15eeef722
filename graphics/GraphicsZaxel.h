#pragma once
// The graphics module: reads Config/Graphics.xml, opens the device, owns
// the graphics sub-systems and asset managers, draws one frame per update,
// brings the device back after a loss, and answers pick requests.

#include <string>
#include <vector>

#include "graphics/AssetManager.h"
#include "graphics/BumpWater.h"
#include "graphics/EnvironmentCube.h"
#include "graphics/Material.h"
#include "graphics/MethodLibrary.h"
#include "graphics/SceneLighting.h"
#include "graphics/Skeleton.h"
#include "graphics/Texture.h"
#include "graphics/ZMModel.h"
#include "platform/d3dx9/D3DX9.h"
#include "zaxel/Zaxel.h"
#include "zaxel/ZaxelMath.h"

class BasicGraphicInfo;
class Camera;
class Cog;
class GraphicsScene;
class GuiSystem;
class PathController;
class PostProcessor;
class RenderQueue;
class Terrain;

// World-space origin and (not normalised) direction.
struct PickRay {
  Vector3 origin;
  Vector3 direction;
};

class GraphicsZaxel : public Zaxel {
 public:
  GraphicsZaxel();
  ~GraphicsZaxel() override;

  static GraphicsZaxel* Instance();

  void Start() override;
  void ShutDown() override;
  void RegisterTypes() override;
  // One frame, or a wait for the lost device.
  void Update() override;
  void Reset() override {}
  const char* GetName() const override { return "Graphics Zaxel"; }
  const char* GetTypeName() const override { return "Graphics"; }

  // ---- the device ----
  d3d9::IDirect3DDevice9* GetDevice() const { return mDevice; }
  uint32_t GetScreenWidth() const;
  uint32_t GetScreenHeight() const;
  // One of the six vertex declarations (0 to 5).
  void SetVertexDeclaration(int index);
  // Saves render target 0 and sets the surface; RestoreRenderTarget puts
  // the saved one back. Used in pairs.
  void SetRenderTarget(d3d9::IDirect3DSurface9* surface);
  void RestoreRenderTarget();
  void ToggleFullscreen();
  bool IsDeviceLost() const { return mDeviceLost; }
  bool SupportsPixelShader2() const { return mPixelShader2; }

  // ---- the scene ----
  // Clears the old camera's active flag and sets the new one's.
  void SetActiveCamera(Camera* camera);
  Camera* GetActiveCamera() const { return mActiveCamera; }
  // Sets the pointer alone: neither camera's active flag changes.
  void AssignActiveCamera(Camera* camera) { mActiveCamera = camera; }
  void SetTerrain(Terrain* terrain);
  Terrain* GetTerrain() const;
  void AddGraphicInfo(BasicGraphicInfo* info);
  // The last entry takes the place of the removed one.
  void RemoveGraphicInfo(BasicGraphicInfo* info);
  void AddPathController(PathController* controller);
  void RemovePathController(PathController* controller);

  // ---- the frame ----
  // The matrices of this frame and the shared effect constants.
  void SetSharedConstants();
  // Darkens the pixels the shadow volumes marked in the stencil buffer.
  void DrawShadowDarkening();
  // The ray from the active camera through the GUI's mouse position; the
  // two numbers are not used. Without an active camera the device's
  // current transforms are used.
  void GetPickRay(PickRay& ray, int x, int y);
  // The owner of the first registered graphic info the pick ray meets, or
  // null; neither argument is used.
  Cog* PickObject(const std::string& name, int value);
  void DrawOverlay();
  void ShowLoadingScreen();
  void HideLoadingScreen();

  const d3dx9::D3DXMATRIX& GetView() const { return mView; }
  const d3dx9::D3DXMATRIX& GetProjection() const { return mProjection; }
  const d3dx9::D3DXMATRIX& GetViewProjection() const { return mViewProjection; }

  GraphicsScene* GetScene() const { return mScene; }
  RenderQueue* GetRenderQueue() const { return mRenderQueue; }
  GuiSystem* GetGuiSystem() const { return mGui; }
  PostProcessor* GetPostProcessor() const { return mPost; }
  MethodLibrary& GetMethodLibrary() { return mMethods; }
  SceneLighting& GetSceneLighting() { return mLighting; }
  EnvironmentCube& GetEnvironmentCube() { return mEnvironment; }
  BumpWater& GetWater() { return mWater; }

 private:
  d3dx9::D3DXMATRIX mView;
  d3dx9::D3DXMATRIX mProjection;
  d3dx9::D3DXMATRIX mViewProjection;

 public:
  // Display flags, switched by the developer console.
  bool fps = false;
  bool simple = false;
  bool hud = true;
  bool wire = false;
  bool loading = false;
  bool bound = false;
  bool shadow = true;
  bool vol = false;
  bool water = true;
  bool skeleton = false;
  bool console = false;
  bool nor = false;
  bool objs = true;
  bool terra = true;
  bool parts = true;

 private:
  bool mPixelShader2 = false;
  GuiSystem* mGui = nullptr;
  PostProcessor* mPost = nullptr;
  Camera* mActiveCamera = nullptr;

 public:
  // The camera whose frustum decides visibility; set by whoever owns the
  // game camera.
  Camera* mCullingCamera = nullptr;

 private:
  void CheckCapabilities();
  void InitDeviceObjects();
  void CreateVertexDeclarations();
  void ResetLostDevice();
  void OnLostDevice();
  void OnResetDevice();
  void ResetDevice();
  void ApplyFillMode();

  SceneLighting mLighting;
  EnvironmentCube mEnvironment;
  MethodLibrary mMethods;
  BumpWater mWater;
  std::vector<d3d9::IDirect3DVertexDeclaration9*> mDeclarations;
  d3d9::IDirect3DDevice9* mDevice = nullptr;
  d3d9::IDirect3DSurface9* mSavedTarget = nullptr;
  bool mDeviceLost = false;

 public:
  AssetManager<Texture> mTextureManager;
  AssetManager<ZMModel> mModelManager;
  AssetManager<Skeleton> mSkeletonManager;
  AssetManager<Animation> mAnimationManager;
  AssetManager<Material> mMaterialManager;

 private:
  GraphicsScene* mScene = nullptr;
  RenderQueue* mRenderQueue = nullptr;
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreateGraphicsZaxel();
