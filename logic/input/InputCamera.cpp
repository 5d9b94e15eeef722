// The game camera: scrolling over the level with keys and at the window's
// border, zooming, jumps to a point, free look, and the one step that keeps
// the wanted eye (the cog's position) inside the level and above the ground.
//
// Scrolling and zooming move by the core's measured frame time, not the game
// clock: they go on while the game is paused and keep their pace at any game
// speed.

#include <algorithm>
#include <cmath>

#include "graphics/GraphicsZaxel.h"
#include "io/IOZaxel.h"
#include "logic/Ground.h"
#include "logic/LevelData.h"
#include "logic/LogicZaxel.h"
#include "logic/input/InputController.h"
#include "logic/screens/MenuController.h"
#include "zaxel/CoreEngine.h"

namespace {

constexpr float kWorldUnitsPerCell = 2.5f;
constexpr float kMinHeightAboveGround = 25.0f;
constexpr float kZoomOutLimit = 2000.0f;
constexpr float kZoomInLimit = 50.0f;
constexpr float kViewHeight = 250.0f;
constexpr float kViewBack = 25.0f;
constexpr float kDegreesPerCount = 1.0f / 3.0f;
constexpr int32_t kPitchClamp = 25;
constexpr float kPitchLimit = 0.995f;

const Vector3 kResetEye(0.0f, 0.0f, -500.0f);
const Vector3 kResetLookAt(0.0f, -1.001f, 0.0f);
const Vector3 kUp(0.0f, 1.0f, 0.0f);

d3dx9::D3DXMATRIX Rotation(const Vector3& axis, float degrees) {
  const Matrix rotation = MatrixFromAxisAngle(axis, degrees * kPi / 180.0f);
  d3dx9::D3DXMATRIX out;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) out.m[row][col] = rotation(row, col);
  }
  return out;
}

}  // namespace

bool InputController::OwnsActiveCamera() const {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  return graphics && graphics->GetActiveCamera() == &mCamera;
}

bool InputController::CanSteerCamera() const {
  LogicZaxel* logic = LogicZaxel::Instance();
  return OwnsActiveCamera() && logic && !logic->mInMenu;
}

float InputController::SteerStep() const {
  CoreEngine* core = CoreEngine::Instance();
  return (core ? core->mFrameSeconds : 0.0f) * ScrollSpeed;
}

// The eye is raised above the ground + 25 wherever it is below, also at a
// negative height: a value below ground would show the terrain from beneath.
void InputController::ApplyCameraPosition() {
  if (!OwnsActiveCamera()) return;
  if (LevelData* level = GetLevel()) {
    const float lowest = GetGroundHeight(Position.x, Position.z) + kMinHeightAboveGround;
    if (Position.y < lowest) Position.y = lowest;
    const float width = static_cast<float>(level->mTerrain.MapXSize) * kWorldUnitsPerCell;
    const float depth = static_cast<float>(level->mTerrain.MapYSize) * kWorldUnitsPerCell;
    const Vector3& direction = mCamera.mDirection;
    if (Position.x < 0.0f) Position.x = 0.0f;
    if (Position.x > width) Position.x = width - direction.x;
    if (Position.z < 0.0f) Position.z = 0.0f;
    if (Position.z > depth) Position.z = depth - direction.z;
  }
  mCamera.SetPosition(Position.x, Position.y, Position.z);
}

void InputController::ResetCamera() {
  mCamera.LookAt(kResetEye, kResetLookAt, kUp);
  Position = kResetEye;
  ApplyCameraPosition();
}

void InputController::SetView(Vector3 target) {
  Vector3 eye(target.x, target.y + kViewHeight, target.z - kViewBack);
  if (mCamera.EyePoint.y > eye.y) eye.y = mCamera.EyePoint.y;
  mCamera.LookAt(eye, target, kUp);
  Position = eye;
  ApplyCameraPosition();
}

void InputController::ZoomOut() {
  if (!CanSteerCamera()) return;
  if (mCamera.EyePoint.y < kZoomOutLimit) Position.y += SteerStep();
  ApplyCameraPosition();
}

void InputController::ZoomIn() {
  if (!CanSteerCamera()) return;
  if (mCamera.EyePoint.y > kZoomInLimit) Position.y -= SteerStep();
  ApplyCameraPosition();
}

void InputController::Scroll(const Vector3& direction, float sign) {
  if (!CanSteerCamera()) return;
  Position += direction.GetNormalized() * (sign * SteerStep());
  ApplyCameraPosition();
}

void InputController::Left() {
  const Vector3& d = mCamera.mDirection;
  Scroll(Vector3(-d.z, 0.0f, d.x), 1.0f);
}

void InputController::Right() {
  const Vector3& d = mCamera.mDirection;
  Scroll(Vector3(-d.z, 0.0f, d.x), -1.0f);
}

void InputController::Up() {
  const Vector3& d = mCamera.mDirection;
  Scroll(Vector3(d.x, 0.0f, d.z), 1.0f);
}

void InputController::Down() {
  const Vector3& d = mCamera.mDirection;
  Scroll(Vector3(d.x, 0.0f, d.z), -1.0f);
}

void InputController::Update() {
  if (!mControlsEnabled || !ScreenScroll || mFreeLook) return;
  IOZaxel* io = IOZaxel::Instance();
  if (!io) return;
  const win32::POINT* cursor = io->GetCursor();
  ScrollAtCursor(cursor->x, cursor->y, io->GetClientWidth(), io->GetClientHeight());
}

// A cursor outside the window counts as touching that border.
void InputController::ScrollAtCursor(int32_t x, int32_t y, int32_t width, int32_t height) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (fx <= ScrollWidth) Left();
  if (fx >= static_cast<float>(width) - ScrollWidth) Right();
  if (fy <= ScrollWidth) Up();
  if (fy >= static_cast<float>(height) - ScrollWidth) Down();
}

void InputController::MiniMapClick() {
  if (!GetLevel()) return;
  LogicZaxel* logic = LogicZaxel::Instance();
  MenuController* menu = logic ? logic->mMenu : nullptr;
  if (!menu) return;
  const MinimapPoint point = menu->GetMinimapPoint();
  LookAtMinimapPoint(point.u, point.v);
}

// The minimap's v runs down the picture, z up the level.
void InputController::LookAtMinimapPoint(float u, float v) {
  LevelData* level = GetLevel();
  if (!level) return;
  if (!std::isfinite(u) || !std::isfinite(v)) return;
  u = std::clamp(u, 0.0f, 1.0f);
  v = std::clamp(v, 0.0f, 1.0f);
  Vector3 target(static_cast<float>(level->mTerrain.MapXSize) * kWorldUnitsPerCell * u, 0.0f,
                 static_cast<float>(level->mTerrain.MapYSize) * kWorldUnitsPerCell * (1.0f - v));
  SnapToGround(target);
  SetView(target);
}

// The pitch stops short of straight up and straight down; the turn about
// the world's up axis is not limited. The eye stays where it is.
void InputController::TurnView(int32_t dx, int32_t dy) {
  if (dy != 0) {
    const float counts = static_cast<float>(std::clamp(dy, -kPitchClamp, kPitchClamp));
    const Vector3 axis = mCamera.mRight;
    mCamera.MouseLook(Rotation(axis, -counts * kDegreesPerCount));
    if (std::fabs(mCamera.mDirection.y) > kPitchLimit) {
      mCamera.MouseLook(Rotation(axis, counts * kDegreesPerCount));
    }
  }
  if (dx != 0) mCamera.MouseLook(Rotation(kUp, -static_cast<float>(dx) * kDegreesPerCount));
}
