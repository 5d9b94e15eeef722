/*
 * Shows the current song with its times and moves the player between its open and closed places.
 * Slide just picks a target in StartingHeight; Snap later compares it with Position.Y and, when
 * they differ, calls SetOpen, which moves the window and sets mOpen. Song data reaches the
 * SongInfo label through SetSong, or through UpdateText when only the time changes.
 */
#include "logic/screens/MusicPlayer.h"

#include <cstdio>

#include "logic/screens/ScreenFields.h"

namespace {

constexpr uint32_t kMillisPerMinute = 60000;
constexpr uint32_t kMillisPerSecond = 1000;

// Minutes are not folded into hours: 125000 ms gives 2:05 and 3600000 ms gives 60:00.
std::string Clock(uint32_t millis) {
  char text[32];
  std::snprintf(text, sizeof(text), "%u:%02u", millis / kMillisPerMinute, (millis / kMillisPerSecond) % 60);
  return text;
}

}  // namespace

MusicPlayer::MusicPlayer() {
  mCoversChildrenOnly = true;
  AddChild(&SongInfo);
  AddChild(&UpDownButton);
  for (IconCell& button : musicButtons) AddChild(&button);
}

template <class A>
void MusicPlayer::Fields(A& a) {
  a("SongInfo", SongInfo);
  a("StartingHeight", StartingHeight);
  a("MoveTime", MoveTime);
  a("UpDownButton", UpDownButton);
  a("musicButtons", musicButtons);
}

void MusicPlayer::WriteXML(XMLWriter& writer) { WriteScreen(writer, *this); }
void MusicPlayer::ReadXML(XMLReader& reader) { ReadScreen(reader, *this); }

// Both the menus and the match use the same two places (see kOpenY).
void MusicPlayer::Slide(bool) { StartingHeight = mOpen ? kClosedY : kOpenY; }

void MusicPlayer::Snap() {
  // The exact comparison settles after one call, because SetOpen copies the target itself into
  // Position.Y.
  if (Position.Y != StartingHeight) SetOpen(!mOpen);
}

void MusicPlayer::SetOpen(bool open) {
  Position.Y = StartingHeight;
  mOpen = open;
  SongInfo.SetVisible(open);
  // Once hidden, the buttons no longer cover the mouse point in ScreenWindow::HitTest.
  for (IconCell& button : musicButtons) button.SetVisible(open);
}

void MusicPlayer::SetSong(const std::string& name, uint32_t time, uint32_t length) {
  mSongText = name;
  mSongTime = time;
  mSongLength = length;
  UpdateText(time);
}

void MusicPlayer::UpdateText(uint32_t time) {
  mSongTime = time;
  SongInfo.Text = mSongText + " " + TimeText(mSongTime, mSongLength);
}

std::string MusicPlayer::TimeText(uint32_t time, uint32_t length) {
  return Clock(time) + " / " + Clock(length);
}
