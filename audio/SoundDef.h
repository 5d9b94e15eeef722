#pragma once
// A sound definition: which file a named sound plays and how (stream or
// sample, 2D or positional, looping, channel, priority).

#include <cstdint>
#include <string>

class BinaryStream;
class XMLReader;
class XMLWriter;

struct SoundDef {
  // A channel that names no sound: what a definition holds before it plays.
  static constexpr int32_t kNoChannel = -1;

  SoundDef() = default;
  explicit SoundDef(std::string nickname) : SoundNickname(std::move(nickname)) {}

  std::string SoundNickname;
  std::string SoundFilename;
  int32_t DefaultChannel = -1;          // -1: any free channel
  int32_t PlayingChannel = kNoChannel;  // the channel handle it last started on; not stored
  bool IsStream = false;
  int32_t DefaultPriority = 0;
  bool Is3D = false;
  float MinSoundDistance = -1.0f;  // below 0: the configuration's MinVolumeDist
  bool IsLooping = false;
  float LoopDuration = -1.0f;  // seconds until a looping sound stops; 0 or below: never

  // The streamed members, in stream order (PlayingChannel is not stored).
  template <class A>
  void Fields(A& a);
};

// How a definition's file is loaded: each kind is its own library object.
enum class SoundKind { Sample2D, Sample3D, Stream };
SoundKind KindOf(const SoundDef& sound);

// Loop durations read from files: below 0.001 none (-1), else at least 0.1.
float NormaliseLoopDuration(float seconds);

// One "sound" element.
void WriteSoundDef(XMLWriter& writer, const SoundDef& sound);
// False when the element is empty (the definition is then left as it was).
bool ReadSoundDef(XMLReader& reader, SoundDef& sound);
void WriteSoundDef(BinaryStream& stream, const SoundDef& sound);
void ReadSoundDef(BinaryStream& stream, SoundDef& sound);
