#pragma once
// The music player window: the song the media player plays with its play
// time and length, seven music buttons and an up-down button. It has an
// open and a closed place, in the menus and during a match; a slide sets
// the place to go to and the menu controller's next frame snaps it there.

#include <array>
#include <cstdint>
#include <string>

#include "graphics/WidgetControls.h"
#include "graphics/WidgetDisplays.h"
#include "logic/screens/ScreenWindow.h"

class MusicPlayer : public ScreenWindow {
 public:
  static constexpr size_t kMusicButtons = 7;
  // Position Y of the window. The menus use the in-game places too: any
  // place beyond the screen's bottom would leave the player unreachable.
  static constexpr float kOpenY = 0.701823f;
  static constexpr float kClosedY = 0.765627f;

  MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  template <class A>
  void Fields(A& a);

  // The target for the present state: the place that opens a closed player
  // or closes an open one. The window does not move yet.
  void Slide(bool inGame);
  // When the window is not at its target: it goes there and its open
  // state flips.
  void Snap();
  void SetOpen(bool open);
  void SetSong(const std::string& name, uint32_t time, uint32_t length);
  void UpdateText(uint32_t time);
  bool IsOpen() const { return mOpen; }
  float GetSlideTarget() const { return StartingHeight; }

  // "m:ss / m:ss" of milliseconds.
  static std::string TimeText(uint32_t time, uint32_t length);

  std::array<IconCell, kMusicButtons> musicButtons;
  std::string mSongText = "Add MP3s to the Music Folder!";
  uint32_t mSongTime = 0;
  uint32_t mSongLength = 0;
  float MoveTime = 1.0f;
  IconCell UpDownButton;
  // The slide target, stored in the layout file under this name.
  float StartingHeight = 0.5f;
  TextLabel SongInfo;

 private:
  bool mOpen = false;
};
