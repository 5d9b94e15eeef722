// The screens' parts that need no engine: the music player's time text,
// what a bar shows, the chat history, the tool-tip file and the rows of a
// fixed number of cells.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "graphics/WidgetLayout.h"
#include "logic/screens/BarFraction.h"
#include "logic/screens/HudScreens.h"
#include "logic/screens/MusicPlayer.h"
#include "logic/screens/SetupScreens.h"
#include "logic/screens/ToolTips.h"
#include "logic/screens/Tutorial.h"
#include "support/EngineHost.h"
#include "zaxel/Console.h"

namespace {

// The stream is copied as raw bytes with no newline translation. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file,
// so it can be read back on the next line.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Leaves the Stream element open, so each document built on it must end with its own closing
// Stream tag.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Stream>";

TEST(MusicPlayerText, TimesReadAsMinutesAndTwoDigitSeconds) {
  struct Case {
    uint32_t time, length;
    const char* text;
  };
  // Times are in milliseconds and cut down to whole seconds, not rounded: 65000 is 65 seconds, or
  // 1:05, while 59999 still reads 0:59. Minutes are not padded and go past one digit, as 600000
  // gives 10:00.
  const Case cases[] = {
      {65000, 200000, "1:05 / 3:20"},    {0, 59999, "0:00 / 0:59"},    {0, 600000, "0:00 / 10:00"},
      {600000, 600000, "10:00 / 10:00"}, {9999, 61000, "0:09 / 1:01"},
  };
  for (const Case& c : cases) EXPECT_EQ(MusicPlayer::TimeText(c.time, c.length), c.text) << c.time;
}

TEST(MusicPlayerText, BeforeTheFirstSongTheTextNamesTheEmptyFolder) {
  MusicPlayer player;
  player.SongInfo.Text = "from the layout";
  player.UpdateText(0);
  EXPECT_EQ(player.SongInfo.Text, "Add MP3s to the Music Folder! 0:00 / 0:00");
  player.SetSong("No MP3s in Music Folder!", 600000, 600000);
  EXPECT_EQ(player.SongInfo.Text, "No MP3s in Music Folder! 10:00 / 10:00");
  // Only the elapsed time is passed here. The title and the 10:00 length must come from what
  // SetSong stored.
  player.UpdateText(65000);
  EXPECT_EQ(player.SongInfo.Text, "No MP3s in Music Folder! 1:05 / 10:00");
}

TEST(Bars, ShowTheirValueOverTheMaximumHeldToTheBar) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value, maximum, shown;
  };
  // A zero maximum has two outcomes: 0 of 0 is an empty bar, but 5 of 0 is a full one. 90 of 60
  // would be 1.5 and is held to 1, -3 of 10 is held to 0, and an infinite or NaN input shows an
  // empty bar.
  const Case cases[] = {{0, 0, 0},   {30, 60, 0.5f}, {5, 0, 1},   {-3, 10, 0},
                        {90, 60, 1}, {inf, 1, 0},    {nan, 1, 0}, {1, inf, 0}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(BarFraction(c.value, c.maximum), c.shown) << c.value << " / " << c.maximum;
  }
}

TEST(Chat, TheSixthLinePushesTheFirstOut) {
  ChatWindow chat;
  for (const char* line : {"a", "b", "c", "d", "e"}) chat.AddLine(line);
  EXPECT_EQ(chat.Lines.Text, "a\nb\nc\nd\ne\n");
  chat.AddLine("f");
  EXPECT_EQ(chat.Lines.Text, "b\nc\nd\ne\nf\n");
  EXPECT_EQ(chat.GetLineCount(), 5u);
  chat.EnterLine.Text = "typing";
  chat.Clear();
  EXPECT_EQ(chat.Lines.Text, "");
  EXPECT_EQ(chat.EnterLine.Text, "");
  // Clearing the text alone would not be enough: if the stored history had survived, the older
  // lines would come back with this one.
  chat.AddLine("g");
  EXPECT_EQ(chat.Lines.Text, "g\n");
}

// The arguments are pasted in without escaping, so they must not contain markup characters such as
// an ampersand or a less-than sign.
std::string Pair(const std::string& name, const std::string& command, const std::string& reqs,
                 const std::string& des, const std::string& key) {
  return "<pair><string>" + name + "</string><serializable><string name=\"CommandName\">" + command +
         "</string><string name=\"Reqs\">" + reqs + "</string><string name=\"Des\">" + des +
         "</string><string name=\"Short\">" + key + "</string></serializable></pair>";
}

TEST(ToolTipFile, ReadsInNameOrderKeepsTheFirstOfTwoAndWritesBack) {
  test::ScratchDir scratch;
  // The declared size counts the stored pairs, so it is 3 although the repeated Alpha leaves two
  // entries in the table. Zeta comes first in the file so that the order check on the rewritten
  // text means something.
  WriteFile("tips.xml", std::string(kHead) + "<map size=\"3\" type=\"pair\">" +
                            Pair("Zeta", "Z", "r", "d", "F") + Pair("Alpha", "first", "", "", "") +
                            Pair("Alpha", "second", "", "", "") + "</map></Stream>");
  ToolTipTable table;
  ReadToolTips("tips.xml", table);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table["Alpha"].CommandName, "first");
  EXPECT_EQ(table["Zeta"].Short, "F");
  ASSERT_TRUE(WriteToolTips("back.xml", table));
  ToolTipTable again;
  ReadToolTips("back.xml", again);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again["Zeta"].Des, "d");
  const std::string text = ReadFile("back.xml");
  EXPECT_LT(text.find("Alpha"), text.find("Zeta"));
}

TEST(ToolTipFile, AnEmptyTableIsAMapOfSizeZero) {
  test::ScratchDir scratch;
  // The table starts with an entry so that finding it empty later proves that reading replaces the
  // old contents and does not add to them.
  ToolTipTable table{{"Gone", {}}};
  WriteFile("empty.xml", std::string(kHead) + "<map size=\"0\" type=\"pair\"></map></Stream>");
  ReadToolTips("empty.xml", table);
  EXPECT_TRUE(table.empty());
  ASSERT_TRUE(WriteToolTips("written.xml", table));
  EXPECT_NE(ReadFile("written.xml").find("<map size=\"0\" type=\"pair\"></map>"), std::string::npos);
}

TEST(ToolTipFile, AFileThatCannotBeWrittenIsNamedOnTheConsole) {
  test::ScratchDir scratch;
  // A directory already holding the name makes opening a file there for writing fail.
  std::filesystem::create_directory("taken.xml");
  EXPECT_FALSE(WriteToolTips("taken.xml", ToolTipTable{}));
  EXPECT_EQ(GetConsole().GetLines().back(), "Could not write taken.xml");
}

// A list that announces more than the limit is read through and cut.
TEST(TutorialFile, HintsBeyondTheLimitAreDropped) {
  test::ScratchDir scratch;
  std::string hints;
  for (size_t i = 0; i < kMaxTutorialScreens + 5; ++i) {
    // Each hint carries its own position as iconIndex, so the check on the last one can tell which
    // hints were kept.
    hints += "<serializable><real name=\"dispDuration\">1</real><int name=\"iconIndex\">" +
             std::to_string(i) + "</int><string name=\"text\">h</string></serializable>";
  }
  // The value placed behind the list can only be read properly if the five surplus hints were
  // consumed too, and not left in the reader's way.
  WriteFile("hints.xml", std::string(kHead) + "<list name=\"tutScreens\" size=\"" +
                             std::to_string(kMaxTutorialScreens + 5) + "\" type=\"serializable\">" + hints +
                             "</list><real name=\"after\">7</real></Stream>");
  XMLReader reader;
  reader.Open("hints.xml");
  std::vector<TutorialScreen> screens;
  ReadValue(reader, "tutScreens", screens);
  float after = 0;
  reader.Read("after", after);
  reader.Close();
  ASSERT_EQ(screens.size(), kMaxTutorialScreens);
  EXPECT_EQ(screens.back().iconIndex, static_cast<int32_t>(kMaxTutorialScreens) - 1);
  EXPECT_EQ(after, 7.0f);
}

// The grid keeps nine cells whatever its file holds, and says so.
TEST(FixedCellRows, ExtraCellsAreDroppedAndMissingOnesDefaultWithALineNamingTheFile) {
  test::ScratchDir scratch;
  // A default grid is written out first, so its text serves as the template for the grid files
  // below and follows whatever form the writer produces.
  CommandGrid written;
  ASSERT_TRUE(WriteScreenFile("nine.xml", written));
  const std::string nine = ReadFile("nine.xml");
  const std::string item = "<serializable><string name=\"Name\">Default</string>";
  const size_t listStart = nine.find("<list");
  const size_t first = nine.find(item, listStart);
  const size_t second = nine.find(item, first + 1);
  const size_t listEnd = nine.find("</list>");
  // Runs from the start of the first cell to the start of the second, so it takes in the whole
  // element and whatever separates the two.
  const std::string cell = nine.substr(first, second - first);
  // A row of count cells named c0, c1, ...
  auto gridFile = [&](int count) {
    std::string cells;
    for (int i = 0; i < count; ++i) {
      std::string named = cell;
      // Seven is the length of "Default". The first match is the cell's Name, because the template
      // begins with that element.
      named.replace(named.find("Default"), 7, "c" + std::to_string(i));
      cells += named;
    }
    // Keeps the text before the list, writes a new opening tag with the wanted size, and takes the
    // closing tag and the rest from the template.
    return nine.substr(0, listStart) + "<list name=\"Icons\" size=\"" + std::to_string(count) +
           "\" type=\"serializable\">" + cells + nine.substr(listEnd);
  };
  struct Case {
    int count;
    const char* last;
    bool reported;
  };
  for (const Case& c : {Case{9, "c8", false}, Case{12, "c8", true}, Case{5, "Default", true}}) {
    WriteFile("grid.xml", gridFile(c.count));
    // A marker line: if loading reports nothing, it is still the last line on the console.
    GetConsole().AddLine("before");
    CommandGrid grid;
    LoadScreen("grid.xml", grid);
    EXPECT_EQ(grid.Icons[8].Name, c.last) << c.count;
    // Index 4 is the last cell that even the five-cell file supplies, so it must be loaded in each
    // case, while index 8 falls back to "Default" there.
    EXPECT_EQ(grid.Icons[4].Name, "c4") << c.count;
    EXPECT_EQ(grid.GetChildren().size(), CommandGrid::kCells);
    const std::string line = GetConsole().GetLines().back();
    if (c.reported) {
      EXPECT_EQ(line, "grid.xml: Icons holds " + std::to_string(c.count) + " cells, not 9");
    } else {
      EXPECT_EQ(line, "before");
    }
  }
}

}  // namespace
