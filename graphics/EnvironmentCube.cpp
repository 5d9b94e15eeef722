/*
 * Manages the sky's cube texture and draws the sky on a ball model. Load and Init may come in
 * either order: Load remembers the file name even when there is no device yet, and Init tries that
 * name again. Both go through ReplaceFromFile, which gives up the current cube only once a new one
 * is loaded. Render draws nothing until Load has been called and Init has obtained the ball.
 */
#include "graphics/EnvironmentCube.h"

#include "graphics/Camera.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/RenderMethod.h"
#include "graphics/ZMLoader.h"
#include "graphics/ZMModel.h"
#include "platform/d3dx9/D3DX9.h"
#include "zaxel/Cog.h"
#include "zaxel/Console.h"
#include "zaxel/Text.h"

using namespace d3dx9;

namespace {

const char kBallFile[] = "Models/Ball.ZMF";
const char kCubeMethod[] = "Cube";

}  // namespace

bool EnvironmentCube::ReplaceFromFile(IDirect3DDevice9* device, const std::string& fileName) {
  if (!device || fileName.empty()) return false;
  // The sky keeps the cube it has; the console says why.
  const char kKept[] = "; the sky keeps its cube";
  if (!FileExists(fileName.c_str())) {
    GetConsole().AddLine(fileName + ": cannot be opened" + kKept);
    return false;
  }
  IDirect3DCubeTexture9* cube = nullptr;
  if (FAILED(D3DXCreateCubeTextureFromFileA(device, fileName.c_str(), &cube)) || !cube) {
    const std::string& reason = D3DXGetLastLoadError();
    GetConsole().AddLine((reason.empty() ? fileName + ": cannot be loaded" : reason) + kKept);
    return false;
  }
  // The old cube is released only here, after every failure has returned, so a bad file leaves the
  // current one in place.
  if (mCubeTexture) mCubeTexture->Release();
  mCubeTexture = cube;
  return true;
}

void EnvironmentCube::Init(IDirect3DDevice9* device) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  // An empty cube is created first, so there is something to fall back on if the file is missing.
  // The checks on the cube and the ball keep a repeated Init from acquiring them twice.
  if (!mCubeTexture) {
    D3DXCreateCubeTexture(device, kEmptyCubeSize, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                          &mCubeTexture);
  }
  ReplaceFromFile(device, mFileName);
  if (graphics && !mBall) {
    ZMLoader loader;
    mBall = graphics->mModelManager.Acquire(kBallFile, loader);
  }
}

void EnvironmentCube::Load(const std::string& fileName) {
  // Set even if the file then fails to load, so Render still draws with the cube that was kept.
  mLoaded = true;
  mFileName = fileName;
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  ReplaceFromFile(graphics ? graphics->GetDevice() : nullptr, fileName);
}

void EnvironmentCube::Render(IDirect3DDevice9* device) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (!mLoaded || !graphics || !mBall) return;
  D3DXMATRIX view, projection;
  // View and projection are read back from the device, so they have to be set there before this
  // call.
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMATRIX viewProjection;
  D3DXMatrixMultiply(&viewProjection, &view, &projection);
  D3DXMATRIX identity;
  device->SetTransform(D3DTS_WORLD, &identity);
  RenderMethod* method = graphics->GetMethodLibrary().GetMethod(kCubeMethod);
  if (!method) return;
  method->SetTechnique(0);
  ID3DXEffect* effect = method->GetEffect();
  effect->SetMatrix("ViewProjection", &viewProjection);
  method->SetEnvironment();
  if (Camera* camera = graphics->GetActiveCamera()) {
    // The eye is the position of the camera's cog, not the camera's EyePoint. Without such an
    // owner, EyePosition is not set in this call.
    if (PositionalCog* owner = camera->GetOwner() ? camera->GetOwner()->GetPositional() : nullptr) {
      D3DXVECTOR4 eye(owner->Position.x, owner->Position.y, owner->Position.z, 1.0f);
      effect->SetVector("EyePosition", &eye);
    }
  }
  uint32_t passes = method->Begin();
  for (uint32_t pass = 0; pass < passes; ++pass) {
    method->BeginPass(pass);
    mBall->Draw();
    method->EndPass();
  }
  method->End();
}

// The pointers are cleared so that Init can fill them again; the file name and the loaded flag
// survive, and the next Init reloads the same sky.
void EnvironmentCube::Release() {
  if (mBall) mBall->Release();
  mBall = nullptr;
  if (mCubeTexture) mCubeTexture->Release();
  mCubeTexture = nullptr;
}
