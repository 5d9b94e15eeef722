#pragma once
// The menu controller: the cog that owns the game's screens (menus, set-up,
// prompt, HUD) and through which the other controllers put values on them.
// It keeps a list of the calls made on it, one line each ("SetConfigText 0
// LevelTwo"), which the tests read: the operations feed it whatever else
// they do. A prompt also goes to the console as "Prompt: " and its message.

#include <cstdint>
#include <string>
#include <vector>

#include "logic/screens/ToolTips.h"
#include "zaxel/Cog.h"
#include "zaxel/Color.h"

// A place in the HUD minimap: u from its left edge, v from its top, each 0
// to 1 inside it.
struct MinimapPoint {
  float u = 0.0f;
  float v = 0.0f;
};

class MenuController : public CogOf<MenuController, PlainCog> {
 public:
  MenuController() = default;
  ~MenuController() override;
  MenuController(const MenuController&) = delete;
  MenuController& operator=(const MenuController&) = delete;

  static void Register(CogClass& type);
  std::string GetName() const override { return "MenuController"; }
  // Joins "Menu" and "Console" and registers with the logic module.
  void Init(uint32_t value) override;
  void Update() override {}

  // ---- screens ----
  void ChangeWindow(const std::string& name);
  void HideWindow(const std::string& name);
  void ShowGameScreen();
  void ShowConfigScreen();
  void ShowPrompt(const std::string& message, const std::string& yesText, const std::string& noText,
                  int32_t promptNumber);
  void HidePrompt();
  void HideToolWin();
  // Fills the tool-tip window and shows it when tool tips are on.
  void ShowToolTip(const ToolTipInfo& info);
  void HideHud();
  void showgmenu();
  void mainmenu();

  // ---- the game set-up ----
  void SetPlayerSlot(int32_t slot, const std::string& name, int32_t queenIcon, const Color& colour);
  void SetConfigText(int32_t option, const std::string& text);
  void SetMinimapImage(const std::string& file);
  void SetChatInput(const std::string& text);
  void ClearChatInput();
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
  // The cursor's place in the minimap.
  MinimapPoint GetMinimapPoint();
  void ResetTutorial();
  void UpdateSong();
  void UpdateSongTime();

  const std::vector<std::string>& GetRecordedCalls() const { return mRecorded; }
  void ClearRecordedCalls() { mRecorded.clear(); }

 private:
  void Record(std::string line);

  std::vector<std::string> mRecorded;
};
