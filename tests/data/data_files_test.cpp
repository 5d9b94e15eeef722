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
#include "platform/fmod/Decoder.h"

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

// An MPEG audio stream's length by its frame headers: every frame from the
// first to the last (an ID3v2 tag before them and an ID3v1 tag after them
// are skipped), each of so many samples at the header's rate. Fails on a
// stream that stops being a run of whole frames.
struct FrameCount {
  bool whole = false;
  size_t frames = 0;
  double seconds = 0.0;
};

FrameCount CountFrames(const std::string& bytes) {
  static const int kRates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  // Kilobits per second by index, for version 1 layers I, II, III and
  // versions 2 and 2.5 layer I, then layers II and III.
  static const int kBitrates[5][16] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
  auto at = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  FrameCount count;
  size_t offset = 0;
  if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0) {
    offset = 10 + ((size_t{at(6)} & 0x7F) << 21 | (size_t{at(7)} & 0x7F) << 14 | (size_t{at(8)} & 0x7F) << 7 |
                   (size_t{at(9)} & 0x7F));
  }
  while (offset + 4 <= bytes.size()) {
    if (bytes.compare(offset, 3, "TAG") == 0 && bytes.size() - offset == 128) break;
    if (at(offset) != 0xFF || (at(offset + 1) & 0xE0) != 0xE0) return count;
    const int version = (at(offset + 1) >> 3) & 3;  // 0 2.5, 2 2, 3 1
    const int layer = 4 - ((at(offset + 1) >> 1) & 3);
    const int bitrateIndex = at(offset + 2) >> 4, rateIndex = (at(offset + 2) >> 2) & 3;
    const int padding = (at(offset + 2) >> 1) & 1;
    if (version == 1 || layer == 4 || rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15) return count;
    const int row = version == 3 ? layer - 1 : layer == 1 ? 3 : 4;
    const int bitrate = kBitrates[row][bitrateIndex] * 1000, rate = kRates[version][rateIndex];
    const int samples = layer == 1 ? 384 : layer == 2 || version == 3 ? 1152 : 576;
    const size_t length = layer == 1 ? static_cast<size_t>((12 * bitrate / rate + padding) * 4)
                                     : static_cast<size_t>(samples / 8 * bitrate / rate + padding);
    offset += length;
    ++count.frames;
    count.seconds += static_cast<double>(samples) / rate;
  }
  count.whole = count.frames > 0 && (offset == bytes.size() || bytes.size() - offset == 128);
  return count;
}

TEST(StagedData, EachSongLastsTwoToFourMinutesByItsFrameHeaders) {
  size_t songs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GameDir() / "Music")) {
    if (Lower(entry.path().extension().string()) != ".mp3") continue;
    ++songs;
    const FrameCount count = CountFrames(ReadFile(entry.path()));
    ASSERT_TRUE(count.whole) << entry.path() << ": not a run of whole frames after frame " << count.frames;
    EXPECT_GE(count.seconds, 120.0) << entry.path();
    EXPECT_LE(count.seconds, 240.0) << entry.path();
    // The game's decoder sees the same length (it leaves out the encoder's
    // delay and padding, a fraction of a second).
    int error = 0;
    std::unique_ptr<fsound::Decoder> decoder = fsound::OpenDecoder(entry.path().string(), &error);
    ASSERT_TRUE(decoder) << entry.path() << ": error " << error;
    EXPECT_NEAR(static_cast<double>(decoder->TotalFrames()) / decoder->Rate(), count.seconds, 0.25)
        << entry.path();
  }
  EXPECT_GT(songs, 0u);
}

}  // namespace
}  // namespace datatest
