/*
 * Gives each test its own copy of the game folder with an engine running in it, and helpers to
 * start a match, run frames and read results. SetUp makes the copy, changes into it and then
 * starts the host; TearDown stops the host before it leaves and deletes the folder. The helpers
 * reach the game through the module singletons, so they work only between the two. Console output
 * is read back from a log file in the copy.
 */
#include "logic/LogicTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "ai/AIZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "logic/units/SelectComp.h"
#include "physics/PhysicsZaxel.h"
#include "platform/win32/Win32.h"
#include "support/MatchModules.h"

namespace fs = std::filesystem;

namespace logictest {

std::string ReadText(const std::string& path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
  // not an error.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const std::string& path, const std::string& text) {
  fs::path parent = fs::path(path).parent_path();
  // A bare file name has an empty parent, for which there is nothing to create.
  if (!parent.empty()) fs::create_directories(parent);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string MakeGameCopy(const std::string& name, int portOffset) {
  const fs::path game = std::getenv("QV_GAME_DIR") ? std::getenv("QV_GAME_DIR") : ".";
  // The process id keeps test processes that run side by side out of each other's folders.
  const fs::path copy = fs::temp_directory_path() / ("qv_logic_" + name + "_" + std::to_string(getpid()));
  fs::remove_all(copy);
  fs::create_directories(copy);
  // Written while the game runs (GUI/Config.xml) or changed here (Data/).
  const std::set<std::string> copied = {"GUI", "Data", "Config"};
  for (const fs::directory_entry& entry : fs::directory_iterator(game)) {
    const std::string leaf = entry.path().filename().string();
    // Only folders outside the set are linked. Top-level files are copied along with the set, so
    // edits to them stay in the copy.
    if (entry.is_directory() && !copied.count(leaf)) {
      fs::create_directory_symlink(entry.path(), copy / leaf);
    } else {
      fs::copy(entry.path(), copy / leaf, fs::copy_options::recursive);
    }
  }
  for (const char* file : {"Data/NetController.xml", "Data/NetAd.xml"}) {
    std::string text = ReadText((copy / file).string());
    // The brackets around the number make only a whole element value match; with an offset of 300,
    // 5551 becomes 5851. The ports are replaced one after another, so the offset must not turn one
    // into a later one: with 1, 5551 would become 5552 and be replaced again.
    for (int port : {5551, 5552, 5553}) {
      text = std::regex_replace(text, std::regex(">" + std::to_string(port) + "<"),
                                ">" + std::to_string(port + portOffset) + "<");
    }
    WriteText((copy / file).string(), text);
  }
  return copy.string();
}

void LogicHostTest::SetUp() {
  char buffer[4096];
  if (getcwd(buffer, sizeof(buffer))) mPrevious = buffer;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  folder = MakeGameCopy(std::string(info->test_suite_name()) + "_" + info->name(), 300);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  mLog = folder + "/console.log";
  // Set before the host is built and removed once the genesis stream is read, so that it names the
  // log of this host alone.
  setenv("ZAXEL_LOG", mLog.c_str(), 1);
  ModuleFactories factories = test::MatchModules();
  // The hook for a derived fixture to swap modules; it must run before the host takes the
  // factories.
  ChooseModules(factories);
  host = std::make_unique<test::EngineHost>(factories);
  host->Start();
  host->core->ReadGenesisStream();
  unsetenv("ZAXEL_LOG");
  // The helpers use these pointers without checking them, so a failed start ends the test here.
  ASSERT_NE(LogicZaxel::Instance()->mGame, nullptr);
  ASSERT_NE(LogicZaxel::Instance()->mMenu, nullptr);
  ASSERT_NE(LogicZaxel::Instance()->mInput, nullptr);
}

void LogicHostTest::TearDown() {
  host.reset();
  // The copy is deleted only after the process has left it. If the earlier folder is unknown or
  // cannot be entered, the copy stays. The error code keeps a failed delete from throwing.
  if (!mPrevious.empty() && chdir(mPrevious.c_str()) == 0) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
}

void LogicHostTest::Frame() {
  win32::PumpMessage();
  host->RunFrames(1);
}

void LogicHostTest::Frames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

std::vector<std::string> LogicHostTest::ConsoleLines() const {
  // Lines may still be queued; without the flush the file would lack the latest ones.
  host->core->GetConsole().FlushQueued();
  std::vector<std::string> lines;
  std::istringstream text(ReadText(mLog));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

bool LogicHostTest::ConsoleHas(const std::string& line) const { return ConsoleCount(line) > 0; }

size_t LogicHostTest::ConsoleCount(const std::string& line) const {
  size_t count = 0;
  // Counts whole lines only, unlike MenuCalls, which matches by prefix.
  for (const std::string& current : ConsoleLines()) count += current == line ? 1 : 0;
  return count;
}

std::vector<std::string> LogicHostTest::MenuCalls(const std::string& prefix) const {
  std::vector<std::string> calls;
  for (const std::string& call : LogicZaxel::Instance()->mMenu->GetRecordedCalls()) {
    if (call.rfind(prefix, 0) == 0) calls.push_back(call);
  }
  return calls;
}

void LogicHostTest::StartMatch(int32_t players, const std::string& level) {
  GameController& game = Game();
  game.SinglePlayer();
  // Set after SinglePlayer and before StartGame, so that the match starts on the requested level.
  game.mSettings.mMapFile = level;
  // A bot slot closes on a click.
  for (int32_t slot = players + 1; slot <= GameController::kLastSlot; ++slot) game.SlotClick(slot - 1);
  game.StartGame();
  Frame();
}

size_t LogicHostTest::CountUnits(int32_t kind) const {
  size_t count = 0;
  for (const auto& [id, select] : LogicZaxel::Instance()->mGame->GetUnits()) count += select->kind == kind;
  return count;
}

std::vector<uint32_t> LogicHostTest::UnitsOf(int32_t player) const {
  std::vector<uint32_t> ids;
  for (const auto& [id, select] : LogicZaxel::Instance()->mGame->GetUnits()) {
    if (select->player == player) ids.push_back(id);
  }
  return ids;
}

void LogicHostTest::CallAs(int32_t sender, const std::string& function, Param& block) {
  NetController* net = NetworkZaxel::Instance()->FindNetController();
  ASSERT_NE(net, nullptr);
  // The sender applies to this one call and is set back to 0 below, so later calls do not count as
  // this player's.
  net->SetCallSender(sender);
  // As the controller runs a call that arrived: the check of its values first.
  if (NetworkZaxel::Instance()->GetNetFunctions().Check("Game", function, block)) {
    host->core->CallFunction("Game", function, block);
  }
  net->SetCallSender(0);
}

}  // namespace logictest
