// The graphics module: start-up, shut-down, component registration, the
// device and its loss, and the scene's registries.

#include "graphics/GraphicsZaxel.h"

#include "graphics/BasicGraphicInfo.h"
#include "graphics/BoidRender.h"
#include "graphics/Camera.h"
#include "graphics/GraphicsScene.h"
#include "graphics/GraphicsSettings.h"
#include "graphics/GuiSystem.h"
#include "graphics/Light.h"
#include "graphics/Model.h"
#include "graphics/ParticleSystem.h"
#include "graphics/PathController.h"
#include "graphics/PostProcessor.h"
#include "graphics/RenderQueue.h"
#include "graphics/SkinModel.h"
#include "graphics/Terrain.h"
#include "graphics/VertexDeclarations.h"
#include "graphics/WidgetComp.h"
#include "zaxel/Assert.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/Platform.h"
#include "zaxel/ZException.h"
#include "zaxel/ZaxelTemplates.h"

using namespace d3dx9;

namespace {

// Set when the module is created, before Start, so a non-null instance does not mean that a device
// or scene exists yet.
GraphicsZaxel* gInstance = nullptr;

const char kSource[] = "Graphics Zaxel";
const char kSettingsFile[] = "Config/Graphics.xml";
// A negative bias picks more detailed mip levels: where level 5 would be sampled, -4 gives level
// 1.
constexpr float kMipLodBias = -4.0f;

}  // namespace

GraphicsZaxel::GraphicsZaxel() = default;

GraphicsZaxel::~GraphicsZaxel() {
  // The check keeps the destruction of an older module from clearing the pointer to a newer one.
  if (gInstance == this) gInstance = nullptr;
}

GraphicsZaxel* GraphicsZaxel::Instance() { return gInstance; }

Zaxel* CreateGraphicsZaxel() {
  gInstance = new GraphicsZaxel();
  return gInstance;
}

void GraphicsZaxel::RegisterTypes() {
  // The engine must exist by now, as its instance is used without a check.
  CompControl& components = CoreEngine::Instance()->GetCompControl();
  // The creators are handed over by address, so they are static and outlive this call.
  static ComponentCreatorOf<Terrain> sTerrain;
  components.RegisterComp(Terrain::kCompID, &sTerrain);
  static ComponentCreatorOf<Light> sLight;
  static ComponentCreatorOf<ParticleSystem> sParticles;
  static ComponentCreatorOf<Model> sModel;
  static ComponentCreatorOf<Camera> sCamera;
  static ComponentCreatorOf<BasicGraphicInfo> sGraphicInfo;
  static ComponentCreatorOf<BoidRender> sBoids;
  static ComponentCreatorOf<WidgetComp> sWidgets;
  static ComponentCreatorOf<SkinModel> sSkinModel;
  static ComponentCreatorOf<PathController> sPathController;
  components.RegisterComp(Light::kCompID, &sLight);
  components.RegisterComp(ParticleSystem::kCompID, &sParticles);
  components.RegisterComp(Model::kCompID, &sModel);
  components.RegisterComp(Camera::kCompID, &sCamera);
  components.RegisterComp(BasicGraphicInfo::kCompID, &sGraphicInfo);
  components.RegisterComp(BoidRender::kCompID, &sBoids);
  components.RegisterComp(WidgetComp::kCompID, &sWidgets);
  components.RegisterComp(SkinModel::kCompID, &sSkinModel);
  components.RegisterComp(PathController::kCompID, &sPathController);
}

void GraphicsZaxel::Start() {
  mScene = new GraphicsScene();
  mGui = new GuiSystem();
  GraphicsSettings settings = ReadGraphicsSettings(kSettingsFile);
  // A bad resolution stops the start before any Direct3D object is made.
  if (std::string fault = CheckResolution(settings, kSettingsFile); !fault.empty()) {
    throw ZException(fault, kSource);
  }

  mScene->mDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!mScene->mDirect3D) throw ZException("Failed to Create Direct X", kSource);
  win32::HWND window = Platform::GetMainWindow();
  // The parameters are kept in the scene because a device reset needs them again and the screen
  // size is read from them.
  mScene->mPresentParameters = BuildPresentParameters(settings, window);
  // The multithreaded flag makes Direct3D guard device calls with a lock. If hardware vertex
  // processing is asked for and refused, the start fails; there is no second attempt in software.
  uint32_t behaviour = D3DCREATE_MULTITHREADED | (settings.HardwareVertexProcessing
                                                      ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                      : D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  HRESULT hr = mScene->mDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                               behaviour, &mScene->mPresentParameters, &mDevice);
  if (FAILED(hr)) throw ZException("Failed create Device", kSource);

  fps = settings.ShowFPS;
  simple = settings.Simple;
  hud = true;
  wire = vol = nor = skeleton = bound = loading = console = false;
  // With parts on from the start, the first frame draws its models through the render queue.
  shadow = water = objs = terra = parts = true;
  mDeviceLost = false;
  mScene->mConsoleOffset = GraphicsScene::kConsoleClosed;
  mGui->SetConsoleBackgroundName(settings.ConsoleBackground);

  // This must come before the methods compile, since it finds out whether pixel shader 2.0 is
  // there and they are told so first.
  CheckCapabilities();
  mPost = new PostProcessor();
  mRenderQueue = new RenderQueue(mMethods);
  mMethods.SetPixelShader2Support(mPixelShader2);
  mMethods.Compile(mDevice);
  mWater.Init(mDevice);
  mPost->Init(mDevice, GetScreenWidth(), GetScreenHeight());
  mScene->mTerrain = nullptr;
  // Needs the GUI and the render queue already made, because it hands the device to both.
  InitDeviceObjects();
  CreateVertexDeclarations();
}

void GraphicsZaxel::CheckCapabilities() {
  D3DCAPS9 caps{};
  mDevice->GetDeviceCaps(&caps);
  // Sampler states take a 32-bit integer, so the float is passed as its bit pattern rather than
  // converted.
  mDevice->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, FloatBits(kMipLodBias));
  // The version word holds the major number above the minor one, so plain comparison orders
  // versions: 1.1 ends in 0x0101 and 2.0 in 0x0200. Too old a vertex shader ends the start, while
  // a missing pixel shader 2.0 is just recorded.
  if (caps.VertexShaderVersion < D3DVS_VERSION(1, 1)) {
    throw ZException("Device Does not Support Vertex Shader 1.1", kSource);
  }
  mPixelShader2 = caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
}

void GraphicsZaxel::InitDeviceObjects() {
  mScene->SetDevice(mDevice);
  mEnvironment.Init(mDevice);
  mGui->Init(mDevice);
  mRenderQueue->Reset(mDevice);
  mLighting.Init();
  ParticleRenderer::CreateBuffer(mDevice);
}

void GraphicsZaxel::CreateVertexDeclarations() { MakeVertexDeclarations(mDevice, mDeclarations); }

// Takes the module down from its users to the device: the environment, GUI, post-processor and
// render queue go before the managers' leak checks, so that what they hold is not counted as
// leaked. The null checks let it run after a start that stopped halfway.
void GraphicsZaxel::ShutDown() {
  mEnvironment.Release();
  if (mGui) mGui->Release();
  delete mPost;
  mPost = nullptr;
  delete mGui;
  mGui = nullptr;
  delete mRenderQueue;
  mRenderQueue = nullptr;
  mMaterialManager.LeakCheck();
  mTextureManager.LeakCheck();
  mModelManager.LeakCheck();
  mSkeletonManager.LeakCheck();
  mAnimationManager.LeakCheck();
  mMethods.Release();
  FreeVertexDeclarations(mDeclarations);
  if (mSavedTarget) mSavedTarget->Release();
  mSavedTarget = nullptr;
  // The camera is only forgotten, not deleted; the module does not own it.
  mActiveCamera = nullptr;
  if (mDevice) mDevice->Release();
  mDevice = nullptr;
  // The Direct3D object made the device and is released after it. The scene holds its pointer and
  // so must still exist here.
  if (mScene && mScene->mDirect3D) mScene->mDirect3D->Release();
  if (mScene) mScene->mDirect3D = nullptr;
  ParticleRenderer::Release();
  delete mScene;
  mScene = nullptr;
}

// ---- device access ----

uint32_t GraphicsZaxel::GetScreenWidth() const {
  // Gives 0 before Start and after ShutDown, when there is no scene; callers that divide by the
  // size must allow for that.
  return mScene ? mScene->mPresentParameters.BackBufferWidth : 0;
}

uint32_t GraphicsZaxel::GetScreenHeight() const {
  return mScene ? mScene->mPresentParameters.BackBufferHeight : 0;
}

void GraphicsZaxel::SetVertexDeclaration(int index) {
  // An index out of range or an empty slot is ignored, and the declaration set before stays in
  // force.
  if (index < 0 || size_t(index) >= mDeclarations.size() || !mDeclarations[size_t(index)]) return;
  mDevice->SetVertexDeclaration(mDeclarations[size_t(index)]);
}

void GraphicsZaxel::SetRenderTarget(IDirect3DSurface9* surface) {
  if (mSavedTarget) mSavedTarget->Release();
  // GetRenderTarget adds a reference, which RestoreRenderTarget gives back. One target is
  // remembered, so calls do not nest: after two in a row, restoring returns to the surface of the
  // first call.
  mDevice->GetRenderTarget(0, &mSavedTarget);
  HRESULT hr = mDevice->SetRenderTarget(0, surface);
  if (FAILED(hr)) Assert("SUCCEEDED(hr)", "GraphicsZaxel", __LINE__, "Failed to Set Render Target Level");
}

void GraphicsZaxel::RestoreRenderTarget() {
  if (!mSavedTarget) return;
  mDevice->SetRenderTarget(0, mSavedTarget);
  mSavedTarget->Release();
  mSavedTarget = nullptr;
}

// ---- device loss ----

void GraphicsZaxel::OnLostDevice() {
  // Runs before Reset, which fails while default-pool resources are still held. What is freed here
  // must be made again in OnResetDevice.
  FreeVertexDeclarations(mDeclarations);
  mMethods.OnLostDevice();
  if (mGui) mGui->OnLostDevice();
}

void GraphicsZaxel::OnResetDevice() {
  CreateVertexDeclarations();
  mMethods.OnResetDevice();
  if (mGui) mGui->OnResetDevice();
}

void GraphicsZaxel::ResetDevice() {
  // Reset reads the stored parameters, which is how a changed Windowed value takes effect. An
  // invalid call means unsuitable parameters or resources not yet released.
  HRESULT hr = mDevice->Reset(&mScene->mPresentParameters);
  if (hr == D3DERR_INVALIDCALL) {
    Assert("hr != D3DERR_INVALIDCALL", "GraphicsZaxel", __LINE__, "Invalid Call to reset device");
  }
}

void GraphicsZaxel::ResetLostDevice() {
  HRESULT hr = mDevice->TestCooperativeLevel();
  // Any other answer means the device cannot be reset yet or needs no reset; the lost flag stays,
  // and Update asks again after its next wait.
  if (hr != D3DERR_DEVICENOTRESET) return;
  OnLostDevice();
  ResetDevice();
  OnResetDevice();
  mDeviceLost = false;
}

void GraphicsZaxel::ToggleFullscreen() {
  if (!mDevice) return;
  D3DPRESENT_PARAMETERS& parameters = mScene->mPresentParameters;
  parameters.Windowed = parameters.Windowed ? 0 : 1;
  // The order matters: release, reset, then rebuild, just as after a lost device.
  OnLostDevice();
  ResetDevice();
  OnResetDevice();
}

// ---- the scene's registries ----

void GraphicsZaxel::SetActiveCamera(Camera* camera) {
  // The old camera is unmarked before the new one is marked, so passing the same camera again
  // leaves it active. Null leaves no active camera.
  if (mActiveCamera) mActiveCamera->mActive = false;
  mActiveCamera = camera;
  if (mActiveCamera) mActiveCamera->mActive = true;
}

void GraphicsZaxel::SetTerrain(Terrain* terrain) {
  if (mScene) mScene->mTerrain = terrain;
}

Terrain* GraphicsZaxel::GetTerrain() const { return mScene ? mScene->mTerrain : nullptr; }

void GraphicsZaxel::AddGraphicInfo(BasicGraphicInfo* info) {
  // The list holds plain pointers and does not look for duplicates: an info added twice is updated
  // twice a frame, and one must be removed before it is destroyed.
  if (mScene) mScene->mGraphicInfos.push_back(info);
}

void GraphicsZaxel::RemoveGraphicInfo(BasicGraphicInfo* info) {
  if (mScene) RemoveElement(mScene->mGraphicInfos, info);
}

void GraphicsZaxel::AddPathController(PathController* controller) {
  if (mScene) mScene->mPathControllers.push_back(controller);
}

void GraphicsZaxel::RemovePathController(PathController* controller) {
  // Without a scene this does nothing, so a controller may still be removed after ShutDown.
  if (mScene) RemoveElement(mScene->mPathControllers, controller);
}
