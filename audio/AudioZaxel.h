#pragma once
// The audio module: sets the sound library up from Config/AudioConfig.xml,
// keeps the one table of loaded sound files that every sound player shares,
// plays sound definitions in 2D or at a position, stops looping sounds
// after their loop time, moves playing 3D sounds with their owners, feeds
// the 3D listener and reports the end of a music stream.
//
// Without a sound device the module still starts ("Error Initializing FMOD,
// Sound Disabled.") and every later call is harmless.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "audio/SoundDef.h"
#include "platform/fmod/Fmod.h"
#include "zaxel/Timer.h"
#include "zaxel/XMLLoader.h"
#include "zaxel/Zaxel.h"
#include "zaxel/ZaxelMath.h"

class Listener;
class MediaPlayer;
class SoundPlayer3D;

// The channel the music stream plays on; never handed out to other sounds.
constexpr int32_t kMusicChannel = 31;
// The maximum distance of every 3D sound: in effect, none.
constexpr float kMaxSoundDistance = 1000000.0f;

// The values of Config/AudioConfig.xml, in file order.
struct AudioConfig : Serializable {
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;

  int32_t OutputType = 0;  // read, no effect
  int32_t DriverNum = 0;
  int32_t MixerType = 0;  // read, no effect
  int32_t SoundVolume = 0;
  int32_t MusicVolume = 0;
  float UnitDistance = 1.0f;
  float RollOff = 1.0f;
  float MinVolumeDist = 1.0f;
};

// One sound file, loaded once per kind however many definitions use it.
struct SoundTableEntry {
  int32_t count2D = 0;
  int32_t count3D = 0;
  int32_t countStream = 0;
  FSOUND_SAMPLE* sample2D = nullptr;
  FSOUND_SAMPLE* sample3D = nullptr;
  FSOUND_STREAM* stream = nullptr;

  int32_t& Count(SoundKind kind);
};

class AudioZaxel : public Zaxel {
 public:
  AudioZaxel();
  ~AudioZaxel() override;

  static AudioZaxel* Instance();

  void Start() override;
  void ShutDown() override;
  // Registers the listener (22), media player (23) and sound players (20, 21).
  void RegisterTypes() override;
  void Update() override;
  // Stops every channel and frees every loaded file.
  void Reset() override;
  const char* GetTypeName() const override { return "AudioZaxel"; }

  // Reads the configuration again and applies its volumes and 3D factors
  // (the library is not restarted).
  void Reload();
  const AudioConfig& GetConfig() const { return mConfig; }

  // Volumes 0..255 (clamped).
  void SetSoundVolume(int volume);
  int GetSoundVolume() const { return mConfig.SoundVolume; }
  void SetMusicVolume(int volume);
  int GetMusicVolume() const { return mConfig.MusicVolume; }

  // ---- sound definitions ----
  // Counts a reference to the definition's file in its kind; loads it on
  // the first.
  void LoadSound(const SoundDef& sound);
  // Stops the definition if it plays, drops a reference and frees the file
  // when none is left.
  void ReleaseSound(const SoundDef& sound);
  bool IsPlaying(const SoundDef& sound) const;
  void StopSound(const SoundDef& sound);
  // A definition that plays is not restarted.
  void Play(SoundDef& sound);
  void Play3D(SoundDef& sound, const Vector3& position, const Vector3& velocity);
  void Set3DAttributes(const SoundDef& sound, const Vector3& position, const Vector3& velocity);
  // The library's handle of the definition's kind, or null when not loaded.
  FSOUND_SAMPLE* GetSample(const SoundDef& sound) const;
  std::string GetSoundName(const SoundDef& sound) const;
  // Milliseconds; 0 unless the definition is a playing stream.
  int GetSoundLength(const SoundDef& sound) const;
  int GetSoundTime(const SoundDef& sound) const;
  // LoadSound, and the end report when the media player asks for it; a
  // song that does not open is reported as ended at once.
  void LoadMusic(const SoundDef& sound);
  void FreeAll();

  // ---- positional players, listener, media player ----
  void RegisterPlayer(SoundPlayer3D* player);
  void UnregisterPlayer(SoundPlayer3D* player);
  // True when the listener is (now) the one in use.
  bool SetListener(Listener* listener);
  // Leaves the module without a listener if this one is in use.
  void ClearListener(Listener* listener);
  Listener* GetListener() const { return mListener; }
  void UpdateListener();
  bool RegisterMediaPlayer(MediaPlayer* player);
  void UnregisterMediaPlayer(MediaPlayer* player);
  MediaPlayer* GetMediaPlayer() const { return mMediaPlayer; }

  // The clock of the listener's velocity (tests give their own counter).
  void UseListenerClock(CounterSource counter);

 private:
  void ReadConfig();
  void InitFMOD();
  void ApplyVolumesAnd3D();
  void Update3DSounds(SoundPlayer3D& player);
  void UpdateTimedLoops(float frameTime);
  void HandleStreamEnd();
  const SoundTableEntry* FindEntry(const SoundDef& sound) const;
  void PrintPlayError(const SoundDef& sound) const;
  static signed char StreamEndCallback(FSOUND_STREAM* stream, void* buffer, int length, void* user);

  AudioConfig mConfig;
  std::map<std::string, SoundTableEntry> mSoundTable;
  std::list<SoundDef> mTimedLoops;
  std::vector<SoundPlayer3D*> mPlayers;
  Listener* mListener = nullptr;
  Vector3 mListenerPrevious;
  Timer mListenerClock;
  MediaPlayer* mMediaPlayer = nullptr;
  size_t mSongsFailedInARow = 0;
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreateAudioZaxel();

// The text of a sound library error code.
const char* FmodErrorText(int code);
