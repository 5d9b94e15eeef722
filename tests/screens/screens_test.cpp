// The menu controller on the shipped screens, in the logic tests' host
// (real graphics and GUI, the game's genesis stream, a copy of the staged
// game folder, the fixed clock of 0.05 s): window changes, prompts, the
// set-up and its chat, the HUD's values, tool tips, the tutorial's clock,
// the music player, the minimap point, the options and the layout editor.

#include <filesystem>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "Network/NetAddress.h"
#include "Network/UDPSocketComp.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "logic/LogicTestSupport.h"
#include "logic/screens/HudScreens.h"
#include "logic/screens/MenuScreens.h"
#include "logic/screens/MusicPlayer.h"
#include "logic/screens/SetupScreens.h"
#include "logic/screens/Tutorial.h"
#include "screens/LoopbackPeer.h"
#include "zaxel/Console.h"

namespace logictest {
namespace {

// Fixture for the tests below. Its accessors look each widget up through the menu controller at
// every call, and the helpers turn console output and window visibility into values that a single
// comparison can check.
class ScreensTest : public LogicHostTest {
 protected:
  GuiSystem& Gui() { return *GraphicsZaxel::Instance()->GetGuiSystem(); }
  HudWindow& Hud() { return *Menu().mHudWindow; }
  GameSetupWindow& SetUpScreen() { return *Menu().mGameSetupWindow; }
  PromptWindow& Prompt() { return *Menu().mMainPrompt; }
  ToolWin& Tip() { return *Menu().mToolWin; }
  MusicPlayer& Player() { return *Menu().mMusicPlayer; }
  // The console lines since the mark.
  std::vector<std::string> LinesSince(size_t mark) {
    // The mark is a size of ConsoleLines() taken earlier. It is clamped to the present size, so a
    // list that has become shorter gives no lines instead of an iterator past its end.
    std::vector<std::string> lines = ConsoleLines();
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(mark, lines.size())),
                                    lines.end());
  }
  // Which of the ten windows show, in the window list's order.
  std::string Shown() {
    std::string shown;
    // One digit per window, so a comparison also catches a window that shows when it should not.
    // Counting from 0, place 0 is the music player, 1 the main menu, 7 the options and 9 the
    // prompt: "1000000001" is the player with a prompt.
    for (Widget* window : Menu().mWidgets.GetWidgets()) shown += window->visible ? '1' : '0';
    return shown;
  }
  // Sets the pointer in the GUI directly, without going through the input devices. The tests read
  // the result straight after it, with no frame in between.
  void MouseAt(int32_t x, int32_t y) {
    Gui().SetMousePosition(Pixel{true, static_cast<float>(x), static_cast<float>(y)});
  }
  // Entering and leaving a widget go through the same call. The flag tells them apart, and the
  // name is the one the widget sends.
  void Enter(bool entered, const std::string& name) { Menu().Enter(entered, name); }
};

// The player is visible from the start but counts as closed until a frame has run. Tests that need
// it open therefore run one Frame() first.
TEST_F(ScreensTest, InitShowsOnlyTheMusicPlayerWhichTheFirstFrameOpens) {
  EXPECT_EQ(Shown(), "1000000000");
  EXPECT_EQ(Menu().GetCurrentWindow(), "");
  EXPECT_FALSE(Player().IsOpen());
  Frame();
  EXPECT_TRUE(Player().IsOpen());
  EXPECT_FLOAT_EQ(Player().Position.Y, MusicPlayer::kOpenY);
  EXPECT_TRUE(Player().SongInfo.visible);
  EXPECT_TRUE(Player().UpDownButton.visible);
  for (Widget* child : SetUpScreen().GetChildren()) EXPECT_TRUE(child->visible);
  EXPECT_EQ(SetUpScreen().Name, "Default");
  EXPECT_EQ(Hud().Name, "Default");
}

TEST_F(ScreensTest, WindowsChangeByNameAndUnknownNamesAreReported) {
  Menu().ChangeWindow("MainMenu");
  EXPECT_EQ(Shown(), "1100000000");
  // Already current: not shown again.
  Menu().mMainMenu->Hide();
  // The window was hidden without the controller knowing, so if this repeated change showed it
  // again, visible would turn true and give it away.
  Menu().ChangeWindow("MainMenu");
  EXPECT_FALSE(Menu().mMainMenu->visible);
  // Shown by hand, because the repeated change left it hidden and the next step has to start from
  // a main menu that is really on screen.
  Menu().mMainMenu->Show();
  size_t mark = ConsoleLines().size();
  Menu().ChangeWindow("Default");
  EXPECT_EQ(Shown(), "1000100000");
  EXPECT_EQ(Menu().GetCurrentWindow(), "Default");
  // An unknown name still takes effect: the old window goes, the name becomes the current one, and
  // the console gets two lines, the message and then the name.
  Menu().ChangeWindow("Nowhere");
  EXPECT_EQ(Shown(), "1000000000");
  EXPECT_EQ(Menu().GetCurrentWindow(), "Nowhere");
  EXPECT_EQ(LinesSince(mark), (std::vector<std::string>{"Unknown Window Change", "Nowhere"}));
  Menu().ChangeWindow("Options");
  EXPECT_EQ(Shown(), "1000000100");
  mark = ConsoleLines().size();
  // Hiding the empty name is silent, while changing to it below is reported like any unknown name.
  // The mark stands before both calls, so the last check also shows that the hide added no line.
  Menu().HideWindow("");
  EXPECT_TRUE(LinesSince(mark).empty());
  Menu().ChangeWindow("");
  EXPECT_EQ(Shown(), "1000000000");
  EXPECT_EQ(LinesSince(mark), (std::vector<std::string>{"Unknown Window Change", ""}));
}

TEST_F(ScreensTest, APromptGoesBackWhereItCameFromAndAPromptOverAPromptToo) {
  Menu().ChangeWindow("Default");
  // The arguments are the message, the label of Yes, the label of No and a command number. The
  // number is read back from No here and from Yes after the second prompt.
  Menu().ShowPrompt("Searching for Server", "Create Server", "Cancel", 2);
  EXPECT_EQ(Shown(), "1000000001");
  EXPECT_TRUE(Prompt().Yes.visible);
  EXPECT_FALSE(Prompt().Progress.visible);
  EXPECT_FLOAT_EQ(Prompt().No.Position.Y, PromptWindow::kNoWithYesY);
  EXPECT_EQ(Prompt().Message.Text, "Searching for Server");
  EXPECT_EQ(Prompt().Yes.Text, "Create Server");
  EXPECT_EQ(Prompt().No.GetCommandNumber(), 2);
  // An empty label for Yes hides that button, and No moves from kNoWithYesY to kNoAloneY.
  Menu().ShowPrompt("Set More Bots", "", "OK", 0);
  EXPECT_FALSE(Prompt().Yes.visible);
  EXPECT_FLOAT_EQ(Prompt().No.Position.Y, PromptWindow::kNoAloneY);
  EXPECT_EQ(Prompt().No.Text, "OK");
  EXPECT_EQ(Prompt().Yes.GetCommandNumber(), 0);
  // The second prompt opened over the first, yet the return window is still the screen below both.
  // If it were the prompt itself, No could not lead back to "Default".
  EXPECT_EQ(Menu().GetReturnWindow(), "Default");
  Menu().PromptNo();
  EXPECT_EQ(Shown(), "1000100000");
  // "Yes" only closes the prompt.
  Menu().ShowPrompt("You were disconnected", "", "OK", 1);
  Menu().PromptYes();
  // Only the music player is left: Yes, unlike No above, does not bring the return window back.
  EXPECT_EQ(Shown(), "1000000000");
}

// Tips are keyed by the name the hovered widget sends, and the lone button
// of a notice answers OK, not No; guisave still writes the layout's names.
TEST_F(ScreensTest, APromptsLoneButtonShowsTheTipOfOK) {
  Menu().ShowPrompt("You have Won!", "", "OK", 1);
  // The button's present name is passed, not a fixed string, because a lone button goes by another
  // name than one that stands beside Yes.
  Enter(true, Prompt().No.Name);
  EXPECT_TRUE(Tip().visible);
  EXPECT_EQ(Tip().CommandName.Text, "OK");
  Enter(false, Prompt().No.Name);
  EXPECT_FALSE(Tip().visible);
  // The save runs while the button still bears its lone name, which is the moment when that name
  // could get into the layout file.
  host->core->GetConsole().mInputLine = "guisave";
  host->core->GetConsole().Execute();
  const std::string saved = ReadText("GUI/MainPrompt.xml");
  EXPECT_NE(saved.find(">PromptNo<"), std::string::npos);
  EXPECT_EQ(saved.find(PromptWindow::kAloneName), std::string::npos);
  // With two buttons No is No again.
  Menu().ShowPrompt("Searching for Server", "Create Server", "Cancel", 2);
  Enter(true, Prompt().No.Name);
  // The expected text is read from the loaded tips, so rewording the shipped tip does not break
  // the check. The next line makes sure that it differs from the tip of the lone button.
  EXPECT_EQ(Tip().CommandName.Text, Menu().GetToolTips().at("PromptNo").CommandName);
  EXPECT_NE(Tip().CommandName.Text, "OK");
}

TEST_F(ScreensTest, DuringAMatchNoOnlyClosesThePrompt) {
  Menu().ShowGameScreen();
  // The match screen is not a named window, so the current name is empty. A prompt opened from
  // here has no window to go back to, and No must leave the HUD as it is.
  EXPECT_EQ(Menu().GetCurrentWindow(), "");
  Menu().showgmenu();
  EXPECT_TRUE(Hud().visible);
  Menu().ResumeGame();
  EXPECT_FALSE(Menu().mInGameMenu->visible);
  Menu().ShowPrompt("You have Won!", "", "OK", 1);
  Menu().PromptNo();
  EXPECT_FALSE(Prompt().visible);
  EXPECT_TRUE(Hud().visible);
  EXPECT_EQ(Menu().GetCurrentWindow(), "");
}

TEST_F(ScreensTest, TheSearchPromptShowsHowLongTheSearchHasRun) {
  Call("MultiPlayer");
  // Twenty frames are one second on the host's fixed clock, but the search does not run on that
  // clock, so the checks below give bounds and no exact value.
  Frames(20);
  EXPECT_TRUE(Prompt().visible);
  EXPECT_TRUE(Prompt().Progress.visible);
  EXPECT_EQ(Prompt().Progress.Bar, 0);
  // The search runs on real time; the bar shows it as of this frame's start.
  NetController* net = NetworkZaxel::Instance()->FindNetController();
  EXPECT_GT(Prompt().Progress.GetTarget(), 0.0f);
  // The search clock is read after the frame and can only have gone on since the bar was set, so
  // the bar's share of the timeout is at most this quotient.
  EXPECT_LE(Prompt().Progress.GetTarget(), net->GetSearchClock() / net->GetSearchTimeout());
}

TEST_F(ScreensTest, TheNetworkSetUpsChatKeepsFiveLinesOfNineteenCharacters) {
  // Set before the screen is shown: the chat belongs to the network set-up, and the same screen in
  // single player drops its lines.
  Logic().mMultiplayer = true;
  Menu().ShowConfigScreen();
  ChatWindow& chat = SetUpScreen().mChat;
  ASSERT_TRUE(chat.visible);
  for (const char* line : {"a", "b", "c", "d", "e", "f"}) Menu().NetText(line);
  // Six lines went in and five are kept, so "a", the oldest, is gone. Each kept line ends in a
  // newline, the last one too.
  EXPECT_EQ(chat.Lines.Text, "b\nc\nd\ne\nf\n");
  // These are 25 characters, and the first 19 stay, up to the "i". The next text is shorter, but
  // its tab and newline become spaces; a newline left in would make one message take two of the
  // five lines.
  Menu().NetText("0123456789abcdefghijKLMNO");
  Menu().NetText("tab\there\nthere");
  EXPECT_EQ(chat.Lines.Text, "d\ne\nf\n0123456789abcdefghi\ntab here there\n");
  // The console keeps each line as shown, so a run's log holds the chat.
  EXPECT_EQ(GetConsole().GetLines().back(), "Chat: tab here there");
  Menu().SetChatInput("typed");
  EXPECT_EQ(chat.EnterLine.Text, "typed");
  Menu().ClearChatInput();
  EXPECT_EQ(chat.EnterLine.Text, "");
  // Back in the front end the set-up starts with an empty chat.
  Menu().ShowConfigScreen();
  EXPECT_EQ(chat.Lines.Text, "");
}

TEST_F(ScreensTest, AChatLineOffTheNetworkSetUpIsDropped) {
  struct Case {
    const char* name;
    bool multiplayer;
    bool setupCurrent;
  };
  // Each case breaks one of the two conditions for chat, a network game and the set-up as the
  // current window, and keeps the other.
  for (const Case& c : {Case{"single player", false, true}, Case{"another screen", true, false}}) {
    Logic().mMultiplayer = c.multiplayer;
    Menu().ShowConfigScreen();
    // The set-up was shown first and then left, so the multiplayer flag alone would still let the
    // line through.
    if (!c.setupCurrent) Menu().ChangeWindow("MainMenu");
    Menu().NetText("hello");
    Menu().SetChatInput("typing");
    EXPECT_EQ(SetUpScreen().mChat.Lines.Text, "") << c.name;
    EXPECT_EQ(SetUpScreen().mChat.EnterLine.Text, "") << c.name;
  }
}

TEST_F(ScreensTest, TheServerPassesAClientsLineToTheOtherPeersOnly) {
  NetController* net = NetworkZaxel::Instance()->FindNetController();
  ASSERT_NE(net, nullptr);
  ASSERT_TRUE(net->GetUDP().HoldsPort());
  const int port = net->GetUDP().GetPort();
  // The two peers have loopback addresses of their own, so both can use the port number the
  // controller holds without colliding with it or with each other.
  LoopbackPeer sender("127.0.0.2", port);
  LoopbackPeer other("127.0.0.3", port);
  // Without this check a peer that failed to bind would receive nothing, and the test that the
  // sender does not get its own line back would pass for the wrong reason.
  ASSERT_TRUE(sender.IsBound() && other.IsBound());
  net->GetUDP().AddPeer(2, MakeSocketAddress("127.0.0.2", port));
  net->GetUDP().AddPeer(3, MakeSocketAddress("127.0.0.3", port));
  Logic().mMultiplayer = true;
  Logic().mServer = true;
  Menu().ShowConfigScreen();
  // Marks the next call as coming from peer 2. It is set back to 0 right after, because a line
  // sent under 0 counts as the server's own and goes to both peers.
  net->SetCallSender(2);
  Menu().NetText("hello from two");
  net->SetCallSender(0);
  EXPECT_EQ(SetUpScreen().mChat.Lines.Text, "hello from two\n");
  // The peer that must get the line is asked first. Once it has arrived there the server has
  // passed it on, and its absence at the sender means something.
  EXPECT_NE(other.Received(300).find("hello from two"), std::string::npos);
  EXPECT_EQ(sender.Received(100).find("hello from two"), std::string::npos);
  // The server's own line goes to both.
  Menu().NetText("from the server");
  EXPECT_NE(other.Received(300).find("from the server"), std::string::npos);
  EXPECT_NE(sender.Received(300).find("from the server"), std::string::npos);
  // The peers' sockets close when this test ends, so the controller must not keep their addresses.
  net->GetUDP().RemoveAllPeers();
}

TEST_F(ScreensTest, QueenSlotsStandSeventyPixelsApartAndHideFromTheLast) {
  Menu().ShowGameScreen();
  QueenSelect& queens = Hud().mQueens;
  // The slot is made on demand. The icon is 16 plus the second argument: 2 gives 18 here, and 3
  // gives 19 for slot 5 at the end.
  Menu().SetQueenSlot(0, 2, 0, 0.5f);
  ASSERT_EQ(queens.GetSlotCount(), 1u);
  EXPECT_EQ(queens.Icon(0).Icon, 18);
  EXPECT_FLOAT_EQ(queens.Bar(0).GetTarget(), 0.5f);
  EXPECT_EQ(queens.Icon(0).Command, "ChooseQueen");
  EXPECT_EQ(queens.Icon(0).CommandNumber, 0);
  Menu().SetQueenSlot(1, 0, 0, 1.0f);
  // The rectangles are read after a frame has laid the widgets out. The first icon starts at 45
  // and the second at 45 + 70 = 115; each is 64 wide, which leaves a gap of 6 pixels.
  Frame();
  EXPECT_EQ(queens.Icon(0).GetRect().left, 45);
  EXPECT_EQ(queens.Icon(1).GetRect().left, 115);
  EXPECT_EQ(queens.Icon(1).GetRect().right - queens.Icon(1).GetRect().left, 64);
  EXPECT_EQ(queens.Bar(1).GetRect().top, queens.Icon(1).GetRect().bottom);
  Menu().SetQueenSlot(2, 1, 0, 0.0f);
  // A slot counts as shown only when its icon and its bar both show, so hiding just one of them
  // reads as 0. The string's length is the number of slots.
  auto visible = [&] {
    std::string shown;
    for (size_t i = 0; i < queens.GetSlotCount(); ++i) {
      shown += queens.Icon(i).visible && queens.Bar(i).visible ? '1' : '0';
    }
    return shown;
  };
  EXPECT_EQ(visible(), "111");
  // Three slots and four calls: the last call finds nothing left to hide and must do no harm.
  // Hidden slots stay in the list, so the string keeps its three places.
  for (const char* expected : {"110", "100", "000", "000"}) {
    Menu().HideLastQueenSlot();
    EXPECT_EQ(visible(), expected);
  }
  // Past the end: the slots on the way come hidden.
  Menu().SetQueenSlot(5, 3, 0, 0.25f);
  // Slot 5 brings slots 3 and 4 into being on the way. They are hidden, as are 0 to 2 from the
  // loop above, and only the last place shows.
  EXPECT_EQ(visible(), "000001");
  EXPECT_EQ(queens.Icon(5).Icon, 19);
}

TEST_F(ScreensTest, TheHudShowsResourcesHealthNanitesPowersAndCommands) {
  Menu().SetResourceIcons(0, 2, 5);
  const int32_t markers[9] = {44, 41, 42, 44, 41, 42, 44, 45, 42};
  for (size_t k = 0; k < 9; ++k) EXPECT_EQ(Hud().mResources.ResIcons[k].Icon, markers[k]) << k;
  UnitDisplay& unit = Hud().mUnit;
  struct Bar {
    float value, maximum;
    const char* text;
    float fill;
  };
  // The fill is value over maximum, held to at most 1, while the text keeps the raw numbers: 30 /
  // 60 fills 0.5, and 75 / 50 would be 1.5 but fills 1. A maximum of 0 gives an empty bar and no
  // division by zero.
  for (const Bar& b :
       {Bar{0, 0, "0 / 0", 0.0f}, Bar{30, 60, "30 / 60", 0.5f}, Bar{75, 50, "75 / 50", 1.0f}}) {
    Menu().SetUnitHealth(b.value, b.maximum);
    Menu().SetUnitNanites(b.value, b.maximum);
    EXPECT_EQ(unit.Health.Text, b.text);
    EXPECT_EQ(unit.Nanites.Text, b.text);
    EXPECT_FLOAT_EQ(unit.HealthBar.GetTarget(), b.fill);
    EXPECT_FLOAT_EQ(unit.NanitesBar.GetTarget(), b.fill);
  }
  InfoDisplay& info = Hud().mInfo;
  EXPECT_FALSE(info.Power1.visible);
  EXPECT_FALSE(info.ConstructIcon.visible);
  // The first flag shows the power bars with their labels, the second the construction widgets.
  // Each call sets both, so the later (false, true) also hides the powers.
  Menu().ShowInfoPanels(true, false);
  EXPECT_TRUE(info.AttackPower.visible && info.TextPower3.visible && info.Power2.visible);
  EXPECT_FALSE(info.Constructing.visible);
  // The third value lies above the range on purpose: 1.7 is held to 1, while 0.2 and 0.5 pass
  // unchanged.
  Menu().SetPowerBars(0.2f, 0.5f, 1.7f);
  EXPECT_FLOAT_EQ(info.Power1.GetTarget(), 0.2f);
  EXPECT_EQ(info.TextPower1.Text, "AGR");
  EXPECT_FLOAT_EQ(info.Power2.GetTarget(), 0.5f);
  EXPECT_FLOAT_EQ(info.Power3.GetTarget(), 1.0f);
  Menu().ShowInfoPanels(false, true);
  Menu().SetConstruction("Queen", 0.25f);
  EXPECT_TRUE(info.ConstructProgress.visible && !info.Power1.visible);
  EXPECT_EQ(info.Constructing.Text, "Queen");
  EXPECT_FLOAT_EQ(info.ConstructProgress.GetTarget(), 0.25f);
  Menu().SetUnitInfo("Intelligent Queen", "Random Bot #8");
  EXPECT_EQ(info.UnitName.Text, "Intelligent Queen");
  EXPECT_EQ(info.PlayerName.Text, "Random Bot #8");

  IconCell& cell = Hud().mCommands.Icons[4];
  Menu().SetCommandButton(4, 15, "ReturnResource", 7);
  EXPECT_EQ(cell.Icon, 15);
  EXPECT_EQ(cell.Name, "ReturnResource");
  EXPECT_EQ(cell.Command, "ReturnResource");
  EXPECT_EQ(cell.CommandNumber, 7);
  // A command number of -1 means "leave it": the cell keeps the 7 from the call before. An empty
  // name is no such sign and does replace the old one.
  Menu().SetCommandButton(4, 37, "", -1);
  EXPECT_EQ(cell.CommandNumber, 7);
  EXPECT_EQ(cell.Name, "");
  // A bad cell index is fatal, unlike a bad row in SetPlayerSlot or a bad window in SetActive,
  // which only write a console line.
  for (int32_t bad : {9, -1}) {
    FatalError error = test::ExpectFatal([&] { Menu().SetCommandButton(bad, 8, "Move", -1); });
    EXPECT_EQ(error.message, "bad index");
  }
}

TEST_F(ScreensTest, ToolTipsFollowTheHoveredName) {
  const ToolTipInfo& move = Menu().GetToolTips().at("Move");
  // A marker text: if it is still there after the next call, the tip was not touched.
  Tip().CommandName.Text = "before";
  // "Default" is the name the set-up and the HUD themselves carry, so hovering it does not count
  // as hovering a widget with a tip.
  Enter(true, "Default");
  EXPECT_EQ(Menu().GetHovered(), "");
  EXPECT_EQ(Tip().CommandName.Text, "before");
  Enter(true, "Move");
  EXPECT_TRUE(Tip().visible);
  EXPECT_EQ(Tip().CommandName.Text, move.CommandName);
  EXPECT_EQ(Tip().Key.Text, "M");
  EXPECT_EQ(Tip().Req.Text, move.Reqs);
  EXPECT_EQ(Tip().Des.Text, move.Des);
  // A name without a tip leaves the window as it was; leaving another
  // widget than the hovered one changes nothing.
  Enter(true, "NoTipHere");
  // The leave of the old widget can come after the enter of the new one. It must not hide the
  // window or clear the hovered name, which by now is "NoTipHere".
  Enter(false, "Move");
  EXPECT_TRUE(Tip().visible);
  EXPECT_EQ(Tip().CommandName.Text, move.CommandName);
  // Leaving the widget that is hovered hides the window, even though that widget had no tip of its
  // own.
  Enter(false, "NoTipHere");
  EXPECT_FALSE(Tip().visible);
  // Switched off: the labels fill, the window stays hidden.
  Logic().mConfig.ShowToolTips = false;
  Enter(true, "Attack");
  EXPECT_FALSE(Tip().visible);
  EXPECT_EQ(Tip().Key.Text, "A");
  // A screen change takes the tip of the widget that went with it.
  Logic().mConfig.ShowToolTips = true;
  Enter(true, "SinglePlayer");
  ASSERT_TRUE(Tip().visible);
  Menu().ChangeWindow("Default");
  EXPECT_FALSE(Tip().visible);
  EXPECT_EQ(Menu().GetHovered(), "");
}

TEST_F(ScreensTest, TheToolWindowHasAPlaceInTheMenusAndOneInTheMatch) {
  Menu().ShowGameScreen();
  EXPECT_FLOAT_EQ(Tip().Position.X, 0.774414f);
  EXPECT_FLOAT_EQ(Tip().Position.Y, 0.414062f);
  EXPECT_TRUE(Menu().mTutorial->visible);
  Menu().mainmenu();
  EXPECT_FLOAT_EQ(Tip().Position.X, 0.772461f);
  EXPECT_FLOAT_EQ(Tip().Position.Y, 0.710937f);
  EXPECT_FALSE(Menu().mTutorial->visible);
  EXPECT_FALSE(Hud().visible);
  // No tutorial in a network match, nor when it is switched off.
  for (auto [multiplayer, tutorial] : {std::pair{true, true}, std::pair{false, false}}) {
    // The first pair is a network match with the tutorial switched on, the second a single-player
    // match with it switched off, so each condition is seen to be enough alone.
    Logic().mMultiplayer = multiplayer;
    Logic().mConfig.ShowTutorial = tutorial;
    Menu().ShowGameScreen();
    EXPECT_FALSE(Menu().mTutorial->visible);
    Menu().mainmenu();
  }
}

// Each row: the hint on screen and the phase after each frame of 0.05 s.
std::string Timeline(Tutorial& tutorial, int frames) {
  std::string line;
  for (int i = 0; i < frames; ++i) {
    // The argument is 0 because the tutorial takes its time from the game clock and not from here;
    // the hints advance all the same.
    tutorial.Update(0.0f);
    // One character per update, read after it, so the digit of a change is already that of the new
    // hint. It holds for up to ten hints.
    line += static_cast<char>('0' + tutorial.GetIndex());
  }
  return line;
}

TEST_F(ScreensTest, TheTutorialsHintsFollowTheirTimesOnTheGameClock) {
  Frame();  // one frame of the fixed clock: every Update below adds 0.05 s
  struct Case {
    const char* name;
    std::vector<float> durations;
    float speed;
    bool fades;
    float fadeIn, fadeOut;
    const char* timeline;
  };
  // In "fades off" the first hint lasts 0.2 / 0.05 = 4 updates, and the fourth already shows hint
  // 1, hence three zeros and not four. At speed 0 later hints have no length, yet an update moves
  // on by one hint at most: 0, 0, 1, 2, 0. A time of zero or below behaves the same from the first
  // hint on. A single hint follows itself.
  const Case cases[] = {
      // h0 0.2 s unscaled, then h1 2 x 0.1, h2 2 x 0.05, h0 2 x 0.2, ...
      {"fades off", {0.2f, 0.1f, 0.05f}, 2.0f, false, 0, 0, "00011112200000000111"},
      // h0 through 0.1 s of fade-in, 0.1 s and 0.1 s of fade-out; h1 through
      // 0.1 s and its fade-out; h0 again, without the fade-in.
      {"fades on", {0.1f, 0.1f}, 1.0f, true, 0.1f, 0.1f, "000001111000011110000"},
      {"speed 0", {0.15f, 1.0f, 1.0f}, 0.0f, false, 0, 0, "0012012012"},
      {"one hint", {0.1f}, 1.0f, false, 0, 0, "0000000000"},
      {"no time", {0.0f, -1.0f}, 1.0f, false, 0, 0, "1010101010"},
  };
  Tutorial& tutorial = *Menu().mTutorial;
  for (const Case& c : cases) {
    tutorial.tutScreens.clear();
    for (size_t i = 0; i < c.durations.size(); ++i) {
      // The icons count up from 8 with the index, so the icon check after the run can tell which
      // hint is on screen.
      tutorial.tutScreens.push_back(
          {static_cast<int32_t>(8 + i), "hint " + std::to_string(i), c.durations[i]});
    }
    tutorial.tutSpeed = c.speed;
    tutorial.fadeScreens = c.fades;
    tutorial.fadeInDelay = c.fadeIn;
    tutorial.fadeOutDelay = c.fadeOut;
    // Called after all the settings are in place. It puts hint 0 on screen before any update runs
    // and clears the position the case before left behind.
    tutorial.Reset();
    EXPECT_EQ(tutorial.tutText.Text, "hint 0") << c.name;
    EXPECT_EQ(Timeline(tutorial, static_cast<int>(std::string(c.timeline).size())), c.timeline) << c.name;
    EXPECT_EQ(tutorial.tutIcon.Icon, 8 + static_cast<int32_t>(tutorial.GetIndex())) << c.name;
  }
  // Without hints the window keeps the texts of its layout.
  tutorial.tutScreens.clear();
  // With an empty list neither Reset nor Update may reach for a hint, so this text must survive
  // both.
  tutorial.tutText.Text = "layout";
  tutorial.Reset();
  Timeline(tutorial, 5);
  EXPECT_EQ(tutorial.tutText.Text, "layout");
}

TEST_F(ScreensTest, TheShippedTutorialRestartsWhenALevelIsLoaded) {
  Tutorial& tutorial = *Menu().mTutorial;
  ASSERT_GE(tutorial.tutScreens.size(), 7u);
  EXPECT_EQ(tutorial.GetPhase(), Tutorial::kFadingIn);
  // 300 frames of 0.05 s are 15 s of game time.
  Frames(300);  // the first hint's fade-in, its time and its fade-out
  // The tutorial must have left the first hint by now, or the index of 0 after StartMatch would
  // prove no restart.
  EXPECT_NE(tutorial.GetIndex(), 0u);
  StartMatch(2);
  EXPECT_TRUE(tutorial.visible);
  EXPECT_EQ(tutorial.GetIndex(), 0u);
  EXPECT_EQ(tutorial.tutText.Text, tutorial.tutScreens.front().text);
}

TEST_F(ScreensTest, TwoSlidesInOneFrameFlipThePlayerOnce) {
  Frame();
  ASSERT_TRUE(Player().IsOpen());
  Logic().mInMenu = true;
  // Two requests before one frame count as one. If each flipped the player they would cancel out,
  // and it would still be open after the frame.
  Menu().MoveMusicPlayer();
  Menu().MoveMusicPlayer();
  Frame();
  EXPECT_FALSE(Player().IsOpen());
  EXPECT_FLOAT_EQ(Player().Position.Y, MusicPlayer::kClosedY);
  EXPECT_FALSE(Player().SongInfo.visible);
  EXPECT_FALSE(Player().musicButtons[3].visible);
  // The slide button stays when the rest of the player is hidden, as it is the way to open it
  // again.
  EXPECT_TRUE(Player().UpDownButton.visible);
  // A second frame without a request changes nothing, so the first frame used the request up.
  Frame();
  EXPECT_FALSE(Player().IsOpen());
  // The in-game slide uses the same places; each change of screen flips it.
  Menu().ShowGameScreen();
  Frame();
  EXPECT_TRUE(Player().IsOpen());
  EXPECT_FLOAT_EQ(Player().Position.Y, MusicPlayer::kOpenY);
  Menu().mainmenu();
  Frame();
  EXPECT_FALSE(Player().IsOpen());
}

TEST_F(ScreensTest, TheMinimapPointIsTheCursorInTheMinimapsRectangle) {
  Menu().ShowGameScreen();
  Frame();
  const Rect& map = Hud().mMinimap.GetRect();
  // The cases below are in pixels, so the layout is pinned first. The map is 136 pixels each way:
  // x = 50 gives (50 - 16) / 136 = 0.25, and y = 722 gives (722 - 620) / 136 = 0.75. v grows
  // downwards, and both edges belong to the range.
  ASSERT_EQ(map.left, 16);
  ASSERT_EQ(map.right, 152);
  ASSERT_EQ(map.top, 620);
  ASSERT_EQ(map.bottom, 756);
  struct Case {
    int32_t x, y;
    float u, v;
  };
  for (const Case& c :
       {Case{16, 620, 0, 0}, Case{84, 688, 0.5f, 0.5f}, Case{152, 756, 1, 1}, Case{50, 722, 0.25f, 0.75f}}) {
    MouseAt(c.x, c.y);
    const MinimapPoint point = Menu().GetMinimapPoint();
    EXPECT_FLOAT_EQ(point.u, c.u) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(point.v, c.v) << c.x << "," << c.y;
  }
}

TEST_F(ScreensTest, TheHudCoversOnlyWhatItShows) {
  Menu().ShowGameScreen();
  // One slot only, so there are places inside the queen container, but beside the slot, where the
  // world must still take the click.
  Menu().SetQueenSlot(0, 1, 0, 1.0f);
  Frame();
  Frame();
  struct Case {
    const char* what;
    int32_t x, y;
    bool over;
  };
  const Case cases[] = {
      {"a command cell", 890, 640, true},
      {"the minimap", 84, 688, true},
      {"the first queen slot", 70, 40, true},
      {"beside the only queen slot", 300, 40, false},
      {"the containers' own corner", 60, 95, false},
      {"the open world", 512, 300, false},
      {"the music buttons", 40, 590, true},
      {"between the panels", 158, 700, false},
  };
  for (const Case& c : cases) {
    MouseAt(c.x, c.y);
    EXPECT_EQ(Gui().MouseOverGui(), c.over) << c.what;
  }
  // Closing the player hides most of its widgets, and the point tested below must then fall
  // through to the world.
  Menu().MoveMusicPlayer();
  Frame();
  ASSERT_FALSE(Player().IsOpen());
  MouseAt(150, 600);
  EXPECT_FALSE(Gui().MouseOverGui()) << "the closed player's empty rectangle";
}

TEST_F(ScreensTest, ApplyTakesTheCheckBoxesAndGoesBackWhereTheOptionsCameFrom) {
  Menu().ChangeWindow("MainMenu");
  Menu().optionsscreen();
  Options& options = *Menu().mOptions;
  EXPECT_TRUE(options.ToolTips.Checked);
  // Changing the box alone does not touch the configuration; Apply copies it over. The tutorial's
  // box was left alone, and its setting stays true.
  options.ToolTips.Checked = false;
  Menu().Apply();
  EXPECT_FALSE(Logic().mConfig.ShowToolTips);
  EXPECT_TRUE(Logic().mConfig.ShowTutorial);
  EXPECT_TRUE(Menu().mMainMenu->visible);
  // During a match: back to the in-game menu, the HUD still under it.
  Logic().mInMenu = false;
  Menu().ShowGameScreen();
  Menu().showgmenu();
  Menu().optionsscreen();
  // Opening the options fills the boxes from the configuration, so the tool tips switched off
  // above come back unchecked.
  EXPECT_FALSE(options.ToolTips.Checked);
  options.Tutorial.Checked = false;
  Menu().Apply();
  EXPECT_FALSE(Logic().mConfig.ShowTutorial);
  EXPECT_TRUE(Menu().mInGameMenu->visible);
  // The options were opened from the main menu earlier in this test, so a return place kept from
  // that visit would show here.
  EXPECT_FALSE(Menu().mMainMenu->visible);
  Menu().optionsscreen();
  // The way back without Apply leads to the same menu.
  Menu().backOption();
  EXPECT_TRUE(Menu().mInGameMenu->visible);
  Menu().ShowCredits();
  EXPECT_TRUE(Menu().mCredits->visible);
}

TEST_F(ScreensTest, SetActiveShowsByIndexAndReportsAnIndexOffTheList) {
  // SetActive works on visibility alone: the HUD shows, but the current window's name stays empty.
  Menu().SetActive(MenuController::kHud, true);
  EXPECT_TRUE(Hud().visible);
  EXPECT_EQ(Menu().GetCurrentWindow(), "");
  Menu().SetActive(MenuController::kMusicPlayer, false);
  EXPECT_FALSE(Player().visible);
  // The list has ten windows, 0 to 9, so 10 is the first index past the end and -1 the one before
  // the start.
  for (int32_t index : {10, -1}) {
    const size_t mark = ConsoleLines().size();
    Menu().SetActive(index, true);
    EXPECT_EQ(LinesSince(mark), std::vector<std::string>{"SetActive: no window " + std::to_string(index)});
  }
}

TEST_F(ScreensTest, TheSetUpShowsRowsOptionsAndTheMapsPicture) {
  Game().SinglePlayer();
  PlayersScreen& players = SetUpScreen().mPlayers;
  EXPECT_EQ(players.Row(0).PlayerName.Text, "Main Player");
  // Rows count from 0 and the names of the bots from 1, so row 7 is bot 8.
  EXPECT_EQ(players.Row(7).PlayerName.Text, "Random Bot #8");
  EXPECT_EQ(players.Row(7).StartQueen.Icon, 19);
  EXPECT_EQ(players.Row(2).TeamColor.GetIcon(), 50);
  // The row number is the command number of both the name and the queen icon, so a command from
  // either can tell its row.
  EXPECT_EQ(players.Row(5).PlayerName.GetCommandNumber(), 5);
  EXPECT_EQ(players.Row(5).StartQueen.CommandNumber, 5);
  EXPECT_NEAR(players.Row(7).Position.Y - players.Row(0).Position.Y, 7 * PlayersScreen::kRowStep, 1e-5f);
  const size_t mark = ConsoleLines().size();
  // The rows end at 7. A row past them is reported on the console and not fatal.
  Menu().SetPlayerSlot(8, "Nobody", 16, Color(1, 1, 1, 1));
  EXPECT_EQ(LinesSince(mark), std::vector<std::string>{"SetPlayerSlot: no row 8"});
  GameOptions& game = SetUpScreen().mGameOptions;
  MapOptions& map = SetUpScreen().mMapOptions;
  EXPECT_EQ(map.MapName.Text, "LevelTwo");
  EXPECT_EQ(game.GameSpeed.Text, "Normal");
  EXPECT_EQ(game.GameTime.Text, "None");
  EXPECT_EQ(game.StartRes.Text, "5 Res.");
  // Neither number belongs to an option, so all six labels, on the map side and on the game side,
  // must keep their texts.
  for (int32_t option : {6, -1}) Menu().SetConfigText(option, "changed");
  for (TextLabel* label :
       {&map.MapName, &map.MapTile, &game.GameType, &game.GameSpeed, &game.GameTime, &game.StartRes}) {
    EXPECT_NE(label->Text, "changed");
  }
  Menu().SetMinimapImage("Textures/Terrain/CraterMap.png");
  Image& picture = SetUpScreen().mMinimap.Map;
  // The part of the texture that is drawn is set to the whole picture. The check for more than 1
  // further down keeps an empty texture from passing as a match.
  EXPECT_EQ(picture.TextureRect.right, static_cast<int32_t>(picture.texture.GetWidth()));
  EXPECT_EQ(picture.TextureRect.bottom, static_cast<int32_t>(picture.texture.GetHeight()));
  EXPECT_GT(picture.TextureRect.right, 1);
}

TEST_F(ScreensTest, GuisaveWritesEveryLayoutAndNamesAFileItCannotWrite) {
  namespace fs = std::filesystem;
  const std::vector<std::string> files = {
      "MainMenu",    "InGameMenu",  "Options",  "Credits",       "MainPrompt",  "GameConfigPrompt",
      "ToolWin",     "MusicPlayer", "Tutorial", "PlayersScreen", "PlayerSlot",  "GameOptions",
      "MapOptions",  "CMinimap",    "Minimap",  "ChatWindow",    "QueenSelect", "UnitDisplay",
      "CommandGrid", "InfoDisplay", "ResInfo",  "ToolTips"};
  // The game copy brings its own layouts, so they are removed first; a file found afterwards was
  // written by this save.
  for (const std::string& file : files) fs::remove("GUI/" + file + ".xml");
  // A directory in the file's place makes the write fail whatever rights the user has.
  fs::create_directory("GUI/Credits.xml");
  host->core->GetConsole().mInputLine = "guisave";
  host->core->GetConsole().Execute();
  // The files listed after Credits must be there too: one failed write does not stop the rest.
  for (const std::string& file : files) {
    if (file != "Credits") {
      EXPECT_TRUE(fs::is_regular_file("GUI/" + file + ".xml")) << file;
    }
  }
  EXPECT_EQ(ConsoleCount("Could not write GUI/Credits.xml"), 1u);
  size_t refused = 0;
  // rfind with position 0 tests for the start of the line, and its result adds 0 or 1. A total of
  // 1 means that no other file was refused.
  for (const std::string& line : ConsoleLines()) refused += line.rfind("Could not write", 0) == 0;
  EXPECT_EQ(refused, 1u);
}

TEST_F(ScreensTest, ADestroyedSecondControllerLeavesTheLogicModulesSlot) {
  // Kept from before the second controller exists, because the slot itself is what the test
  // doubts.
  MenuController* menu = &Menu();
  Cog* other = Cogs().CreateCog("MenuController");
  ASSERT_NE(other, nullptr);
  Cogs().DestroyCog(other);
  Frame();
  // Neither making nor destroying the second controller may clear or replace the pointer through
  // which the logic module finds its menu.
  EXPECT_EQ(LogicZaxel::Instance()->mMenu, menu);
}

}  // namespace
}  // namespace logictest
