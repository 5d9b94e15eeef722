// The text overlay drawn last in every frame: the console panel that slides
// down from the top, the frame statistics and the per-frame screen texts;
// and the loading screen, the same overlay with the panel all the way down.

#include "graphics/GraphicsOverlay.h"

#include <cmath>
#include <sstream>

#include "graphics/GraphicsScene.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "zaxel/CoreEngine.h"

using namespace d3dx9;

namespace {

constexpr float kPanelHeight = 240.0f;
constexpr float kSlideSpeed = 350.0f;  // pixels per second
constexpr int32_t kLinePitch = 12;
constexpr int32_t kConsoleX = 10;
constexpr int32_t kStatsX = 400;
constexpr int32_t kStatsPitch = 20;
constexpr int32_t kScreenTextX = 600;
constexpr float kInputBarHeight = 16.0f;
const Rect kInputBarTexels{25, 85, 30, 90};
constexpr int32_t kConsoleFont = 2;
constexpr int32_t kScreenTextFont = 0;
const Color kTextColor(1.0f, 1.0f, 1.0f, 1.0f);
constexpr D3DCOLOR kLoadingClear = 0xFFFFFFFFu;

template <class T>
std::string Text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

void SetIdentityViewAndProjection(IDirect3DDevice9* device) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_PROJECTION, &identity);
}

}  // namespace

// The part of the last frame a module's mean time took, in whole percent.
double PercentOfFrame(float seconds, float frameSeconds) {
  return std::floor(double(seconds) / double(frameSeconds) * 100.0);
}

// The panel opens and closes at 350 pixels per second and may pass its
// end position for one frame; while loading it stays down.
float SlideConsole(float offset, bool open, bool loading, float seconds) {
  if (open) {
    if (offset < kPanelHeight) return offset + seconds * kSlideSpeed;
    return loading ? offset : kPanelHeight;
  }
  if (offset > 0.0f) return offset - seconds * kSlideSpeed;
  return 0.0f;
}

void GraphicsZaxel::DrawOverlay() {
  if (!mDevice || !mGui) return;
  CoreEngine* core = CoreEngine::Instance();
  Console& text = GetConsole();
  float frameSeconds = core ? core->mFrameSeconds : 0.0f;
  SetIdentityViewAndProjection(mDevice);
  mDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  mDevice->SetRenderState(D3DRS_COLORVERTEX, 1);

  float& offset = mScene->mConsoleOffset;
  offset = SlideConsole(offset, console, loading, frameSeconds);
  int32_t top = int32_t(offset - kPanelHeight);
  mGui->SetTexture(mGui->GetConsoleBackground());
  mGui->DrawScreenQuad(0, int32_t(offset) - int32_t(GetScreenHeight()), kTextColor);

  // The ring from its start slot to its end slot, wrapping after the last.
  int32_t lines = 0;
  for (uint32_t slot = text.mStart, walked = 0; walked < Console::kLines; ++walked) {
    mGui->DrawTextAt(kConsoleFont, kConsoleX, top + kLinePitch * lines, kTextColor,
                     text.mLines[slot]);
    ++lines;
    if (slot == text.mEnd) break;
    slot = (slot + 1) % Console::kLines;
  }
  if (text.mInputActive) {
    mGui->SelectGuiTexture(GuiSystem::kControls);
    mGui->SetWidgetTransform(0, Pixel{true, 0.0f, offset},
                             Pixel{true, float(GetScreenWidth()), kInputBarHeight});
    mGui->DrawQuadRect(GuiSystem::kTopLeft, kInputBarTexels, kTextColor);
    mGui->DrawTextAt(kConsoleFont, kConsoleX, top + kLinePitch * lines, kTextColor,
                     text.mInputLine);
  }

  if (fps && core) {
    const std::string stats[] = {
        "Compositions: " + Text(core->mCogCount) + " " + "RunTime: " + Text(core->mElapsedMs) + " ",
        "RotationRate: " + Text(std::floor(core->mFPS)) + " ",
        "Graphics Time: " + Text(PercentOfFrame(core->mGraphicsSeconds, frameSeconds)) + "% ",
        "Physics Time: " + Text(PercentOfFrame(core->mPhysicsSeconds, frameSeconds)) + "% ",
        "AI Time: " + Text(PercentOfFrame(core->mAISeconds, frameSeconds)) + "% ",
        "Logic Time: " + Text(PercentOfFrame(core->mOtherSeconds, frameSeconds)) + "% ",
    };
    for (int32_t i = 0; i < int32_t(std::size(stats)); ++i) {
      mGui->DrawTextAt(kConsoleFont, kStatsX, kStatsPitch * i, kTextColor, stats[i]);
    }
  }

  const std::vector<std::string>& screenTexts = text.GetScreenTexts();
  for (size_t i = 0; i < screenTexts.size(); ++i) {
    mGui->DrawTextAt(kScreenTextFont, kScreenTextX, kLinePitch * int32_t(i), kTextColor,
                     screenTexts[i]);
  }
  text.ClearScreenTexts();
}

void GraphicsZaxel::ShowLoadingScreen() {
  if (!mDevice) return;
  loading = true;
  console = true;
  mScene->mConsoleOffset = float(GetScreenHeight());
  mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kLoadingClear, 1.0f, 0);
  mDevice->BeginScene();
  DrawOverlay();
  mDevice->EndScene();
  mDevice->Present(nullptr, nullptr, nullptr, nullptr);
  if (mGui) mGui->Update();
}

void GraphicsZaxel::HideLoadingScreen() {
  loading = false;
  console = false;
  CoreEngine* core = CoreEngine::Instance();
  if (!core) return;
  Timer& timer = core->GetCoreTimer();
  timer.Update();
  GetConsole().AddLine("Loading Time: " + Text(float(timer.GetDelta())) + " secs");
}
