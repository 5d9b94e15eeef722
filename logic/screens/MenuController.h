#pragma once
// The menu controller: the cog that owns the game's screens (the menus,
// the options and credits, the prompt, the tool-tip window, the tutorial,
// the music player, the game set-up and the HUD). It shows one current
// screen at a time, chosen by name, answers what the screens' widgets, the
// keys and the console send on "Menu" and "Console", and offers the
// operations through which the other controllers put values on the
// screens. It keeps no game state of its own.
//
// It also keeps a short log of the operations the other controllers call
// on it, one line each ("SetConfigText 0 LevelTwo"), which their tests
// read; a prompt also goes to the console as "Prompt: " and its message.

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Widget.h"
#include "graphics/WidgetComp.h"
#include "logic/screens/ToolTips.h"
#include "zaxel/Cog.h"
#include "zaxel/Color.h"
#include "zaxel/ZaxelMath.h"

// A place in the HUD minimap: u from its left edge, v from its top, each 0
// to 1 inside it.
struct MinimapPoint {
  float u = 0.0f;
  float v = 0.0f;
};

class Credits;
class GameSetupWindow;
class HudWindow;
class InGameMenu;
class MainMenu;
class MusicPlayer;
class Options;
class PromptWindow;
class ToolWin;
class Tutorial;
class Window;

class MenuController : public CogOf<MenuController, PlainCog> {
 public:
  // The window list's indices ("SetActive"), in load and drawing order.
  enum WindowIndex : int32_t {
    kMusicPlayer = 0,
    kMainMenu,
    kInGameMenu,
    kHud,
    kGameSetup,
    kToolWin,
    kTutorial,
    kOptions,
    kCredits,
    kMainPrompt,
    kWindowCount
  };

  MenuController() = default;
  // Leaves "Menu" and "Console" and the logic module's slot (when it holds
  // this cog); the widget component deletes the windows.
  ~MenuController() override;
  MenuController(const MenuController&) = delete;
  MenuController& operator=(const MenuController&) = delete;

  static void Register(CogClass& type);
  // Its streams hold the type name only (the plain cog's forms).
  std::string GetName() const override { return "MenuController"; }
  // Loads every screen (all files must exist), the tool tips, lays the
  // screens out, enters the logic module and hides everything but the
  // music player.
  void Init(uint32_t value) override;
  // The search prompt's bar and the music player's snap.
  void Update() override;

  // ---- screens ----
  void ChangeWindow(const std::string& name);
  void HideWindow(const std::string& name);
  void ShowGameScreen();
  void ShowConfigScreen();
  void ShowPrompt(const std::string& message, const std::string& yesText, const std::string& noText,
                  int32_t promptNumber);
  void HidePrompt();
  void HideToolWin();
  void HideHud();
  void showgmenu();
  void mainmenu();
  const std::string& GetCurrentWindow() const { return mCurrentWindow; }
  const std::string& GetReturnWindow() const { return mReturnWindow; }

  // ---- the game set-up ----
  void SetPlayerSlot(int32_t slot, const std::string& name, int32_t queenIcon, const Color& colour);
  void SetConfigText(int32_t option, const std::string& text);
  void SetMinimapImage(const std::string& file);
  void SetChatInput(const std::string& text);
  void ClearChatInput();
  // A chat line ("NetText"): shown only on the set-up of a network game;
  // the server passes it on to the other peers.
  void NetText(std::string text);

  // ---- the HUD ----
  void SetQueenSlot(int32_t slot, int32_t queenKind, int32_t unused, float fill);
  void HideLastQueenSlot();
  void SetUnitHealth(float value, float maximum);
  void SetUnitNanites(float value, float maximum);
  void SetPowerBars(float a, float b, float c);
  void ShowInfoPanels(bool powers, bool construction);
  void SetUnitInfo(const std::string& unitName, const std::string& playerName);
  void SetConstruction(const std::string& text, float progress);
  void SetResourceIcons(int32_t count0, int32_t count1, int32_t count2);
  void SetCommandButton(int32_t cell, int32_t icon, const std::string& command, int32_t number);
  // The cursor in 0..1 units of the HUD minimap's rectangle (outside it,
  // beyond that range).
  MinimapPoint GetMinimapPoint();

  // ---- tool tips, tutorial, music ----
  void ShowToolTip(const ToolTipInfo& info);
  void ResetTutorial();
  void UpdateSong();
  void UpdateSongTime();
  const ToolTipTable& GetToolTips() const { return mToolTips; }
  const std::string& GetHovered() const { return mHovered; }

  // ---- named functions ----
  void ResumeGame();
  void optionsscreen();
  void backOption();
  void ShowCredits();
  void Apply();
  void MoveMusicPlayer();
  void SetActive(int32_t index, bool show);
  void PromptYes();
  void PromptNo();
  void Enter(bool entered, std::string name);
  void guiedit() { mWidgets.SetEditMode(kEditOff); }
  void move() { mWidgets.SetEditMode(kEditMove); }
  void scale() { mWidgets.SetEditMode(kEditResize); }
  void align() { mWidgets.SetEditMode(kEditAnchor); }
  void NudgeLeft() { mWidgets.ApplyEdit(-1, 0); }
  void NudgeRight() { mWidgets.ApplyEdit(1, 0); }
  void NudgeUp() { mWidgets.ApplyEdit(0, -1); }
  void NudgeDown() { mWidgets.ApplyEdit(0, 1); }
  void guisave();
  // The game controller ends the program.
  void Exit() {}

  // The operations called so far (the last few thousand).
  const std::vector<std::string>& GetRecordedCalls() const { return mRecorded; }
  void ClearRecordedCalls() { mRecorded.clear(); }

  // The screens; null before Init. The widget component owns them.
  HudWindow* mHudWindow = nullptr;
  GameSetupWindow* mGameSetupWindow = nullptr;
  PromptWindow* mMainPrompt = nullptr;
  MainMenu* mMainMenu = nullptr;
  InGameMenu* mInGameMenu = nullptr;
  Options* mOptions = nullptr;
  ToolWin* mToolWin = nullptr;
  Tutorial* mTutorial = nullptr;
  Credits* mCredits = nullptr;
  MusicPlayer* mMusicPlayer = nullptr;
  WidgetComp mWidgets;

 private:
  // The first window of the search order with that name, or null.
  Window* FindWindow(const std::string& name) const;
  void ReportUnknownWindow(const std::string& name);
  void SetMenuLayout();
  void RelayChat(const std::string& line);
  void Record(std::string line);

  std::string mCurrentWindow;
  std::string mHovered;
  ToolTipTable mToolTips;
  std::string mReturnWindow;
  std::vector<std::string> mRecorded;
};
