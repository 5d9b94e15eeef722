// The shipped screens (data/GUI): every layout read and written again
// without drawing gives the same bytes; names fit the 20-byte fields;
// every command a widget sends has a tool tip, and each tip names the key
// Controls.xml binds to that command, or none.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "graphics/WidgetLayout.h"
#include "logic/screens/HudScreens.h"
#include "logic/screens/MenuScreens.h"
#include "logic/screens/MusicPlayer.h"
#include "logic/screens/SetupScreens.h"
#include "logic/screens/ToolTips.h"
#include "logic/screens/Tutorial.h"
#include "support/EngineHost.h"

namespace {

const std::string kData = QV_DATA_DIR;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every layout file with a window of its class.
std::vector<std::pair<std::string, std::function<std::unique_ptr<ScreenWindow>()>>> Layouts() {
  auto make = [](auto tag) {
    return [] { return std::unique_ptr<ScreenWindow>(new typename decltype(tag)::type()); };
  };
  return {
      {"MainMenu", make(std::type_identity<MainMenu>())},
      {"InGameMenu", make(std::type_identity<InGameMenu>())},
      {"Options", make(std::type_identity<Options>())},
      {"Credits", make(std::type_identity<Credits>())},
      {"MainPrompt", make(std::type_identity<PromptWindow>())},
      {"GameConfigPrompt", make(std::type_identity<PromptWindow>())},
      {"ToolWin", make(std::type_identity<ToolWin>())},
      {"MusicPlayer", make(std::type_identity<MusicPlayer>())},
      {"Tutorial", make(std::type_identity<Tutorial>())},
      {"PlayersScreen", make(std::type_identity<PlayersScreen>())},
      {"PlayerSlot", make(std::type_identity<PlayerSlot>())},
      {"GameOptions", make(std::type_identity<GameOptions>())},
      {"MapOptions", make(std::type_identity<MapOptions>())},
      {"CMinimap", make(std::type_identity<MinimapWindow>())},
      {"Minimap", make(std::type_identity<MinimapWindow>())},
      {"ChatWindow", make(std::type_identity<ChatWindow>())},
      {"QueenSelect", make(std::type_identity<QueenSelect>())},
      {"UnitDisplay", make(std::type_identity<UnitDisplay>())},
      {"CommandGrid", make(std::type_identity<CommandGrid>())},
      {"InfoDisplay", make(std::type_identity<InfoDisplay>())},
      {"ResInfo", make(std::type_identity<ResInfo>())},
  };
}

std::string LayoutFile(const std::string& name) { return kData + "/GUI/" + name + ".xml"; }

void Walk(Widget* widget, const std::function<void(Widget*)>& visit) {
  visit(widget);
  if (auto* window = dynamic_cast<Window*>(widget)) {
    for (Widget* child : window->GetChildren()) Walk(child, visit);
  }
}

TEST(ShippedLayouts, ReadAndWrittenUndrawnTheyKeepTheirBytes) {
  test::ScratchDir scratch;
  for (auto& [name, make] : Layouts()) {
    std::unique_ptr<ScreenWindow> screen = make();
    LoadScreen(LayoutFile(name), *screen);
    ASSERT_TRUE(WriteScreenFile(name + ".xml", *screen));
    EXPECT_EQ(ReadFile(name + ".xml"), ReadFile(LayoutFile(name))) << name;
  }
  ToolTipTable tips;
  ReadToolTips(LayoutFile("ToolTips"), tips);
  ASSERT_TRUE(WriteToolTips("ToolTips.xml", tips));
  EXPECT_EQ(ReadFile("ToolTips.xml"), ReadFile(LayoutFile("ToolTips")));
}

TEST(ShippedLayouts, TheFixedRowsHoldTheirCountsAndNamesFitTheirFields) {
  for (auto& [name, make] : Layouts()) {
    std::unique_ptr<ScreenWindow> screen = make();
    LoadScreen(LayoutFile(name), *screen);
    const std::string text = ReadFile(LayoutFile(name));
    for (const char* row : {"Icons", "ResIcons"}) {
      if (text.find(std::string("<list name=\"") + row + "\"") != std::string::npos) {
        EXPECT_NE(text.find(std::string("<list name=\"") + row + "\" size=\"9\""), std::string::npos) << name;
      }
    }
    Walk(screen.get(),
         [&](Widget* widget) { EXPECT_LE(widget->Name.size(), 19u) << name << " " << widget->Name; });
  }
  EXPECT_NE(ReadFile(LayoutFile("MusicPlayer")).find("<list name=\"musicButtons\" size=\"7\""),
            std::string::npos);
}

// The command each key of the game's control map sends, and its key.
std::map<std::string, std::string> BoundKeys() {
  std::map<std::string, std::string> keys;
  const std::string text = ReadFile(kData + "/Controls.xml");
  const std::regex binding(
      "<string name=\"CommandName\">([^<]*)</string><string name=\"ButtonName\">([^<]*)</string>");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), binding); it != std::sregex_iterator();
       ++it) {
    keys[(*it)[1]] = (*it)[2];
  }
  return keys;
}

TEST(ShippedToolTips, EveryCommandHasATipThatNamesItsKeyOrNone) {
  ToolTipTable tips;
  ReadToolTips(LayoutFile("ToolTips"), tips);
  // The name of every widget that sends a command, and the command.
  std::map<std::string, std::string> commands;
  for (auto& [name, make] : Layouts()) {
    if (name == "ToolWin") continue;  // its icon only decorates the tip itself
    std::unique_ptr<ScreenWindow> screen = make();
    LoadScreen(LayoutFile(name), *screen);
    Walk(screen.get(), [&](Widget* widget) {
      std::string command;
      if (auto* button = dynamic_cast<Button*>(widget)) command = button->Command;
      if (auto* cell = dynamic_cast<IconCell*>(widget))
        command = cell->Command.empty() ? cell->Name : cell->Command;
      if (auto* image = dynamic_cast<Image*>(widget)) command = image->Command;
      if (dynamic_cast<Toggle*>(widget)) command = widget->Name;
      if (!command.empty() && widget->Name != "Default") commands[widget->Name] = command;
    });
  }
  // The grid's commands take the cells' names at run time, as do the
  // queen slots.
  for (const char* command : {"Move", "Attack", "Stop", "Gather", "ReturnResource", "Suicide", "DefenseOrb",
                              "Fold", "Cancel", "ChooseQueen"}) {
    commands[command] = command;
  }
  // A prompt's lone button goes by its own name and still answers "PromptNo".
  commands[PromptWindow::kAloneName] = "PromptNo";
  const std::map<std::string, std::string> keys = BoundKeys();
  ASSERT_EQ(keys.size(), 33u);
  for (const auto& [name, command] : commands) {
    auto tip = tips.find(name);
    ASSERT_NE(tip, tips.end()) << name << " has no tool tip";
    EXPECT_FALSE(tip->second.CommandName.empty()) << name;
    EXPECT_FALSE(tip->second.Des.empty()) << name;
    auto key = keys.find(command);
    EXPECT_EQ(tip->second.Short, key == keys.end() ? "" : key->second) << name << " sends " << command;
  }
  // Every tip belongs to something on the screens.
  for (const auto& [name, tip] : tips) EXPECT_TRUE(commands.count(name)) << name << " shows on nothing";
}

}  // namespace
