#pragma once
// The game's music: the MP3 files of one folder played one after the other
// as streams on the music channel. Only one media player is active in the
// system; the audio module holds it. Every operation but the destructor
// does nothing while the player is not active.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/SoundDef.h"
#include "zaxel/Component.h"

class MediaPlayer : public Component {
 public:
  static constexpr uint32_t kCompID = 23;

  MediaPlayer();
  ~MediaPlayer() override;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Takes the audio module's media-player slot and scans the folder.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "Media Player"; }

  // Fills the song list with the folder's "*.mp3" files, sorted by name.
  void ScanFolder();
  // Wraps the index into the song list (-1 is the last song) and points the
  // stream at that song.
  void SelectSong(int32_t& index);
  // The current song, or the paused one again.
  void Play();
  void Pause();
  void Stop();
  void NextSong();
  void PrevSong();
  void RandomSong();
  // A folder without songs makes the player inactive for good.
  void ChangeFolder(const std::string& folder);

  int GetSongLength() const;
  int GetSongTime() const;
  std::string GetSongName() const;

  bool IsActive() const { return mActive; }
  bool IsPaused() const { return mPaused; }
  bool UsesCallback() const { return mUseCallback; }
  bool AutoAdvances() const { return mAutoAdvance; }
  bool IsRandomOrder() const { return mRandomOrder; }
  void SetRandomOrder(bool random) { mRandomOrder = random; }
  int32_t GetCurrentSong() const { return mCurrentSong; }
  const std::vector<std::string>& GetSongs() const { return mSongs; }
  const std::string& GetFolderName() const { return mFolderName; }
  const SoundDef& GetStreamDef() const { return mStream; }

 private:
  // Selects the current song, loads it and plays it.
  void StartCurrentSong();

  bool mAutoAdvance = true;
  bool mRandomOrder = false;
  bool mUseCallback = true;
  bool mPaused = false;
  bool mActive = false;
  int32_t mCurrentSong = 0;
  SoundDef mStream;
  std::string mFolderName = "Broken";
  std::vector<std::string> mSongs;
};
