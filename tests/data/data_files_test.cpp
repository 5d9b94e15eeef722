// Every file the game opens by a name that a data file or a table in the
// code holds is in the staged game under exactly that name: the game runs
// on a case-sensitive file system and never opens a file by another case.

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>

#include "StagedGame.h"
#include "logic/GameController.h"
#include "logic/IntroFlock.h"
#include "logic/controllers/AudioController.h"
#include "logic/units/Base.h"
#include "logic/units/Queen.h"
#include "logic/units/Resource.h"
#include "logic/units/UnitActions.h"

namespace datatest {
namespace {

// The endings of the names the game opens as files.
bool NamesAFile(const std::string& value) {
  static const char* const kEndings[] = {".xml", ".zmf", ".zm",  ".3ds", ".png",
                                         ".bmp", ".dds", ".fx", ".ogg", ".mp3"};
  const std::string lower = Lower(value);
  for (const char* ending : kEndings) {
    const std::string tail(ending);
    if (lower.size() > tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0) return true;
  }
  return false;
}

std::string DecodeEntities(std::string text) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities) {
    for (size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::strlen(entity), plain);
  }
  return text;
}

// The text values of an XML document.
std::vector<std::string> TextValues(const std::string& document) {
  std::vector<std::string> values;
  static const std::regex text(">([^<>]+)<");
  for (auto it = std::sregex_iterator(document.begin(), document.end(), text); it != std::sregex_iterator();
       ++it) {
    std::string value = DecodeEntities((*it)[1]);
    const size_t first = value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) continue;
    values.push_back(value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1));
  }
  return values;
}

// The layer texture the terrain generator writes at every level load.
constexpr const char* kWrittenByTheGame = "Output.bmp";

TEST(StagedData, EveryFileAnXmlFileNamesIsThereUnderExactlyThatName) {
  const std::vector<std::string> files = StagedXmlFiles();
  ASSERT_FALSE(files.empty()) << GameDir();
  size_t checked = 0;
  for (const std::string& file : files) {
    for (const std::string& value : TextValues(ReadFile(GameDir() / file))) {
      if (!NamesAFile(value) || NormalPath(value) == kWrittenByTheGame) continue;
      ++checked;
      EXPECT_TRUE(ExistsExactly(value)) << file << " names \"" << value << "\"";
    }
  }
  // The genesis stream alone names five files: a reader that finds none
  // checks nothing.
  EXPECT_GT(checked, 5u);
}

TEST(StagedData, EveryFileTheCodeTablesNameIsThereUnderExactlyThatName) {
  std::vector<std::string> named = AudioController::SoundFiles();
  for (const auto& more : {Queen::NamedFiles(), Base::NamedFiles(), Resource::NamedFiles(), GameController::UnitFiles(),
                           GameController::IntroFiles()}) {
    named.insert(named.end(), more.begin(), more.end());
  }
  named.insert(named.end(), {IntroFlock::kLogoMesh, IntroFlock::kTeamLogoMesh, FoldAction::kFoldMesh,
                             BuildQueenAction::kBuildMesh});
  for (const std::string& name : named) EXPECT_TRUE(ExistsExactly(name)) << "\"" << name << "\"";
}

TEST(StagedData, TheSoundsAreOggStreamsAndTheMusicFolderHoldsSongs) {
  size_t sounds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GameDir() / "SFX")) {
    EXPECT_EQ(entry.path().extension(), ".ogg") << entry.path();
    EXPECT_EQ(ReadFile(entry.path()).substr(0, 4), "OggS") << entry.path();
    ++sounds;
  }
  EXPECT_EQ(sounds, 38u);
  size_t songs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GameDir() / "Music")) {
    const std::string head = ReadFile(entry.path()).substr(0, 3);
    const bool mp3 = head == "ID3" || (head.size() == 3 && static_cast<unsigned char>(head[0]) == 0xFF &&
                                       (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0);
    EXPECT_TRUE(mp3) << entry.path();
    songs += Lower(entry.path().extension().string()) == ".mp3";
  }
  EXPECT_GE(songs, 2u);
}

}  // namespace
}  // namespace datatest
