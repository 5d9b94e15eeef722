// Every command the data sends is a named function of a cog that receives
// it: a screen widget's command goes to "Menu", where the game, input and
// menu controllers listen; a control map's command goes to the cog that
// owns the map. A misspelt command would do nothing, silently.

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "StagedGame.h"
#include "graphics/GraphicsCog.h"
#include "logic/GameController.h"
#include "logic/controllers/DevController.h"
#include "logic/input/InputController.h"
#include "logic/screens/MenuController.h"

namespace datatest {
namespace {

// The function tables of the cog types that own control maps or hear
// "Menu", by type name.
const std::map<std::string, const FunctionTable*>& Tables() {
  static const std::map<std::string, const FunctionTable*> tables = {
      {"GameController", &GameController::Class().mFunctions},
      {"InputController", &InputController::Class().mFunctions},
      {"MenuController", &MenuController::Class().mFunctions},
      {"DevController", &DevController::Class().mFunctions},
      {"GraphicsCog", &GraphicsCog::Class().mFunctions},
  };
  return tables;
}

std::vector<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

TEST(StagedCommands, EveryScreenCommandIsAFunctionOfAControllerOnMenu) {
  const char* const kMenuListeners[] = {"GameController", "InputController", "MenuController"};
  size_t commands = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GameDir() / "GUI")) {
    const std::string layout = entry.path().filename().string();
    for (const std::string& command :
         Matches(ReadFile(entry.path()), "<string name=\"Command\">([^<]*)</string>")) {
      if (command.empty()) continue;  // a cell that only shows something
      ++commands;
      bool heard = false;
      for (const char* type : kMenuListeners) heard = heard || Tables().at(type)->Has(command);
      EXPECT_TRUE(heard) << layout << " sends \"" << command << "\", which no controller on Menu has";
    }
  }
  EXPECT_GT(commands, 20u);
}

// Each control-map file a staged cog file names, with the cog's type.
std::map<std::string, std::string> ControlMapOwners() {
  std::map<std::string, std::string> owners;
  for (const std::string& file : StagedXmlFiles()) {
    const std::string text = ReadFile(GameDir() / file);
    const std::regex cog("<cog CogID=\"([^\"]+)\">([\\s\\S]*?)</cog>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), cog); it != std::sregex_iterator(); ++it) {
      const std::string body = (*it)[2];
      for (const std::string& map : Matches(body, "<string name=\"ControlMapFile\">([^<]*)</string>")) {
        owners[map] = (*it)[1];
      }
    }
  }
  return owners;
}

TEST(StagedCommands, EveryControlMapCommandIsAFunctionOfTheMapsOwner) {
  const std::map<std::string, std::string> owners = ControlMapOwners();
  for (const char* map : {"Controls.xml", "DevControls.xml"}) EXPECT_TRUE(owners.count(map)) << map;
  for (const auto& [map, owner] : owners) {
    ASSERT_TRUE(ExistsExactly(map)) << map;
    auto table = Tables().find(owner);
    ASSERT_NE(table, Tables().end()) << map << " belongs to " << owner << ", whose functions the test lacks";
    const std::string text = ReadFile(GameDir() / map);
    std::vector<std::string> commands = Matches(text, "<string name=\"CommandName\">([^<]*)</string>");
    const std::vector<std::string> move = Matches(text, "<string name=\"MoveCommand\">([^<]*)</string>");
    commands.insert(commands.end(), move.begin(), move.end());
    EXPECT_FALSE(commands.empty()) << map;
    for (const std::string& command : commands) {
      if (command.empty()) continue;
      EXPECT_TRUE(table->second->Has(command)) << map << " binds \"" << command << "\", which " << owner
                                               << " does not have";
    }
  }
}

}  // namespace
}  // namespace datatest
