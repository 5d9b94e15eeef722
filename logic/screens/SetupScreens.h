#pragma once
// The game set-up screen: the container GameSetupWindow with the player
// list (eight rows of one PlayerSlot layout), the game and map options, the
// map's picture, the set-up prompt and the chat of a network game.

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "graphics/WidgetControls.h"
#include "graphics/WidgetDisplays.h"
#include "logic/screens/MenuScreens.h"
#include "logic/screens/ScreenWindow.h"

class PlayerSlot : public ScreenWindow {
 public:
  PlayerSlot();
  PlayerSlot(const PlayerSlot&) = delete;
  PlayerSlot& operator=(const PlayerSlot&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  Button PlayerName;
  Image TeamColor;
  IconCell StartQueen;
};

class PlayersScreen : public ScreenWindow {
 public:
  static constexpr size_t kRows = 8;
  // Relative units between two rows.
  static constexpr float kRowStep = 0.08f;

  PlayersScreen();
  PlayersScreen(const PlayersScreen&) = delete;
  PlayersScreen& operator=(const PlayersScreen&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  // Every row from the one file, numbered and placed one step apart.
  void LoadRows(const std::string& file);
  // The file of the rows holds row 0.
  bool SaveRows();
  PlayerSlot& Row(size_t row) { return *mRows[row]; }

  TextLabel PlayerHeader;
  TextLabel QueenHeader;
  TextLabel ColorHeader;

 private:
  std::array<std::unique_ptr<PlayerSlot>, kRows> mRows;
};

class GameOptions : public ScreenWindow {
 public:
  GameOptions();
  GameOptions(const GameOptions&) = delete;
  GameOptions& operator=(const GameOptions&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  TextLabel TextOptions;
  TextLabel TextGameSpeed;
  TextLabel GameSpeed;
  IconCell SpeedUp;
  IconCell SpeedDown;
  TextLabel TextGameType;
  TextLabel GameType;
  IconCell TypeUp;
  IconCell TypeDown;
  TextLabel TextGameTime;
  TextLabel GameTime;
  IconCell TimeUp;
  IconCell TimeDown;
  TextLabel TextRes;
  TextLabel StartRes;
  IconCell ResUp;
  IconCell ResDown;
};

class MapOptions : public ScreenWindow {
 public:
  MapOptions();
  MapOptions(const MapOptions&) = delete;
  MapOptions& operator=(const MapOptions&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  TextLabel TextMap;
  TextLabel MapName;
  IconCell MapUp;
  IconCell MapDown;
  TextLabel TextTile;
  TextLabel MapTile;
  IconCell TileUp;
  IconCell TileDown;
  TextLabel TextStart;
  TextLabel Starts;
};

// The set-up's map picture (GUI/CMinimap.xml) and the HUD's minimap
// (GUI/Minimap.xml), whose rectangle is the clickable map.
class MinimapWindow : public ScreenWindow {
 public:
  MinimapWindow();
  MinimapWindow(const MinimapWindow&) = delete;
  MinimapWindow& operator=(const MinimapWindow&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  Image Map;
};

class ChatWindow : public ScreenWindow {
 public:
  static constexpr size_t kCapacity = 5;

  ChatWindow();
  ChatWindow(const ChatWindow&) = delete;
  ChatWindow& operator=(const ChatWindow&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  // The line takes the last place; from the sixth on the oldest leaves.
  void AddLine(const std::string& line);
  void Clear();
  size_t GetLineCount() const { return mLineCount; }

  TextLabel Lines;
  TextLabel EnterLine;

 private:
  std::array<std::string, kCapacity> mHistory;
  size_t mLineCount = 0;
};

// The set-up screen: no file and no name of its own, no background; its
// children are its files' windows.
class GameSetupWindow : public Window {
 public:
  GameSetupWindow();
  GameSetupWindow(const GameSetupWindow&) = delete;
  GameSetupWindow& operator=(const GameSetupWindow&) = delete;
  // Each child from its file, then shown; the container stays hidden.
  void Load();
  // Writes every child's file (the rows' from row 0).
  void SaveLayout() override;

  PlayersScreen mPlayers;
  GameOptions mGameOptions;
  MapOptions mMapOptions;
  MinimapWindow mMinimap;
  PromptWindow mPrompt;
  ChatWindow mChat;
};
