#pragma once
// What the game-logic tests share: a private copy of the staged game folder
// (its network ports moved so tests side by side never hear each other) and
// a host with the real graphics, physics, AI, network and logic modules,
// started in it with the game's genesis stream. The menu controller's list
// of calls and the console log (ZAXEL_LOG, every line) are what the tests
// read.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "logic/GameController.h"
#include "logic/LevelData.h"
#include "logic/LogicZaxel.h"
#include "logic/input/InputController.h"
#include "logic/screens/MenuController.h"
#include "support/EngineHost.h"

namespace logictest {

// A copy of the staged game under the temporary folder: folders the game
// only reads are linked, the rest copied; the game's ports are moved by
// the offset.
std::string MakeGameCopy(const std::string& name, int portOffset);
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

class LogicHostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A test that needs another real module (audio, IO) names it here.
  virtual void ChooseModules(ModuleFactories& factories) {}

  // One frame of the fixed clock.
  void Frame();
  void Frames(int count);
  GameController& Game() { return *LogicZaxel::Instance()->mGame; }
  MenuController& Menu() { return *LogicZaxel::Instance()->mMenu; }
  LogicZaxel& Logic() { return *LogicZaxel::Instance(); }
  CogControl& Cogs() { return host->core->GetCogControl(); }
  // Every console line since the host started.
  std::vector<std::string> ConsoleLines() const;
  bool ConsoleHas(const std::string& line) const;
  size_t ConsoleCount(const std::string& line) const;
  // The menu controller's calls since the last clear that start so.
  std::vector<std::string> MenuCalls(const std::string& prefix) const;

  // A single-player match of players 1 to count (the other slots closed),
  // on the level file.
  void StartMatch(int32_t players, const std::string& level = "Data/LevelTwo.xml");
  // The units of the match by kind.
  size_t CountUnits(int32_t kind) const;
  std::vector<uint32_t> UnitsOf(int32_t player) const;
  // Calls the function on "Game" as if the peer had sent it over the
  // network (sender 0: a local call), block made from the values.
  template <class... T>
  void CallFromPeer(int32_t sender, const std::string& function, const T&... values) {
    Param made(values...);
    Param block = Param::FromNetwork(made.data, made.NumParams, made.DataSize);
    CallAs(sender, function, block);
  }
  void CallAs(int32_t sender, const std::string& function, Param& block);
  void Call(const std::string& function) { host->core->CallFunction("Game", function); }

  std::unique_ptr<test::EngineHost> host;
  std::string folder;

 private:
  std::string mPrevious;
  std::string mLog;
};

}  // namespace logictest
