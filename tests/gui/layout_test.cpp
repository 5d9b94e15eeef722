// GUI layout files: a screen written and read back, the positional reading
// (swapped elements, renamed members, self-closing members, short and long
// lists, out-of-order keys), the units a drawn screen saves in, and the
// files the GUI writes being well-formed XML.

#include <cstdlib>

#include "graphics/WidgetLayout.h"
#include "gui/GuiTestSupport.h"
#include "zaxel/BinaryStream.h"

namespace guitest {
namespace {

// A screen whose every member differs from its defaults.
void Fill(ProbeScreen& s) {
  // The markup characters force the writer to escape the name and the reader to turn it back.
  s.Name = "Probe & <Screen>";
  s.Alignment = 2;
  s.ScreenAlign = 2;
  // Position is in pixels and size is relative, so one round trip covers both units.
  s.Position = Pixel{true, 12, 34};
  s.Size = Pixel{false, 0.25f, 0.5f};
  s.WindowName = "Probe Window";
  s.TexColor = Color(0.1f, 0.2f, 0.3f, 0.4f);
  s.TextureRect = Rect{1, 2, 3, 4};
  s.texture.SetFileName("Textures/Controls.png");
  s.Press.Name = "Press";
  s.Press.Font = 2;
  s.Press.Texture = 1;
  s.Press.Text = "Go";
  s.Press.Command = "ProbePressed";
  s.Press.BackRect = Rect{0, 128, 256, 192};
  s.Press.ForeRect = Rect{256, 128, 512, 192};
  s.LabelA.Text = "Label text";
  s.LabelA.FontColor = Color(1, 0, 1, 1);
  s.LabelA.FontAlign = 1;
  s.LabelA.Font = 1;
  s.Cell.Icon = 12;
  s.Cell.Cell = 4;
  s.Cell.CommandNumber = 3;
  s.Cell.BaseColor = Color(0.5f, 0.5f, 0.5f, 1);
  s.Cell.SetCommand("CellPressed");
  s.Progress.Bar = 3;
  s.Progress.TexColor = Color(0, 1, 0, 1);
  s.Picture.FileName = "Textures/white.bmp";
  s.Picture.Command = "Picked";
  s.Check.Text = "Shadows";
  s.Check.ToggleCommand = "Shadows";
  s.Check.Checked = true;
}

class LayoutTest : public GuiHostTest {
 protected:
  // Returns the text as it stands on disk, so tests can edit it and feed it to Load, which
  // overwrites the same default file.
  std::string Saved(ProbeScreen& screen, const char* file = "GUI/Probe.xml") {
    SaveScreen(file, screen);
    return ReadText(file);
  }
  void Load(const std::string& text, ProbeScreen& screen) {
    WriteText("GUI/Probe.xml", text);
    LoadScreen("GUI/Probe.xml", screen);
  }
  // Only the first match is replaced. A pattern that is not found fails the test, so a change in
  // the written format cannot turn an edit into a silent no-op.
  static std::string Replace(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
};

TEST_F(LayoutTest, ScreenReadsBackWhatItWroteInTheSameUnits) {
  ProbeScreen written;
  Fill(written);
  std::string text = Saved(written);
  // xmllint runs through the shell and must be installed; the relative path counts from the
  // current folder, where the writer put the file.
  EXPECT_EQ(std::system("xmllint --noout GUI/Probe.xml"), 0) << text;
  EXPECT_EQ(std::system("xmllint --noout GUI/Config.xml"), 0);

  ProbeScreen read;
  Load(text, read);
  EXPECT_EQ(read.Name, written.Name);
  EXPECT_EQ(read.Alignment, 2);
  EXPECT_EQ(read.ScreenAlign, 2);
  // The units survive because neither screen has been drawn; drawing is what turns pixels into
  // relative values, as PixelPositionIsPlacedThenSavedRelative shows.
  EXPECT_TRUE(read.Position.Pixel);
  EXPECT_FLOAT_EQ(read.Position.Y, 34.0f);
  EXPECT_FALSE(read.Size.Pixel);
  EXPECT_FLOAT_EQ(read.Size.X, 0.25f);
  EXPECT_EQ(read.WindowName, "Probe Window");
  EXPECT_EQ(read.TexColor, written.TexColor);
  EXPECT_EQ(read.TextureRect, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(read.texture.GetFileName(), "Textures/Controls.png");
  EXPECT_EQ(read.Press.Text, "Go");
  EXPECT_EQ(read.Press.Font, 2);
  EXPECT_EQ(read.Press.Texture, 1);
  EXPECT_EQ(read.Press.ForeRect, written.Press.ForeRect);
  EXPECT_EQ(read.LabelA.FontColor, written.LabelA.FontColor);
  EXPECT_EQ(read.LabelA.FontAlign, 1);
  // The fixture set this through SetCommand, so the command text has to come back as the cell's
  // name.
  EXPECT_EQ(read.Cell.Name, "CellPressed");
  EXPECT_EQ(read.Cell.CommandNumber, 3);
  EXPECT_EQ(read.Cell.Cell, 4);
  EXPECT_EQ(read.Progress.Bar, 3);
  EXPECT_EQ(read.Picture.FileName, "Textures/white.bmp");
  EXPECT_EQ(read.Picture.Command, "Picked");
  EXPECT_TRUE(read.Check.Checked);
  EXPECT_EQ(read.Check.ToggleCommand, "Shadows");
  // Writing the copy again must give the same text, which also covers the written members not
  // compared one by one above.
  EXPECT_EQ(Saved(read, "GUI/Again.xml"), text);
}

TEST_F(LayoutTest, ReadingIsByPositionNotByName) {
  ProbeScreen written;
  Fill(written);
  // Fill gives both members 2, which would hide a swap, so they get different values here.
  written.Alignment = 1;
  written.ScreenAlign = 0;
  std::string text = Saved(written);
  // Swapped elements land in the members of their places.
  std::string swapped =
      Replace(Replace(text, "<int name=\"Alignment\">1</int>", "@A@"),
              "<int name=\"ScreenAlign\">0</int>", "<int name=\"Alignment\">1</int>");
  // The placeholder keeps the swap apart. Without it the text would hold two equal ScreenAlign
  // elements after the first step, and the second replacement would hit the wrong one and undo the
  // swap.
  swapped = Replace(swapped, "@A@", "<int name=\"ScreenAlign\">0</int>");
  ProbeScreen read;
  Load(swapped, read);
  // The first element now reads ScreenAlign 0, and its 0 lands in Alignment because that member is
  // read first.
  EXPECT_EQ(read.Alignment, 0);
  EXPECT_EQ(read.ScreenAlign, 1);
  // A renamed member is still read into its place.
  ProbeScreen renamed;
  Load(Replace(text, "name=\"LabelA\"", "name=\"Something\""), renamed);
  EXPECT_EQ(renamed.LabelA.Text, "Label text");
}

TEST_F(LayoutTest, EmptyElementsAndUnreadableValuesKeepWhatWasThere) {
  ProbeScreen written;
  Fill(written);
  std::string text = Saved(written);
  // The cut runs from the start of Cell to the start of Progress, so it relies on Progress being
  // written directly after Cell.
  size_t start = text.find("<serializable name=\"Cell\">");
  size_t end = text.find("<serializable name=\"Progress\">");
  std::string empty = text.substr(0, start) + "<serializable name=\"Cell\"/>" + text.substr(end);
  empty = Replace(empty, "<int name=\"Bar\">3</int>", "<int name=\"Bar\">three</int>");
  empty =
      Replace(empty, "<bool name=\"Checked\">true</bool>", "<bool name=\"Checked\">True</bool>");
  ProbeScreen read;
  Load(empty, read);
  EXPECT_EQ(read.Cell.Icon, 0);  // the default cell
  // Fill wrote 3 here; -1 is the default of a fresh cell, which shows that the self-closing
  // element left the member alone.
  EXPECT_EQ(read.Cell.CommandNumber, -1);
  EXPECT_EQ(read.Progress.Bar, 0);
  EXPECT_FALSE(read.Check.Checked);
  // A bad value is still consumed as an element, so the members after it do not shift by one
  // place.
  EXPECT_EQ(read.Check.Text, "Shadows");  // read after the bad values
  // An empty texture name leaves the window without a texture.
  ProbeScreen bare;
  Load(Replace(text, ">Textures/Controls.png</texture>", "></texture>"), bare);
  // Layout is run first because a texture is only a file name until then; the empty name must
  // still leave it unset afterwards.
  bare.Layout(*gui);
  EXPECT_FALSE(bare.texture.IsSet());
}

TEST_F(LayoutTest, MissingOrMisorderedContentEndsTheProgram) {
  ProbeScreen written;
  Fill(written);
  std::string text = Saved(written);
  ProbeScreen read;
  FatalError missing = test::ExpectFatal([&] { LoadScreen("GUI/Nothing.xml", read); });
  EXPECT_NE(missing.message.find("GUI/Nothing.xml"), std::string::npos);
  // With WindowName gone, the next element turns up where a string tag is expected. Positional
  // reading cannot skip ahead, so this is fatal, unlike an unreadable value inside the right tag.
  std::string shuffled = Replace(text, "<string name=\"WindowName\">Probe Window</string>", "");
  FatalError order = test::ExpectFatal([&] { Load(shuffled, read); });
  EXPECT_NE(order.message.find("XML File is not correct: StartFileTag!=ExpectedTag"),
            std::string::npos)
      << order.message;
}

class IconListTest : public GuiHostTest {
 protected:
  // The cells come in by value, so the caller's vector stays as it was and can start several
  // reads.
  std::vector<IconCell> Read(const std::string& list, std::vector<IconCell> cells) {
    WriteText("GUI/List.xml", "<?xml version=\"1.0\"?><Stream>" + list + "</Stream>");
    XMLReader reader;
    reader.Open("GUI/List.xml");
    ReadIconCellList(reader, "Icons", cells);
    reader.Close();
    return cells;
  }
  // The cell is produced by the real writer and cut out of its stream, from the unnamed
  // serializable tag to the closing Stream tag. The lists below therefore follow any change in the
  // cell's format.
  static std::string Cell(int icon) {
    IconCell cell;
    cell.Icon = icon;
    XMLWriter writer;
    writer.Open("GUI/Cell.xml");
    writer.Serialize(cell);
    writer.Close();
    std::string text = ReadText("GUI/Cell.xml");
    size_t start = text.find("<serializable>");
    return text.substr(start, text.rfind("</Stream>") - start);
  }
};

TEST_F(IconListTest, ListsResizeToTheirCountAndReadTheirCells) {
  std::vector<IconCell> three(3);
  three[0].Command = "kept";
  std::vector<IconCell> two = Read(
      "<list name=\"Icons\" size=\"2\" type=\"serializable\">" + Cell(40) + Cell(41) + "</list>",
      three);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].Icon, 40);
  EXPECT_EQ(two[1].Icon, 41);
  EXPECT_EQ(two[0].Command, "");  // the file gives every key of a cell
  // A count of 0 with a closing tag empties the list, whereas the self-closing form below is
  // passed over entirely: its size of 2 is ignored and the three cells remain.
  EXPECT_TRUE(Read("<list name=\"Icons\" size=\"0\" type=\"serializable\"></list>", three).empty());
  EXPECT_EQ(Read("<list name=\"Icons\" size=\"2\" type=\"serializable\"/>", three).size(), 3u);

  // Written and read again.
  std::vector<IconCell> cells(9);
  for (int i = 0; i < 9; ++i) cells[size_t(i)].Icon = 40 + i;
  XMLWriter writer;
  writer.Open("GUI/Grid.xml");
  WriteIconCellList(writer, "Icons", cells);
  writer.Close();
  EXPECT_EQ(std::system("xmllint --noout GUI/Grid.xml"), 0);
  XMLReader reader;
  reader.Open("GUI/Grid.xml");
  // The vector starts empty, so all nine cells have to come from the count in the file.
  std::vector<IconCell> back;
  ReadIconCellList(reader, "Icons", back);
  ASSERT_EQ(back.size(), 9u);
  EXPECT_EQ(back[8].Icon, 48);
}

TEST_F(IconListTest, ACountTheCellsDoNotMatchEndsTheProgram) {
  FatalError shortList = test::ExpectFatal([&] {
    // After two cells the reader still expects a third serializable and meets the closing list tag
    // instead, which is what the message names.
    Read("<list name=\"Icons\" size=\"3\" type=\"serializable\">" + Cell(1) + Cell(2) + "</list>",
         {});
  });
  EXPECT_NE(shortList.message.find("ExpectedTag list != serializable"), std::string::npos)
      << shortList.message;
  // A huge count is bounded before anything is made for it.
  FatalError huge = test::ExpectFatal([&] {
    // Four billion fits an unsigned 32-bit number but not a signed one, and resizing to it would
    // ask for a vast amount of memory before the first cell was read.
    Read("<list name=\"Icons\" size=\"4000000000\" type=\"serializable\">" + Cell(1) + "</list>",
         {});
  });
  EXPECT_NE(huge.message.find("XML File is not correct"), std::string::npos);
}

TEST_F(LayoutTest, PixelPositionIsPlacedThenSavedRelative) {
  ProbeScreen screen;
  screen.Show();
  screen.Alignment = 0;
  screen.Position = Pixel{true, 400, 300};
  screen.Size = Pixel{true, 200, 100};
  // Draw has to come before the hit tests and the save: it places the rectangle they use and
  // converts the stored pixels to fractions. Centred on (400, 300) with a size of 200 by 100, it
  // spans 300 to 500 and 250 to 350.
  screen.Draw(*gui, 0, 0);
  bool covered = false;
  screen.HitTest(covered, 300, 250);  // the rectangle's top-left corner
  EXPECT_TRUE(covered);
  // The flag is reset so that the second check cannot see the first call's hit. The left edge is
  // inclusive: 300 is inside, 299 is not.
  covered = false;
  screen.HitTest(covered, 299, 250);
  EXPECT_FALSE(covered);
  ProbeScreen read;
  Load(Saved(screen), read);
  EXPECT_FALSE(read.Position.Pixel);
  // 400 / 800 and 300 / 600 both give 0.5.
  EXPECT_FLOAT_EQ(read.Position.X, 0.5f);
  EXPECT_FLOAT_EQ(read.Position.Y, 0.5f);
}

TEST_F(LayoutTest, WidgetComponentStreamsItsConfigFile) {
  WidgetComp comp;
  comp.ConfigFile = "GUI/Menus.xml";
  XMLWriter writer;
  writer.Open("GUI/Comp.xml");
  // The cast makes the writer see a plain Component, so ConfigFile only gets into the file if the
  // call reaches the derived class.
  writer.Write("widgets", static_cast<const Component&>(comp));
  writer.Close();
  std::string text = ReadText("GUI/Comp.xml");
  EXPECT_NE(text.find("CompID=\"256\""), std::string::npos);
  WidgetComp read;
  XMLReader reader;
  reader.Open("GUI/Comp.xml");
  reader.Read("widgets", static_cast<Component&>(read));
  EXPECT_EQ(read.ConfigFile, "GUI/Menus.xml");

  BinaryStream out;
  comp.WriteBinary(out);
  BinaryStream in(out.Data());
  WidgetComp binary;
  binary.ReadBinary(in);
  EXPECT_EQ(binary.ConfigFile, "GUI/Menus.xml");
  // The length is passed explicitly because the bytes contain zeros; without it the string would
  // end at the first one and be empty. The component ID leads the binary form.
  EXPECT_EQ(out.Data().substr(0, 4), std::string("\x00\x01\x00\x00", 4));  // 256, little-endian
}

}  // namespace
}  // namespace guitest
