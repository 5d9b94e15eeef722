#pragma once
// The audio controller: the game logic's one entry to sound, reached by
// named functions on "Audio" and, for a few operations, directly through
// the logic module. It keeps a list of the calls made on it ("PlaySound
// Ferolan", "IncSoundVolume"), which the tests read: the handlers feed it
// whatever else they do.

#include <cstdint>
#include <string>
#include <vector>

#include "zaxel/Cog.h"

class AudioController : public CogOf<AudioController, PlainCog> {
 public:
  AudioController() = default;
  ~AudioController() override;
  AudioController(const AudioController&) = delete;
  AudioController& operator=(const AudioController&) = delete;

  static void Register(CogClass& type);
  std::string GetName() const override { return "Audio Controller"; }
  // Registers with the logic module and joins "Audio".
  void Init(uint32_t value) override;

  void PlaySound(std::string nickname);
  void StopSound(std::string nickname);
  // The music handlers; the input controller's music keys call them directly.
  void PlayMusic();
  void StopMusic();
  void PauseMusic();
  void NextSong();
  void PrevSong();
  void RandomSong();
  void RandomMode();
  // Volume steps of 5.
  void IncSoundVolume();
  void DecSoundVolume();
  void IncMusicVolume();
  void DecMusicVolume();

  const std::vector<std::string>& GetRecordedCalls() const { return mRecorded; }
  void ClearRecordedCalls() { mRecorded.clear(); }

 private:
  std::vector<std::string> mRecorded;
};
