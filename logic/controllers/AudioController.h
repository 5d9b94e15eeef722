#pragma once
// The audio controller: the game logic's one entry to sound. It holds the
// interface and event sounds in a 2D sound player and the music in the
// media player; other cogs reach it by named functions on "Audio", and the
// input and menu controllers call a few operations directly through the
// logic module. It also keeps a log of the sound and music calls made on
// it ("PlaySound Ferolan", "NextSong"), which the tests read.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/MediaPlayer.h"
#include "audio/SoundPlayer.h"
#include "zaxel/Cog.h"

class AudioController : public CogOf<AudioController, PlainCog> {
 public:
  // The volume steps of the Inc and Dec operations.
  static constexpr int32_t kVolumeStep = 5;

  AudioController() = default;
  ~AudioController() override;
  AudioController(const AudioController&) = delete;
  AudioController& operator=(const AudioController&) = delete;

  static void Register(CogClass& type);
  // The files of the interface and event sounds, as the sound player opens
  // them.
  static std::vector<std::string> SoundFiles();
  std::string GetName() const override { return "Audio Controller"; }

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("mediaPlayer", mediaPlayer);
    a("soundPlayer", soundPlayer);
  }
  // Adds the game's sound effects, registers with the logic module and
  // joins "Audio".
  void Init(uint32_t value) override;

  // ---- named functions on "Audio" ----
  void MediaPlayerCallback();
  void PlaySound(std::string nickname);
  void StopSound(std::string nickname);
  void SetSoundVolume(int32_t volume);
  void SetMusicVolume(int32_t volume);
  void PlayMusic();
  void StopMusic();
  void PauseMusic();
  void NextSong();
  void PrevSong();
  void RandomSong();
  void RandomMode();
  // Points the stream at the song without changing the current index.
  void FindSong(int32_t song);
  void ChangeFolder(std::string folder);

  // ---- for the input controller and the music-player screen ----
  // The sound volume line goes to the console; the music steps are silent.
  void IncSoundVolume();
  void DecSoundVolume();
  void IncMusicVolume();
  void DecMusicVolume();
  int GetSongLength() const { return mediaPlayer.GetSongLength(); }
  int GetSongTime() const { return mediaPlayer.GetSongTime(); }
  std::string GetSongName() const { return mediaPlayer.GetSongName(); }

  const std::vector<std::string>& GetRecordedCalls() const { return mRecorded; }
  void ClearRecordedCalls() { mRecorded.clear(); }

  MediaPlayer mediaPlayer;
  SoundPlayer2D soundPlayer;

 private:
  void Record(std::string call) { mRecorded.push_back(std::move(call)); }
  // The music-player screen shows the song now playing.
  static void RefreshSong();

  std::vector<std::string> mRecorded;
};
