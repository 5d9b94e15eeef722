// How the shipped screens look at 1024 x 768: each screen state with its
// texts at their longest, checked after two frames. Every visible widget
// lies on the screen; each text, measured with its font, fits its
// rectangle; no two visible buttons, cells or check boxes of one state
// overlap (a prompt over the others apart); a menu's buttons share their
// left edge and width; each text contrasts at least 4.5:1 with what is
// behind it (its pixels being those that change when the texts are taken
// away). The captures are kept under QV_ARTIFACTS.

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "Network/NetworkZaxel.h"
#include "ai/AIZaxel.h"
#include "graphics/GraphicsScene.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/GuiSystem.h"
#include "logic/LogicTestSupport.h"
#include "logic/screens/HudScreens.h"
#include "logic/screens/MenuScreens.h"
#include "logic/screens/MusicPlayer.h"
#include "logic/screens/SetupScreens.h"
#include "logic/screens/Tutorial.h"
#include "physics/PhysicsZaxel.h"
#include "support/BackBuffer.h"
#include "support/MatchModules.h"

namespace logictest {
namespace {

constexpr int kWidth = 1024, kHeight = 768;
const std::string kLongName = "WWWWWWWWWWWWWWWWWWW";  // 19 of the widest letter
// Seven lines, which FillHud puts in the tool tip to try its height.
const std::string kEnemyInfo =
    "Player: Random Bot #8\nType: Intelligent Queen\nNanites: 1000\nKills: 99\nStatus: Invulnerable\n"
    "Threat: Moderate\nThis unit is an Enemy!";

// The yes text is empty where a message offers a single answer.
struct Prompt {
  const char* message;
  const char* yes;
  const char* no;
};
// Every prompt the game shows.
const Prompt kPrompts[] = {{"Searching for Server", "Create Server", "Cancel"},
                           {"Set More Bots", "", "OK"},
                           {"Waiting for Server", "", "OK"},
                           {"You were disconnected", "", "OK"},
                           {"Times Up!", "", "OK"},
                           {"You have Lost!", "", "OK"},
                           {"You have Won!", "", "OK"}};

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. Black
// gives 0, white 1, and the grey 0x808080 about 0.22, not 0.5. Alpha is ignored.
double Luminance(uint32_t argb) {
  auto linear = [](uint32_t c) {
    const double v = static_cast<double>(c) / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear((argb >> 16) & 0xFF) + 0.7152 * linear((argb >> 8) & 0xFF) +
         0.0722 * linear(argb & 0xFF);
}

// The largest gap among red, green and blue, without alpha: 0x102030 against 0x152010 gives 32,
// from the blue channel.
int Difference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) {
    most = std::max(most,
                    std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  }
  return most;
}

// Rectangles that only share an edge do not overlap, as when one ends at 100 and the next starts
// there. An empty rectangle inside another would count, so callers drop those with HasArea first.
bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool HasArea(const Rect& r) { return r.right > r.left && r.bottom > r.top; }

std::string Describe(const Rect& r) {
  std::ostringstream text;
  text << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  return text.str();
}

// A drawn text: its widget, where it is drawn and how.
struct Text {
  std::string owner;
  // Points into the widget itself, so that ExpectContrast can blank the text and put it back; the
  // entry must not outlive the widget.
  std::string* text;
  Rect rect;
  int32_t font;
  int32_t mode;
};

// Each test brings the menus into one state, then calls CheckState or single checks. The checks
// walk the visible widgets anew each time, so nothing has to be registered when a state changes.
class ScreensLookTest : public LogicHostTest {
 protected:
  void SetUp() override {
    LogicHostTest::SetUp();
    Game().IntroClick();
    // The start's fade from black.
    Frames(105);
  }

  GuiSystem& Gui() { return *GraphicsZaxel::Instance()->GetGuiSystem(); }
  HudWindow& Hud() { return *Menu().mHudWindow; }

  // Pixels come row by row, and the comparisons index them as y * kWidth + x, so a back buffer of
  // another width would make them meaningless.
  std::vector<uint32_t> Capture() {
    uint32_t width = 0;
    std::vector<uint32_t> pixels = test::ReadBackBuffer(GraphicsZaxel::Instance()->GetDevice(), &width);
    EXPECT_EQ(width, static_cast<uint32_t>(kWidth));
    return pixels;
  }

  // Does nothing unless QV_ARTIFACTS is set, so the tests do not depend on the files. Alpha is
  // dropped, and each row takes 1024 * 3 bytes.
  void Keep(const std::vector<uint32_t>& pixels, const std::string& name) {
    const char* folder = std::getenv("QV_ARTIFACTS");
    if (!folder) return;
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() * 3);
    for (uint32_t p : pixels) rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    stbi_write_png((std::string(folder) + "/" + name + ".png").c_str(), kWidth, kHeight, 3, rgb.data(),
                   kWidth * 3);
  }

  // Every visible widget under the visible windows, with its window.
  void ForEachShown(const std::function<void(Widget*, Window*)>& visit) {
    // A hidden window is skipped before its children are looked at, so a visible child of a hidden
    // window is not reported.
    std::function<void(Window*)> walk = [&](Window* window) {
      for (Widget* child : window->GetChildren()) {
        if (!child->visible) continue;
        visit(child, window);
        if (auto* inner = dynamic_cast<Window*>(child)) walk(inner);
      }
    };
    // Top-level widgets are reported with a null window; the others come with their direct parent,
    // which ExpectNoOverlaps compares with the prompt.
    for (Widget* top : Menu().mWidgets.GetWidgets()) {
      if (!top->visible) continue;
      visit(top, nullptr);
      if (auto* window = dynamic_cast<Window*>(top)) walk(window);
    }
  }

  // The rectangle a check box's label is drawn in (right of its box).
  static Rect ToggleLabel(const Toggle& toggle) {
    const Rect& box = toggle.GetRect();
    // The label keeps the box's size and only moves. A box from (100, 100) to (300, 140) is 40
    // high, so it shifts by 30 and drops by 7, giving (130, 107) to (330, 147).
    const int32_t shift = static_cast<int32_t>(1.02f * 0.75f * static_cast<float>(box.bottom - box.top));
    const int32_t drop = static_cast<int32_t>(0.01f * kHeight);
    return {box.left + shift, box.top + drop, box.right + shift, box.bottom + drop};
  }

  // Labels bring their own font and alignment, while buttons are always centred and check boxes
  // use font 0 with wrapping. Empty texts are listed too, and the callers skip them.
  std::vector<Text> Texts() {
    std::vector<Text> texts;
    ForEachShown([&](Widget* widget, Window*) {
      if (auto* label = dynamic_cast<TextLabel*>(widget)) {
        texts.push_back({label->Name, &label->Text, label->GetRect(), label->Font, label->FontAlign});
      } else if (auto* button = dynamic_cast<Button*>(widget)) {
        texts.push_back({button->Name, &button->Text, button->GetRect(), button->Font, GuiSystem::kCentred});
      } else if (auto* toggle = dynamic_cast<Toggle*>(widget)) {
        texts.push_back({toggle->Name, &toggle->Text, ToggleLabel(*toggle), 0, GuiSystem::kWrapped});
      }
    });
    return texts;
  }

  // What the font needs for the text, drawn as the widget draws it.
  Rect Measure(const Text& text) {
    // A missing font is recorded as a failure here; the empty rectangle returned below then passes
    // the size checks, so it is reported just once for each measurement.
    d3dx9::ID3DXFont* font = Gui().GetFont(text.font);
    EXPECT_NE(font, nullptr) << text.owner;
    win32::RECT area{text.rect.left, text.rect.top, text.rect.right, text.rect.bottom};
    if (!font) return {};
    const uint32_t format = text.mode == GuiSystem::kCentred ? d3dx9::DT_CENTER | d3dx9::DT_VCENTER
                                                             : d3dx9::DT_WORDBREAK | d3dx9::DT_NOCLIP;
    // With DT_CALCRECT nothing is drawn and area is changed to the size needed. It works on a
    // copy, so the widget's rectangle stays as it was for the comparison.
    font->DrawTextA(nullptr, text.text->c_str(), -1, &area, format | d3dx9::DT_CALCRECT, 0);
    return {area.left, area.top, area.right, area.bottom};
  }

  void ExpectTextsFit(const std::string& state) {
    for (const Text& text : Texts()) {
      if (text.text->empty() || !HasArea(text.rect)) continue;
      const Rect needed = Measure(text);
      // Sizes are compared rather than edges, because centring may move the measured rectangle.
      EXPECT_LE(needed.right - needed.left, text.rect.right - text.rect.left)
          << state << ": " << text.owner << " \"" << *text.text << "\" is too wide";
      EXPECT_LE(needed.bottom - needed.top, text.rect.bottom - text.rect.top)
          << state << ": " << text.owner << " \"" << *text.text << "\" is too tall";
    }
  }

  void ExpectOnScreen(const std::string& state) {
    ForEachShown([&](Widget* widget, Window*) {
      auto* placed = dynamic_cast<RectWidget*>(widget);
      if (!placed) return;
      // A check box adds its label's rectangle, which can leave the screen on the right while the
      // box itself is still on it.
      std::vector<Rect> rects = {placed->GetRect()};
      if (auto* toggle = dynamic_cast<Toggle*>(widget)) rects.push_back(ToggleLabel(*toggle));
      // Right and bottom are exclusive, so a widget that fills the screen, ending at 1024 and 768,
      // passes.
      for (const Rect& r : rects) {
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= kWidth && r.bottom <= kHeight)
            << state << ": " << widget->Name << " at " << Describe(r);
      }
    });
  }

  // Clicks near an edge also scroll the view (the input controller's
  // ScrollWidth is 10), and its tests click the world at the screen's
  // centre and at (700, 450).
  void ExpectControlsClearOfEdges(const std::string& state, bool overTheWorld) {
    ForEachShown([&](Widget* widget, Window*) {
      auto* image = dynamic_cast<Image*>(widget);
      // An image counts as a control only if it sends a command; plain decoration may touch the
      // edges.
      const bool control = dynamic_cast<Button*>(widget) || dynamic_cast<IconCell*>(widget) ||
                           dynamic_cast<Toggle*>(widget) || (image && !image->Command.empty());
      if (!control) return;
      const Rect& r = static_cast<RectWidget*>(widget)->GetRect();
      if (!HasArea(r)) return;
      // The comparisons are strict: left and top start at 11, right reaches at most 1013 and
      // bottom at most 757.
      EXPECT_TRUE(r.left > 10 && r.top > 10 && r.right < kWidth - 10 && r.bottom < kHeight - 10)
          << state << ": " << widget->Name << " at " << Describe(r) << " is by an edge";
      if (!overTheWorld) return;
      // The first point works out to (512, 384). A control whose right edge is exactly 512 does
      // not cover it.
      for (auto [x, y] : {std::pair{kWidth / 2, kHeight / 2}, std::pair{700, 450}}) {
        EXPECT_FALSE(x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            << state << ": " << widget->Name << " at " << Describe(r) << " covers " << x << "," << y;
      }
    });
  }

  // The controls one click may reach, but those of a prompt over the rest.
  void ExpectNoOverlaps(const std::string& state, Window* modal) {
    // Group 1 holds the controls directly inside the modal window, group 0 the others. Pairs are
    // compared only within a group, so a prompt may lie over the screen behind it.
    std::vector<std::pair<std::string, Rect>> controls[2];
    ForEachShown([&](Widget* widget, Window* window) {
      if (!dynamic_cast<Button*>(widget) && !dynamic_cast<IconCell*>(widget) &&
          !dynamic_cast<Toggle*>(widget))
        return;
      const Rect& r = static_cast<RectWidget*>(widget)->GetRect();
      if (!HasArea(r)) return;
      controls[modal && window == modal ? 1 : 0].push_back({widget->Name, r});
      if (auto* toggle = dynamic_cast<Toggle*>(widget))
        controls[0].push_back({widget->Name + " label", ToggleLabel(*toggle)});
    });
    for (const auto& group : controls) {
      for (size_t i = 0; i < group.size(); ++i) {
        for (size_t j = i + 1; j < group.size(); ++j) {
          // A label overlaps its own box by design. It was added right after the box, so the box
          // is always the earlier of the pair.
          if (group[i].first + " label" == group[j].first) continue;
          EXPECT_FALSE(Overlap(group[i].second, group[j].second))
              << state << ": " << group[i].first << " " << Describe(group[i].second) << " and "
              << group[j].first << " " << Describe(group[j].second);
        }
      }
    }
  }

  void ExpectMenuColumn(const std::string& state, std::vector<Button*> buttons) {
    for (Button* button : buttons) {
      EXPECT_EQ(button->GetRect().left, buttons.front()->GetRect().left) << state << ": " << button->Name;
      EXPECT_EQ(button->GetRect().right, buttons.front()->GetRect().right) << state << ": " << button->Name;
    }
  }

  // The captures with and without every text; the pixels a text changes
  // are its own.
  void ExpectContrast(const std::string& state) {
    // The state needs drawn frames before the capture, or the first picture could still show the
    // previous one.
    Frames(2);
    const std::vector<uint32_t> with = Capture();
    Keep(with, state);
    std::vector<Text> texts = Texts();
    std::vector<std::string> kept;
    // kept follows the order of texts, so the same index restores each string below.
    for (Text& text : texts) {
      kept.push_back(*text.text);
      text.text->clear();
    }
    Frame();
    const std::vector<uint32_t> without = Capture();
    Keep(without, state + "_no_text");
    // The texts go back before anything is asserted, because the ASSERT below leaves the function
    // early and would otherwise leave the widgets blank.
    for (size_t i = 0; i < texts.size(); ++i) *texts[i].text = kept[i];
    Frame();
    for (size_t i = 0; i < texts.size(); ++i) {
      const Rect& r = texts[i].rect;
      if (kept[i].empty() || !HasArea(r)) continue;
      std::vector<std::pair<double, size_t>> changed;
      // The area is clamped to the screen, which keeps the index inside both captures even if a
      // widget sticks out.
      for (int y = std::max(0, r.top); y < std::min(kHeight, r.bottom); ++y) {
        for (int x = std::max(0, r.left); x < std::min(kWidth, r.right); ++x) {
          const size_t at = size_t(y) * kWidth + size_t(x);
          // Changes of up to 40 out of 255 are ignored, so faint glyph edges and small shifts in
          // the background are not taken for text.
          if (Difference(with[at], without[at]) > 40) {
            // The luminance gap comes first in the pair because the sort below orders by it.
            changed.push_back({std::fabs(Luminance(with[at]) - Luminance(without[at])), at});
          }
        }
      }
      // A text too close to its background also ends up here, since it changes too few pixels. The
      // remaining texts of the state are then not checked.
      ASSERT_GE(changed.size(), 8u) << state << ": " << texts[i].owner << " \"" << kept[i]
                                    << "\" draws nothing";
      // The glyphs' cores: the quarter of the pixels that changed most.
      std::sort(changed.rbegin(), changed.rend());
      // With 400 changed pixels the best 100 are averaged, and with 8 the minimum of 4 applies.
      // The smoothed edges, which blend text and background, would pull the ratio down.
      const size_t cores = std::max<size_t>(4, changed.size() / 4);
      double text = 0, back = 0;
      for (size_t k = 0; k < cores; ++k) {
        text += Luminance(with[changed[k].second]);
        back += Luminance(without[changed[k].second]);
      }
      text /= static_cast<double>(cores);
      back /= static_cast<double>(cores);
      // The lighter value is divided by the darker, so light on dark and dark on light are treated
      // alike. Luminances of 0.8 and 0.1 give 0.85 / 0.15, about 5.7, and pass; 0.4 and 0.1 give 3
      // and fail.
      const double ratio = (std::max(text, back) + 0.05) / (std::min(text, back) + 0.05);
      EXPECT_GE(ratio, 4.5) << state << ": " << texts[i].owner << " \"" << kept[i] << "\"";
    }
  }

  // The state's name labels the failures and also names the captures, so it must suit a file name
  // and be unique among the tests. The contrast check comes last because it blanks the texts and
  // draws further frames.
  void CheckState(const std::string& state, Window* modal = nullptr, bool overTheWorld = false) {
    Frames(2);
    ExpectOnScreen(state);
    ExpectControlsClearOfEdges(state, overTheWorld);
    ExpectTextsFit(state);
    ExpectNoOverlaps(state, modal);
    ExpectContrast(state);
  }

  void OpenMusicPlayer() {
    Menu().mMusicPlayer->SetSong("No MP3s in Music Folder!", 600000, 600000);
    Frame();  // a slide of a change of screen takes effect
    // The player is moved only while closed, so a test may call this whatever state it starts
    // from.
    if (!Menu().mMusicPlayer->IsOpen()) Menu().MoveMusicPlayer();
    Frame();
    ASSERT_TRUE(Menu().mMusicPlayer->IsOpen());
  }

  void FillHud() {
    Menu().ShowGameScreen();
    OpenMusicPlayer();
    // The eight slots go twice through the values 0 to 3, and the last argument rises in eighths
    // from 0.125 to 1.
    for (int32_t slot = 0; slot < 8; ++slot) Menu().SetQueenSlot(slot, slot % 4, 0, 0.125f * float(slot + 1));
    const char* commands[6] = {"Move", "Attack", "Stop", "Gather", "ReturnResource", "Fold"};
    const int32_t icons[6] = {8, 9, 10, 12, 15, 22};
    for (int32_t cell = 0; cell < 9; ++cell) {
      // Cells 0 to 5 get a command with its icon; cells 6 to 8 get icon 37 and no command.
      Menu().SetCommandButton(cell, cell < 6 ? icons[cell] : 37, cell < 6 ? commands[cell] : "", -1);
    }
    Menu().SetResourceIcons(3, 1, 2);
    Menu().SetUnitNanites(1000, 1000);
    Tutorial& tutorial = *Menu().mTutorial;
    // The longest text by character count stands for all the tutorial's pages. The list must not
    // be empty, since the result is used without a check.
    auto longest = std::max_element(tutorial.tutScreens.begin(), tutorial.tutScreens.end(),
                                    [](auto& a, auto& b) { return a.text.size() < b.text.size(); });
    tutorial.tutText.Text = longest->text;
    Menu().ShowToolTip({"Intelligent Queen", "", kEnemyInfo, ""});
  }
};

TEST_F(ScreensLookTest, TheMainMenuAndItsToolTip) {
  OpenMusicPlayer();
  MainMenu& menu = *Menu().mMainMenu;
  ExpectMenuColumn("main menu",
                   {&menu.SingleButton, &menu.MultiButton, &menu.TutorialButton, &menu.ExitButton});
  CheckState("main_menu");
  Menu().Enter(true, "SinglePlayer");
  ASSERT_TRUE(Menu().mToolWin->visible);
  CheckState("main_menu_tool_tip");
  // Every tip fits the window, line by line.
  ToolWin& tip = *Menu().mToolWin;
  // Every tip is only measured, without drawing a frame for each, so the whole table can be
  // covered; the contrast was checked on one tip above.
  for (const auto& [name, info] : Menu().GetToolTips()) {
    Menu().ShowToolTip(info);
    for (TextLabel* label : {&tip.CommandName, &tip.Key, &tip.Req, &tip.Des}) {
      // The tip's name is passed as the owner, so a missing font is reported against the tip being
      // measured.
      const Rect needed = Measure({name, &label->Text, label->GetRect(), label->Font, label->FontAlign});
      EXPECT_LE(needed.right - needed.left, label->GetRect().right - label->GetRect().left)
          << name << ": " << label->Text;
      EXPECT_LE(needed.bottom - needed.top, label->GetRect().bottom - label->GetRect().top)
          << name << ": " << label->Text;
    }
  }
}

TEST_F(ScreensLookTest, TheOptionsAndTheCredits) {
  Menu().optionsscreen();
  CheckState("options");
  Menu().ShowCredits();
  CheckState("credits");
}

TEST_F(ScreensLookTest, BothFormsOfThePromptAndEveryPrompt) {
  PromptWindow& prompt = *Menu().mMainPrompt;
  // Each message is shown in the one-answer form and checked only for size and place. The full
  // check follows once for each form.
  for (const Prompt& p : kPrompts) {
    Menu().ShowPrompt(p.message, p.yes, p.no, 1);
    Frames(2);
    ExpectTextsFit(p.message);
    ExpectOnScreen(p.message);
  }
  Menu().ShowPrompt(kPrompts[0].message, kPrompts[0].yes, kPrompts[0].no, 2);
  ExpectMenuColumn("prompt", {&prompt.Yes, &prompt.No});
  // No modal window is named, so the prompt's buttons are also compared with whatever other
  // controls are still visible.
  CheckState("prompt_two_answers");
  Menu().ShowPrompt(kPrompts[3].message, kPrompts[3].yes, kPrompts[3].no, 1);
  CheckState("prompt_one_answer");
}

TEST_F(ScreensLookTest, TheSetUpWithEightRowsAndTheChat) {
  Game().SinglePlayer();
  // Row 0 keeps what SinglePlayer put there. The others are named from "Random Bot # 2" to "Random
  // Bot # 8", and their third argument cycles through 16 to 19.
  for (int32_t row = 1; row < 8; ++row) {
    Menu().SetPlayerSlot(row, "Random Bot # " + std::to_string(row + 1), 16 + row % 4, PlayerColor(row + 1));
  }
  Logic().mMultiplayer = true;
  Menu().ShowConfigScreen();
  // Five lines of the widest name fill the chat, and the same name fills its input.
  for (int i = 0; i < 5; ++i) Menu().NetText(kLongName);
  Menu().SetChatInput(kLongName);
  for (auto [option, text] :
       {std::pair{2, "TeamAttack"}, std::pair{3, "Ultra Slow"}, std::pair{4, "30 Minutes"}}) {
    Menu().SetConfigText(option, text);
  }
  CheckState("set_up");
  // A name from another machine may take all nineteen characters.
  Menu().SetPlayerSlot(3, kLongName, 19, PlayerColor(4));
  // Only the fit is checked again, since the name's length is all that changed.
  Frames(2);
  ExpectTextsFit("set-up, a long name");
}

TEST_F(ScreensLookTest, TheHudWithAQueenABaseAndAResourceSelected) {
  FillHud();
  Menu().SetUnitInfo("Intelligent Queen", "Random Bot #8");
  Menu().ShowInfoPanels(true, false);
  Menu().SetPowerBars(0.9f, 0.5f, 0.3f);
  // The last argument is true because the HUD lies over the world, where its controls must leave
  // the two clicked points free.
  CheckState("hud_queen", nullptr, true);
  Menu().SetUnitInfo("Player Base", "Main Player");
  Menu().ShowInfoPanels(false, true);
  Menu().SetConstruction("Queen", 0.5f);
  CheckState("hud_base", nullptr, true);
  Menu().SetUnitInfo("AGR Resource", "Neutral");
  Menu().ShowInfoPanels(false, false);
  Menu().SetUnitNanites(0, 0);
  CheckState("hud_resource", nullptr, true);
  Menu().showgmenu();
  InGameMenu& menu = *Menu().mInGameMenu;
  ExpectMenuColumn("in-game menu", {&menu.ResumeGame, &menu.Options, &menu.MainMenu, &menu.ExitToWindows});
  // Here the world's points are not checked, so the menu may cover the centre of the screen.
  CheckState("in_game_menu");
}

// "guisave" rewrites the shipped layouts; a start from them shows the main
// menu where the shipped ones did.
TEST_F(ScreensLookTest, AStartFromSavedLayoutsShowsTheSameMainMenu) {
  SeedRandom(7);
  Frames(2);
  // Copied by value, because the menu it comes from is destroyed with the host further down.
  const Rect shipped = Menu().mMainMenu->GetRect();
  const std::vector<uint32_t> before = Capture();
  Keep(before, "main_menu_shipped");
  namespace fs = std::filesystem;
  // The shipped menu's time is the mark: files in the folder with a later time count as rewritten,
  // Config.xml excepted.
  const auto written = fs::last_write_time("GUI/MainMenu.xml");
  host->core->GetConsole().mInputLine = "guisave";
  host->core->GetConsole().Execute();
  size_t rewritten = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("GUI")) {
    rewritten += entry.path().filename() != "Config.xml" && entry.last_write_time() > written;
  }
  // The same number as the 21 layouts and the tool tips that screens_data_test.cpp reads.
  EXPECT_EQ(rewritten, 22u);

  // The old host has to go first; a plain assignment would build the new one while the old one was
  // still alive. The saved layouts stay on disk for the new start.
  host.reset();
  SeedRandom(7);
  ModuleFactories factories = test::MatchModules();
  host = std::make_unique<test::EngineHost>(factories);
  host->Start();
  host->core->GetStreamLoader().Load("Config/genesis.xml");
  Game().IntroClick();
  // SetUp's 105 frames and the 2 before the first capture make 107, so both menus are captured
  // after the same number of frames.
  Frames(107);
  // Compared as text, so that a failure prints both sets of coordinates.
  EXPECT_EQ(Describe(Menu().mMainMenu->GetRect()), Describe(shipped));
  const std::vector<uint32_t> after = Capture();
  Keep(after, "main_menu_saved");
  size_t differ = 0;
  for (int y = shipped.top; y < shipped.bottom; ++y) {
    for (int x = shipped.left; x < shipped.right; ++x) {
      // Each comparison adds 0 or 1. Only the menu's own rectangle is compared, and gaps of up to
      // 8 in a channel are let through.
      differ += Difference(before[size_t(y) * kWidth + size_t(x)], after[size_t(y) * kWidth + size_t(x)]) > 8;
    }
  }
  EXPECT_EQ(differ, 0u);
}

}  // namespace
}  // namespace logictest

namespace logictest {
namespace {

// A match looks down at the ground; back in the menus the view is the one
// the menus had before it, sky and horizon, not the floor of the sky cube.
TEST_F(ScreensLookTest, TheMainMenuAfterAMatchShowsTheSkyAgain) {
  Frames(2);
  // This capture must be taken before the match starts, as it is the view the menus are expected
  // to return to.
  const std::vector<uint32_t> before = Capture();
  Keep(before, "main_menu_first");
  StartMatch(2);
  Frames(3);
  Call("ResetGame");
  // The loading console slides away at its pace of real time.
  GraphicsScene* scene = GraphicsZaxel::Instance()->GetScene();
  // The number of frames needed depends on how fast they run, so the loop watches the offset. The
  // limit of 2000 ends the test with a failed comparison instead of a hang if the console never
  // leaves.
  for (int i = 0; i < 2000 && scene->mConsoleOffset > 0.0f; ++i) Frame();
  Frames(2);
  const std::vector<uint32_t> after = Capture();
  Keep(after, "main_menu_after_match");
  // The band above the main menu: only the sky is drawn there.
  const int top = Menu().mMainMenu->GetRect().top;
  // A band of 40 rows or fewer would leave too little sky for the shares below to mean much.
  ASSERT_GT(top, 40);
  size_t differ = 0, blue = 0, pixels = 0;
  for (int y = 0; y < top; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t was = before[size_t(y) * kWidth + size_t(x)];
      const uint32_t now = after[size_t(y) * kWidth + size_t(x)];
      differ += Difference(was, now) > 24;
      // Blue must exceed red by more than 40: blue 200 with red 150 counts, blue 200 with red 170
      // does not.
      blue += (now & 0xFF) > ((now >> 16) & 0xFF) + 40;
      ++pixels;
    }
  }
  // For a band 100 rows high there are 102400 pixels: more than 51200 must be blue, and fewer than
  // 2048 may differ from the first view.
  EXPECT_GT(blue, pixels / 2);
  EXPECT_LT(differ, pixels / 50);
}

}  // namespace
}  // namespace logictest
