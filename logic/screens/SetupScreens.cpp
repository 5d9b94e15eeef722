/*
 * Builds the game set-up screen from separate windows, each with its own layout file, inside a
 * container that has none. GameSetupWindow::Load fills the parts in turn and shows them, and
 * SaveLayout writes the same files back. The player rows are a special case: they share one file,
 * so LoadRows gives each its own number and height after reading, and SaveRows writes only the
 * first. ChatWindow keeps its recent lines in a small history and rebuilds the visible text from
 * it on each new line.
 */
#include "logic/screens/SetupScreens.h"

#include "logic/screens/ScreenFields.h"

// ---- PlayerSlot ----

// A row shows from the start; only the screens themselves start hidden.
PlayerSlot::PlayerSlot() {
  Show();
  AddChild(&PlayerName);
  AddChild(&TeamColor);
  AddChild(&StartQueen);
}

template <class A>
void PlayerSlot::Fields(A& a) {
  a("PlayerName", PlayerName);
  a("TeamColor", TeamColor);
  a("StartQueen", StartQueen);
}

void PlayerSlot::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void PlayerSlot::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// ---- PlayersScreen ----

PlayersScreen::PlayersScreen() {
  AddChild(&PlayerHeader);
  AddChild(&QueenHeader);
  AddChild(&ColorHeader);
  // mRows owns the rows, while the child list gets bare pointers. The rows are missing from Fields
  // because their layout comes from LoadRows, not from this screen's file.
  for (std::unique_ptr<PlayerSlot>& row : mRows) {
    row = std::make_unique<PlayerSlot>();
    AddChild(row.get());
  }
}

template <class A>
void PlayersScreen::Fields(A& a) {
  a("PlayerHeader", PlayerHeader);
  a("QueenHeader", QueenHeader);
  a("ColorHeader", ColorHeader);
}

void PlayersScreen::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void PlayersScreen::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// Each row reads the same layout, so numbers and heights must be set after its Load, which would
// otherwise leave the rows on top of each other. Heights build on the row before, so the loop has
// to run upwards: with row 0 at 0.10, row 3 lands at 0.34. The command number on the name button
// and the queen icon equals the row index, which tells the rows' commands apart.
void PlayersScreen::LoadRows(const std::string& file) {
  for (size_t i = 0; i < kRows; ++i) {
    PlayerSlot& row = *mRows[i];
    row.Load(file);
    row.PlayerName.SetCommandNumber(static_cast<int32_t>(i));
    row.StartQueen.CommandNumber = static_cast<int32_t>(i);
    row.Show();
    if (i > 0) row.Position.Y = mRows[i - 1]->Position.Y + kRowStep;
  }
}

// Row 0 is the one row whose height is still the file's own. Writing row 3 instead would move the
// whole list down by 0.24 at the next load.
bool PlayersScreen::SaveRows() { return mRows[0]->Save(); }

// ---- GameOptions ----

GameOptions::GameOptions() {
  // The game type widgets come before the speed widgets here, while Fields lists speed first.
  for (Widget* child : std::initializer_list<Widget*>{
           &TextOptions, &TextGameType, &GameType, &TypeUp, &TypeDown, &TextGameSpeed, &GameSpeed, &SpeedUp,
           &SpeedDown, &TextGameTime, &GameTime, &TimeUp, &TimeDown, &TextRes, &StartRes, &ResUp, &ResDown}) {
    AddChild(child);
  }
}

template <class A>
void GameOptions::Fields(A& a) {
  a("TextOptions", TextOptions);
  a("TextGameSpeed", TextGameSpeed);
  a("GameSpeed", GameSpeed);
  a("SpeedUp", SpeedUp);
  a("SpeedDown", SpeedDown);
  a("TextGameType", TextGameType);
  a("GameType", GameType);
  a("TypeUp", TypeUp);
  a("TypeDown", TypeDown);
  a("TextGameTime", TextGameTime);
  a("GameTime", GameTime);
  a("TimeUp", TimeUp);
  a("TimeDown", TimeDown);
  a("TextRes", TextRes);
  a("StartRes", StartRes);
  a("ResUp", ResUp);
  a("ResDown", ResDown);
}

void GameOptions::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void GameOptions::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// ---- MapOptions ----

MapOptions::MapOptions() {
  for (Widget* child : std::initializer_list<Widget*>{&TextMap, &MapName, &MapUp, &MapDown, &TextTile,
                                                      &MapTile, &TileUp, &TileDown, &TextStart, &Starts}) {
    AddChild(child);
  }
}

template <class A>
void MapOptions::Fields(A& a) {
  a("TextMap", TextMap);
  a("MapName", MapName);
  a("MapUp", MapUp);
  a("MapDown", MapDown);
  a("TextTile", TextTile);
  a("MapTile", MapTile);
  a("TileUp", TileUp);
  a("TileDown", TileDown);
  a("TextStart", TextStart);
  a("Starts", Starts);
}

void MapOptions::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void MapOptions::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// ---- MinimapWindow ----

MinimapWindow::MinimapWindow() { AddChild(&Map); }

template <class A>
void MinimapWindow::Fields(A& a) {
  a("Map", Map);
}

void MinimapWindow::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void MinimapWindow::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// ---- ChatWindow ----

ChatWindow::ChatWindow() {
  AddChild(&Lines);
  AddChild(&EnterLine);
}

template <class A>
void ChatWindow::Fields(A& a) {
  a("Lines", Lines);
  a("EnterLine", EnterLine);
}

void ChatWindow::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void ChatWindow::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

void ChatWindow::AddLine(const std::string& line) {
  // The count goes one past the capacity for a moment and is set back below, so GetLineCount never
  // reports more than five.
  ++mLineCount;
  if (mLineCount <= kCapacity) {
    mHistory[mLineCount - 1] = line + "\n";
  } else {
    // On the sixth line, entries 1 to 4 move down to 0 to 3, the oldest is overwritten and the new
    // line takes index 4. The loop must run upwards, or entries would be overwritten before they
    // are moved.
    for (size_t i = 1; i < kCapacity; ++i) mHistory[i - 1] = std::move(mHistory[i]);
    mHistory[kCapacity - 1] = line + "\n";
    mLineCount = kCapacity;
  }
  Lines.Text.clear();
  // Places not yet used hold empty strings and add nothing, so the whole array can be joined
  // without looking at the count.
  for (const std::string& entry : mHistory) Lines.Text += entry;
}

void ChatWindow::Clear() {
  EnterLine.Text.clear();
  Lines.Text.clear();
  // Resetting the count alone would not do: AddLine joins all the entries, so old lines would come
  // back below the first new one.
  for (std::string& entry : mHistory) entry.clear();
  mLineCount = 0;
}

// ---- GameSetupWindow ----

GameSetupWindow::GameSetupWindow() {
  SetBackground(false);
  // The container spans the screen so that the child windows' layout positions are measured from
  // the screen's top-left corner.
  PlaceOverTheScreen(*this);
  for (Widget* child :
       std::initializer_list<Widget*>{&mPlayers, &mGameOptions, &mMapOptions, &mMinimap, &mPrompt, &mChat}) {
    AddChild(child);
  }
}

void GameSetupWindow::Load() {
  mPlayers.Load("GUI/PlayersScreen.xml");
  mPlayers.LoadRows("GUI/PlayerSlot.xml");
  mGameOptions.Load("GUI/GameOptions.xml");
  mMapOptions.Load("GUI/MapOptions.xml");
  mMinimap.Load("GUI/CMinimap.xml");
  mPrompt.Load("GUI/GameConfigPrompt.xml");
  mChat.Load("GUI/ChatWindow.xml");
  // This shows the prompt and the chat as well, so a caller that wants either hidden must hide it
  // after Load.
  for (Widget* child : children) child->Show();
}

// The results of the saves are not passed on: a file that cannot be written leaves its console
// line, and the remaining files are still tried.
void GameSetupWindow::SaveLayout() {
  mPlayers.Save();
  mPlayers.SaveRows();
  mGameOptions.Save();
  mMapOptions.Save();
  mMinimap.Save();
  mPrompt.Save();
  mChat.Save();
}
