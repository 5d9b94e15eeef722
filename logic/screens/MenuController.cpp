// The menu controller's cog, its screens and their changes, the prompts,
// the frame update and the named functions. The set-up, the HUD, the tool
// tips and the music are in MenuSetup.cpp and MenuHud.cpp.

#include "logic/screens/MenuController.h"

#include <algorithm>
#include <initializer_list>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "logic/LogicZaxel.h"
#include "logic/screens/BarFraction.h"
#include "logic/screens/HudScreens.h"
#include "logic/screens/MenuScreens.h"
#include "logic/screens/MusicPlayer.h"
#include "logic/screens/SetupScreens.h"
#include "logic/screens/Tutorial.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"

// Decides which screens are on view. Init loads the windows, hands them to the widget component
// and hides them; after that ChangeWindow swaps the current screen by name, using HideWindow and
// FindWindow, and mCurrentWindow holds that name or is empty. The HUD, tutorial, tool-tip window
// and music player appear beside the current screen, and SetMenuLayout and ShowGameScreen switch
// them between menus and match. A prompt counts as a screen too, with mReturnWindow remembering
// where PromptNo goes back to.
static CogTypeRegistrar<MenuController> sRegistrar("MenuController");

namespace {

// Init reads this file and guisave writes the same one back.
const char kToolTipsFile[] = "GUI/ToolTips.xml";
const char kDefaultName[] = "Default";
// Where the tool-tip window stands in the menus and during a match.
constexpr Pixel kMenuToolWinPlace{false, 0.772461f, 0.710937f};
constexpr Pixel kGameToolWinPlace{false, 0.774414f, 0.414062f};

// Dereferences without a test, so callers need the logic module to exist; Init and the destructor
// test Instance() themselves.
LogicZaxel& Logic() { return *LogicZaxel::Instance(); }

NetController* Net() {
  NetworkZaxel* network = NetworkZaxel::Instance();
  return network ? network->FindNetController() : nullptr;
}

// The caller owns the returned window until Init passes it to mWidgets.
template <class W>
W* LoadWindow(const char* file) {
  auto* window = new W();
  window->Load(file);
  return window;
}

}  // namespace

// The strings are what senders must use; renaming one cuts off whoever still sends the old name,
// even though the method stays.
void MenuController::Register(CogClass& type) {
  type.AddComponent<&MenuController::mWidgets>(WidgetComp::kCompID);
  type.AddFunction("ResumeGame", &MenuController::ResumeGame);
  type.AddFunction("hidegmenu", &MenuController::ResumeGame);
  type.AddFunction("showgmenu", &MenuController::showgmenu);
  type.AddFunction("mainmenu", &MenuController::mainmenu);
  type.AddFunction("optionsscreen", &MenuController::optionsscreen);
  type.AddFunction("backOption", &MenuController::backOption);
  type.AddFunction("ShowCredits", &MenuController::ShowCredits);
  type.AddFunction("Apply", &MenuController::Apply);
  type.AddFunction("configscreen", &MenuController::ShowConfigScreen);
  type.AddFunction("MoveMusicPlayer", &MenuController::MoveMusicPlayer);
  type.AddFunction("SetActive", &MenuController::SetActive);
  type.AddFunction("PromptYes", &MenuController::PromptYes);
  type.AddFunction("PromptNo", &MenuController::PromptNo);
  type.AddFunction("Enter", &MenuController::Enter);
  type.AddFunction("NetText", &MenuController::NetText);
  type.AddFunction("guiedit", &MenuController::guiedit);
  type.AddFunction("move", &MenuController::move);
  type.AddFunction("scale", &MenuController::scale);
  type.AddFunction("align", &MenuController::align);
  type.AddFunction("NudgeLeft", &MenuController::NudgeLeft);
  type.AddFunction("NudgeRight", &MenuController::NudgeRight);
  type.AddFunction("NudgeUp", &MenuController::NudgeUp);
  type.AddFunction("NudgeDown", &MenuController::NudgeDown);
  type.AddFunction("guisave", &MenuController::guisave);
  type.AddFunction("Exit", &MenuController::Exit);
}

MenuController::~MenuController() {
  if (CoreEngine* core = CoreEngine::Instance()) core->UnsubscribeAll(this);
  // Clears the slot only while it still points here, so a controller that entered itself later
  // keeps its place.
  if (LogicZaxel* logic = LogicZaxel::Instance(); logic && logic->mMenu == this) logic->mMenu = nullptr;
}

void MenuController::Init(uint32_t) {
  CoreEngine* core = CoreEngine::Instance();
  core->Subscribe("Menu", this);
  core->Subscribe("Console", this);
  mMusicPlayer = LoadWindow<MusicPlayer>("GUI/MusicPlayer.xml");
  mMainMenu = LoadWindow<MainMenu>("GUI/MainMenu.xml");
  mInGameMenu = LoadWindow<InGameMenu>("GUI/InGameMenu.xml");
  mHudWindow = new HudWindow();
  mHudWindow->Load();
  mGameSetupWindow = new GameSetupWindow();
  mGameSetupWindow->Load();
  mToolWin = LoadWindow<ToolWin>("GUI/ToolWin.xml");
  mTutorial = LoadWindow<Tutorial>("GUI/Tutorial.xml");
  mOptions = LoadWindow<Options>("GUI/Options.xml");
  mCredits = LoadWindow<Credits>("GUI/Credits.xml");
  mMainPrompt = LoadWindow<PromptWindow>("GUI/MainPrompt.xml");
  // This order must match WindowIndex, because SetActive uses its index directly on the
  // component's list: the fourth entry, the HUD, is index 3.
  for (Widget* window :
       std::initializer_list<Widget*>{mMusicPlayer, mMainMenu, mInGameMenu, mHudWindow, mGameSetupWindow,
                                      mToolWin, mTutorial, mOptions, mCredits, mMainPrompt}) {
    mWidgets.AddWidget(window);
  }
  ReadToolTips(kToolTipsFile, mToolTips);
  mWidgets.Layout();
  // Entered only now, so code that reaches the controller through mMenu finds its windows loaded.
  if (LogicZaxel* logic = LogicZaxel::Instance()) logic->mMenu = this;
  // Calls Hide directly, so nothing is logged and mCurrentWindow stays empty.
  for (Widget* window :
       std::initializer_list<Widget*>{mGameSetupWindow, mMainPrompt, mMainMenu, mInGameMenu, mOptions,
                                      mToolWin, mHudWindow, mTutorial, mMusicPlayer, mCredits}) {
    window->Hide();
  }
  // Closed first, whatever the file holds, so that the first snap opens it.
  mMusicPlayer->StartingHeight = MusicPlayer::kClosedY;
  mMusicPlayer->SetOpen(false);
  mMusicPlayer->Show();
  // False is the menu placing; ShowGameScreen passes true.
  mMusicPlayer->Slide(false);
}

void MenuController::Update() {
  NetController* net = Net();
  // The bar moves only in a multiplayer game that has a net controller but no connection yet.
  if (mMainPrompt && net && Logic().mMultiplayer && !net->IsConnected()) {
    const float timeout = net->GetSearchTimeout();
    mMainPrompt->Progress.Show();
    mMainPrompt->Progress.SetValue(BarFraction(net->GetSearchClock(), timeout));
    mMainPrompt->Progress.Bar = 0;
  }
  if (mMusicPlayer) mMusicPlayer->Snap();
}

void MenuController::Record(std::string line) {
  // A long run would otherwise grow the list without end.
  constexpr size_t kKept = 4096;
  // At 4096 lines the oldest 2048 go in one step and the new line makes 2049, so the costly shift
  // happens once in 2048 calls instead of on each one.
  if (mRecorded.size() >= kKept) mRecorded.erase(mRecorded.begin(), mRecorded.begin() + kKept / 2);
  mRecorded.push_back(std::move(line));
}

// ---- screens ----

Window* MenuController::FindWindow(const std::string& name) const {
  // The order matters only when two windows share a name: the first one wins. Null entries are
  // skipped, so a search before Init finds nothing.
  for (Window* window :
       std::initializer_list<Window*>{mGameSetupWindow, mMainPrompt, mMainMenu, mInGameMenu, mOptions,
                                      mToolWin, mHudWindow, mTutorial, mMusicPlayer, mCredits}) {
    if (window && window->Name == name) return window;
  }
  return nullptr;
}

void MenuController::ReportUnknownWindow(const std::string& name) {
  GetConsole().AddLine(name == kDefaultName ? "ERROR - Unnamed Window Being Used" : "Unknown Window Change");
  GetConsole().AddLine(name);
}

// An empty name that finds no window passes without a report, because ChangeWindow and
// ShowGameScreen hand over mCurrentWindow even when no screen is current.
void MenuController::HideWindow(const std::string& name) {
  Record("HideWindow " + name);
  if (Window* window = FindWindow(name)) {
    window->Hide();
  } else if (!name.empty()) {
    ReportUnknownWindow(name);
  }
  // Callers may pass mCurrentWindow itself, in which case this also empties name; nothing after
  // this line may read it.
  if (mCurrentWindow == name) mCurrentWindow.clear();
}

void MenuController::ChangeWindow(const std::string& name) {
  Record("ChangeWindow " + name);
  // The call is already logged, but a screen that is current is neither hidden nor shown again.
  if (name == mCurrentWindow) return;
  HideWindow(mCurrentWindow);
  // The widget under the mouse went with its screen, so its tool tip goes.
  if (!mHovered.empty() && mToolWin) {
    mHovered.clear();
    mToolWin->Hide();
  }
  if (Window* window = FindWindow(name)) {
    window->Show();
  } else {
    ReportUnknownWindow(name);
  }
  // Stored even for an unknown name: asking for it again returns early, and the next change
  // reports it once more through HideWindow.
  mCurrentWindow = name;
}

void MenuController::SetMenuLayout() {
  HideToolWin();
  if (mHudWindow) mHudWindow->Hide();
  if (mTutorial) mTutorial->Hide();
  // Hidden directly, so mCurrentWindow is left alone; mainmenu has already made the main menu
  // current by then.
  if (mMainPrompt) mMainPrompt->Hide();
  if (mMusicPlayer) mMusicPlayer->Slide(false);
  if (mToolWin) mToolWin->Position = kMenuToolWinPlace;
}

void MenuController::ShowGameScreen() {
  Record("ShowGameScreen");
  // Leaves mCurrentWindow empty: during a match the HUD stands alone until showgmenu or a prompt
  // makes a screen current above it.
  HideWindow(mCurrentWindow);
  HideToolWin();
  if (mHudWindow) mHudWindow->Show();
  if (mTutorial && Logic().mConfig.ShowTutorial && !Logic().mMultiplayer) mTutorial->Show();
  if (mMusicPlayer) mMusicPlayer->Slide(true);
  if (mToolWin) mToolWin->Position = kGameToolWinPlace;
}

void MenuController::ShowConfigScreen() {
  Record("ShowConfigScreen");
  if (!mGameSetupWindow) return;
  // Only a set-up opened from the menus starts with an empty chat.
  if (Logic().mInMenu) mGameSetupWindow->mChat.Clear();
  ChangeWindow(mGameSetupWindow->Name);
  // Runs even when ChangeWindow returned early, so the chat follows mMultiplayer on a set-up that
  // was already current.
  mGameSetupWindow->mChat.SetVisible(Logic().mMultiplayer);
}

void MenuController::ShowPrompt(const std::string& message, const std::string& yesText,
                                const std::string& noText, int32_t promptNumber) {
  GetConsole().AddLine("Prompt: " + message);
  Record("ShowPrompt " + message + "|" + yesText + "|" + noText + "|" + std::to_string(promptNumber));
  if (!mMainPrompt) return;
  // A prompt over a prompt goes back where the first one came from.
  if (mCurrentWindow != mMainPrompt->Name) mReturnWindow = mCurrentWindow;
  ChangeWindow(mMainPrompt->Name);
  // Also runs when the prompt was already up, so a second prompt replaces the first one's texts
  // and number.
  mMainPrompt->Setup(message, yesText, noText, promptNumber);
}

void MenuController::HidePrompt() {
  Record("HidePrompt");
  // Brings no earlier screen back; only PromptNo uses mReturnWindow.
  if (mMainPrompt) HideWindow(mMainPrompt->Name);
}

void MenuController::HideToolWin() {
  Record("HideToolWin");
  if (mToolWin) HideWindow(mToolWin->Name);
}

void MenuController::HideHud() {
  Record("HideHud");
  if (mHudWindow) mHudWindow->Hide();
}

void MenuController::showgmenu() {
  Record("showgmenu");
  if (mInGameMenu) ChangeWindow(mInGameMenu->Name);
}

void MenuController::mainmenu() {
  Record("mainmenu");
  if (!mMainMenu) return;
  ChangeWindow(mMainMenu->Name);
  SetMenuLayout();
}

// ---- named functions ----

void MenuController::ResumeGame() {
  // showgmenu never hid the HUD, so hiding the menu is enough to uncover the match.
  if (mInGameMenu) HideWindow(mInGameMenu->Name);
}

// The check boxes show the settings the game runs with.
void MenuController::optionsscreen() {
  if (!mOptions) return;
  mOptions->ToolTips.Checked = Logic().mConfig.ShowToolTips;
  mOptions->Tutorial.Checked = Logic().mConfig.ShowTutorial;
  ChangeWindow(mOptions->Name);
}

// Ignores the check boxes. As optionsscreen refills them from mConfig, changes left without Apply
// are gone on the next visit.
void MenuController::backOption() {
  if (!mMainMenu || !mInGameMenu) return;
  ChangeWindow(Logic().mInMenu ? mMainMenu->Name : mInGameMenu->Name);
}

void MenuController::ShowCredits() {
  if (mCredits) ChangeWindow(mCredits->Name);
}

// During a match the options go back to the in-game menu, never to the
// main menu over the running match.
void MenuController::Apply() {
  if (!mOptions) return;
  // ShowToolTip reads this setting at each call, but ShowTutorial only counts at the next
  // ShowGameScreen, so a tutorial already on view stays.
  Logic().mConfig.ShowToolTips = mOptions->ToolTips.Checked;
  Logic().mConfig.ShowTutorial = mOptions->Tutorial.Checked;
  backOption();
}

void MenuController::MoveMusicPlayer() {
  if (mMusicPlayer) mMusicPlayer->Slide(!Logic().mInMenu);
}

void MenuController::SetActive(int32_t index, bool show) {
  const std::vector<Widget*>& windows = mWidgets.GetWidgets();
  // With the ten windows of Init, 0 to 9 are valid and 10 is reported; before Init the list is
  // empty and each index is refused.
  if (index < 0 || index >= static_cast<int32_t>(windows.size())) {
    GetConsole().AddLine("SetActive: no window " + std::to_string(index));
    return;
  }
  // Changes visibility only; mCurrentWindow does not follow.
  windows[static_cast<size_t>(index)]->SetVisible(show);
}

void MenuController::PromptYes() {
  // Leaves mReturnWindow set. The next ShowPrompt overwrites it, since hiding the current prompt
  // empties mCurrentWindow.
  if (mMainPrompt) HideWindow(mMainPrompt->Name);
}

// The return window is used once: a later "No" without a prompt changes
// nothing.
void MenuController::PromptNo() {
  if (!mReturnWindow.empty()) {
    ChangeWindow(mReturnWindow);
    // Must follow the change, because ChangeWindow works on a reference to this very string.
    mReturnWindow.clear();
  } else if (mMainPrompt) {
    // Reached when the prompt came up with no current screen, as over a running match.
    HideWindow(mMainPrompt->Name);
  }
}

void MenuController::guisave() {
  mWidgets.SaveLayouts();
  WriteToolTips(kToolTipsFile, mToolTips);
}
