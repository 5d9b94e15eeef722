// The menu controller's operations on the HUD, the tool tips, the tutorial
// and the music player.

#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "io/IOZaxel.h"
#include "logic/LogicZaxel.h"
#include "logic/controllers/AudioController.h"
#include "logic/screens/BarFraction.h"
#include "logic/screens/HudScreens.h"
#include "logic/screens/MenuController.h"
#include "logic/screens/MenuScreens.h"
#include "logic/screens/MusicPlayer.h"
#include "logic/screens/Tutorial.h"
#include "zaxel/Assert.h"
#include "zaxel/Console.h"
#include "zaxel/XMLLoader.h"

namespace {

// Carries values from other controllers to the HUD, the tool-tip window, the tutorial and the
// music player. Each HUD operation logs its raw arguments through Record first and changes no
// widget when there is no HUD, so a call before Init still leaves its line. Bar values pass
// through BarFraction on the way. Tool tips start in Enter, which keeps the hovered name in
// mHovered, looks it up in mToolTips and calls ShowToolTip or HideToolWin.
constexpr int32_t kHeldMarkerBase = 40;
constexpr int32_t kEmptyMarkerBase = 44;
// Serves as both row and column count, so its square must equal ResInfo::kCells: 3 times 3 is 9.
constexpr int32_t kMarkerRows = 3;
const char kDefaultName[] = "Default";

LogicZaxel& Logic() { return *LogicZaxel::Instance(); }

std::string Number(float value) { return FormatReal(value); }

std::string OutOf(float value, float maximum) { return Number(value) + " / " + Number(maximum); }

// A plain cast would turn -1 into 4294967295 milliseconds; negative times become 0.
uint32_t Millis(int value) { return value > 0 ? static_cast<uint32_t>(value) : 0u; }

}  // namespace

// ---- the HUD ----

void MenuController::SetQueenSlot(int32_t slot, int32_t queenKind, int32_t, float fill) {
  Record("SetQueenSlot " + std::to_string(slot) + " " + std::to_string(queenKind) + " " + Number(fill));
  // Negative slots must stop here: cast to size_t, -1 would be a huge number, and SetSlot adds
  // slots up to the one it is given.
  if (!mHudWindow || slot < 0) return;
  mHudWindow->mQueens.SetSlot(static_cast<size_t>(slot), queenKind, BarFraction(fill, 1.0f));
}

void MenuController::HideLastQueenSlot() {
  Record("HideLastQueenSlot");
  if (mHudWindow) mHudWindow->mQueens.HideLast();
}

void MenuController::SetUnitHealth(float value, float maximum) {
  Record("SetUnitHealth " + Number(value) + " " + Number(maximum));
  if (!mHudWindow) return;
  // The label prints both numbers as given; only the bar uses the fraction.
  mHudWindow->mUnit.Health.Text = OutOf(value, maximum);
  mHudWindow->mUnit.HealthBar.SetValue(BarFraction(value, maximum));
}

void MenuController::SetUnitNanites(float value, float maximum) {
  Record("SetUnitNanites " + Number(value) + " " + Number(maximum));
  if (!mHudWindow) return;
  mHudWindow->mUnit.Nanites.Text = OutOf(value, maximum);
  mHudWindow->mUnit.NanitesBar.SetValue(BarFraction(value, maximum));
}

// The first rating fills the first bar, whose label names it.
void MenuController::SetPowerBars(float a, float b, float c) {
  Record("SetPowerBars " + Number(a) + " " + Number(b) + " " + Number(c));
  if (!mHudWindow) return;
  InfoDisplay& info = mHudWindow->mInfo;
  // The maximum is 1, so callers give ratings as shares of one, not as points.
  info.Power1.SetValue(BarFraction(a, 1.0f));
  info.Power2.SetValue(BarFraction(b, 1.0f));
  info.Power3.SetValue(BarFraction(c, 1.0f));
}

void MenuController::ShowInfoPanels(bool powers, bool construction) {
  Record(std::string("ShowInfoPanels ") + (powers ? "1" : "0") + " " + (construction ? "1" : "0"));
  if (!mHudWindow) return;
  mHudWindow->mInfo.ShowPowers(powers);
  mHudWindow->mInfo.ShowConstruction(construction);
}

void MenuController::SetUnitInfo(const std::string& unitName, const std::string& playerName) {
  Record("SetUnitInfo " + unitName + "|" + playerName);
  if (!mHudWindow) return;
  mHudWindow->mInfo.UnitName.Text = unitName;
  mHudWindow->mInfo.PlayerName.Text = playerName;
}

void MenuController::SetConstruction(const std::string& text, float progress) {
  Record("SetConstruction " + text + " " + Number(progress));
  if (!mHudWindow) return;
  mHudWindow->mInfo.Constructing.Text = text;
  mHudWindow->mInfo.ConstructProgress.SetValue(BarFraction(progress, 1.0f));
}

void MenuController::SetResourceIcons(int32_t count0, int32_t count1, int32_t count2) {
  Record("SetResourceIcons " + std::to_string(count0) + " " + std::to_string(count1) + " " +
         std::to_string(count2));
  if (!mHudWindow) return;
  const int32_t counts[] = {count0, count1, count2};
  for (int32_t row = 0; row < kMarkerRows; ++row) {
    for (int32_t column = 0; column < kMarkerRows; ++column) {
      IconCell& cell = mHudWindow->mResources.ResIcons[static_cast<size_t>(kMarkerRows * row + column)];
      // Each column fills from row 0 down. A count of 2 in column 1 gives cells 1 and 4 icon 41
      // and cell 7 icon 45. Zero or less leaves the column empty, and counts above 3 look like 3.
      cell.Icon = (counts[column] > row ? kHeldMarkerBase : kEmptyMarkerBase) + column;
    }
  }
}

void MenuController::SetCommandButton(int32_t cell, int32_t icon, const std::string& command,
                                      int32_t number) {
  Record("SetCommandButton " + std::to_string(cell) + " " + std::to_string(icon) + " " + command + " " +
         std::to_string(number));
  // Stands before the HUD test, so the range 0 to 8 is checked even when there is no HUD.
  ZAXEL_ASSERT(cell >= 0 && cell < static_cast<int32_t>(CommandGrid::kCells), "bad index");
  if (!mHudWindow) return;
  IconCell& button = mHudWindow->mCommands.Icons[static_cast<size_t>(cell)];
  button.Icon = icon;
  button.SetCommand(command);
  // A negative number keeps the button's previous CommandNumber, while its icon and command are
  // still replaced.
  if (number >= 0) button.CommandNumber = number;
}

// The cursor as the IO module last read it; without one, as the GUI last
// drew it.
MinimapPoint MenuController::GetMinimapPoint() {
  Record("GetMinimapPoint");
  // The result is (0, 0), which a caller cannot tell from the minimap's top left corner.
  if (!mHudWindow) return {};
  // Without an IO module or a GUI system the position stays (0, 0) and is still converted below.
  int32_t x = 0, y = 0;
  if (IOZaxel* io = IOZaxel::Instance()) {
    x = io->GetCursor()->x;
    y = io->GetCursor()->y;
  } else if (GraphicsZaxel* graphics = GraphicsZaxel::Instance(); graphics && graphics->GetGuiSystem()) {
    x = static_cast<int32_t>(graphics->GetGuiSystem()->GetMousePosition().X);
    y = static_cast<int32_t>(graphics->GetGuiSystem()->GetMousePosition().Y);
  }
  const Vector3 point = mHudWindow->mMinimap.ToRelative(x, y);
  return {point.x, point.y};
}

// ---- tool tips ----

void MenuController::Enter(bool entered, std::string name) {
  // Skipped for entering and leaving alike, so widgets with this name never disturb mHovered.
  if (name == kDefaultName) return;
  if (entered) {
    mHovered = name;
    if (name.empty()) return;
    auto found = mToolTips.find(name);
    // A name without an entry shows nothing new but is still remembered as hovered.
    if (found != mToolTips.end()) ShowToolTip(found->second);
  } else if (name == mHovered) {
    // A leave counts only for the hovered widget. If B is entered before A's leave arrives,
    // mHovered is already B and its tip stays.
    mHovered.clear();
    HideToolWin();
  }
}

void MenuController::ShowToolTip(const ToolTipInfo& info) {
  Record("ShowToolTip " + info.CommandName);
  if (!mToolWin) return;
  mToolWin->CommandName.Text = info.CommandName;
  mToolWin->Key.Text = info.Short;
  mToolWin->Req.Text = info.Reqs;
  mToolWin->Des.Text = info.Des;
  // The texts are filled in either way. With the setting off the window is not shown, but one
  // already on view is not hidden here.
  if (Logic().mConfig.ShowToolTips) mToolWin->Show();
}

// ---- tutorial and music ----

void MenuController::ResetTutorial() {
  Record("ResetTutorial");
  if (mTutorial) mTutorial->Reset();
}

void MenuController::UpdateSong() {
  Record("UpdateSong");
  AudioController* audio = Logic().mAudio;
  if (!mMusicPlayer || !audio) return;
  // Name, time and length go together when the song changes; UpdateSongTime passes only the time,
  // so a new song needs this call.
  mMusicPlayer->SetSong(audio->GetSongName(), Millis(audio->GetSongTime()), Millis(audio->GetSongLength()));
}

void MenuController::UpdateSongTime() {
  Record("UpdateSongTime");
  AudioController* audio = Logic().mAudio;
  if (!mMusicPlayer || !audio) return;
  mMusicPlayer->UpdateText(Millis(audio->GetSongTime()));
}
