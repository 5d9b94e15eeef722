#include "logic/screens/MenuController.h"

#include "logic/LogicZaxel.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/XMLLoader.h"

static CogTypeRegistrar<MenuController> sRegistrar("MenuController");

namespace {

std::string Number(float value) { return FormatReal(value); }

}  // namespace

void MenuController::Register(CogClass& type) {
  type.AddFunction("showgmenu", &MenuController::showgmenu);
  type.AddFunction("mainmenu", &MenuController::mainmenu);
  type.AddFunction("NetText", &MenuController::NetText);
  type.AddFunction("configscreen", &MenuController::ShowConfigScreen);
}

MenuController::~MenuController() {
  if (CoreEngine* core = CoreEngine::Instance()) core->UnsubscribeAll(this);
  if (LogicZaxel* logic = LogicZaxel::Instance(); logic && logic->mMenu == this) logic->mMenu = nullptr;
}

void MenuController::Init(uint32_t) {
  CoreEngine* core = CoreEngine::Instance();
  core->Subscribe("Menu", this);
  core->Subscribe("Console", this);
  if (LogicZaxel* logic = LogicZaxel::Instance()) logic->mMenu = this;
}

void MenuController::Record(std::string line) {
  // A long run would otherwise grow the list without end.
  constexpr size_t kKept = 4096;
  if (mRecorded.size() >= kKept) mRecorded.erase(mRecorded.begin(), mRecorded.begin() + kKept / 2);
  mRecorded.push_back(std::move(line));
}

void MenuController::ChangeWindow(const std::string& name) { Record("ChangeWindow " + name); }
void MenuController::HideWindow(const std::string& name) { Record("HideWindow " + name); }
void MenuController::ShowGameScreen() { Record("ShowGameScreen"); }
void MenuController::ShowConfigScreen() { Record("ShowConfigScreen"); }

void MenuController::ShowPrompt(const std::string& message, const std::string& yesText,
                                const std::string& noText, int32_t promptNumber) {
  GetConsole().AddLine("Prompt: " + message);
  Record("ShowPrompt " + message + "|" + yesText + "|" + noText + "|" + std::to_string(promptNumber));
}

void MenuController::HidePrompt() { Record("HidePrompt"); }
void MenuController::HideToolWin() { Record("HideToolWin"); }
void MenuController::ShowToolTip(const ToolTipInfo& info) {
  Record("ShowToolTip " + info.CommandName + "|" + info.Des);
}
void MenuController::HideHud() { Record("HideHud"); }
void MenuController::showgmenu() { Record("showgmenu"); }
void MenuController::mainmenu() { Record("mainmenu"); }

void MenuController::SetPlayerSlot(int32_t slot, const std::string& name, int32_t queenIcon,
                                   const Color& colour) {
  Record("SetPlayerSlot " + std::to_string(slot) + " " + name + "|" + std::to_string(queenIcon) + " " +
         Number(colour.r) + " " + Number(colour.g) + " " + Number(colour.b) + " " + Number(colour.a));
}

void MenuController::SetConfigText(int32_t option, const std::string& text) {
  Record("SetConfigText " + std::to_string(option) + " " + text);
}

void MenuController::SetMinimapImage(const std::string& file) { Record("SetMinimapImage " + file); }
void MenuController::SetChatInput(const std::string& text) { Record("SetChatInput " + text); }
void MenuController::ClearChatInput() { Record("ClearChatInput"); }
void MenuController::NetText(std::string text) { Record("NetText " + text); }

void MenuController::SetQueenSlot(int32_t slot, int32_t queenKind, int32_t, float fill) {
  Record("SetQueenSlot " + std::to_string(slot) + " " + std::to_string(queenKind) + " " + Number(fill));
}

void MenuController::HideLastQueenSlot() { Record("HideLastQueenSlot"); }

void MenuController::SetUnitHealth(float value, float maximum) {
  Record("SetUnitHealth " + Number(value) + " " + Number(maximum));
}

void MenuController::SetUnitNanites(float value, float maximum) {
  Record("SetUnitNanites " + Number(value) + " " + Number(maximum));
}

void MenuController::SetPowerBars(float a, float b, float c) {
  Record("SetPowerBars " + Number(a) + " " + Number(b) + " " + Number(c));
}

void MenuController::ShowInfoPanels(bool powers, bool construction) {
  Record(std::string("ShowInfoPanels ") + (powers ? "1" : "0") + " " + (construction ? "1" : "0"));
}

void MenuController::SetUnitInfo(const std::string& unitName, const std::string& playerName) {
  Record("SetUnitInfo " + unitName + "|" + playerName);
}

void MenuController::SetConstruction(const std::string& text, float progress) {
  Record("SetConstruction " + text + " " + Number(progress));
}

void MenuController::SetResourceIcons(int32_t count0, int32_t count1, int32_t count2) {
  Record("SetResourceIcons " + std::to_string(count0) + " " + std::to_string(count1) + " " +
         std::to_string(count2));
}

void MenuController::SetCommandButton(int32_t cell, int32_t icon, const std::string& command,
                                      int32_t number) {
  Record("SetCommandButton " + std::to_string(cell) + " " + std::to_string(icon) + " " + command + " " +
         std::to_string(number));
}

MinimapPoint MenuController::GetMinimapPoint() {
  Record("GetMinimapPoint");
  return {};
}

void MenuController::ResetTutorial() { Record("ResetTutorial"); }
void MenuController::UpdateSong() { Record("UpdateSong"); }
void MenuController::UpdateSongTime() { Record("UpdateSongTime"); }
