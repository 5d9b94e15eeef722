#include "audio/SoundDef.h"

#include "zaxel/BinaryStream.h"
#include "zaxel/XMLLoader.h"

namespace {

constexpr float kNoLoopBelow = 0.001f;
constexpr float kShortestLoop = 0.1f;
constexpr float kEndlessLoop = -1.0f;

}  // namespace

SoundKind KindOf(const SoundDef& sound) {
  if (sound.IsStream) return SoundKind::Stream;
  return sound.Is3D ? SoundKind::Sample3D : SoundKind::Sample2D;
}

float NormaliseLoopDuration(float seconds) {
  if (!(seconds >= kNoLoopBelow)) return kEndlessLoop;  // NaN too
  return seconds < kShortestLoop ? kShortestLoop : seconds;
}

void WriteSoundDef(XMLWriter& writer, const SoundDef& sound) {
  writer.BeginElement("sound");
  writer.Write("SoundNickname", sound.SoundNickname);
  writer.Write("SoundFilename", sound.SoundFilename);
  writer.Write("DefaultChannel", sound.DefaultChannel);
  writer.Write("IsLooping", sound.IsLooping);
  writer.Write("LoopDuration", sound.LoopDuration);
  writer.Write("IsStream", sound.IsStream);
  writer.Write("DefaultPriority", sound.DefaultPriority);
  writer.Write("Is3D", sound.Is3D);
  writer.Write("MinSoundDistance", sound.MinSoundDistance);
  writer.EndElement("sound");
}

bool ReadSoundDef(XMLReader& reader, SoundDef& sound) {
  if (!reader.BeginElement("sound")) return false;
  reader.Read("SoundNickname", sound.SoundNickname);
  reader.Read("SoundFilename", sound.SoundFilename);
  reader.Read("DefaultChannel", sound.DefaultChannel);
  reader.Read("IsLooping", sound.IsLooping);
  reader.Read("LoopDuration", sound.LoopDuration);
  reader.Read("IsStream", sound.IsStream);
  reader.Read("DefaultPriority", sound.DefaultPriority);
  reader.Read("Is3D", sound.Is3D);
  reader.Read("MinSoundDistance", sound.MinSoundDistance);
  reader.EndElement("sound");
  sound.LoopDuration = NormaliseLoopDuration(sound.LoopDuration);
  return true;
}

void WriteSoundDef(BinaryStream& stream, const SoundDef& sound) {
  stream.WriteString(sound.SoundNickname);
  stream.WriteString(sound.SoundFilename);
  stream.Write(sound.DefaultChannel);
  stream.Write(static_cast<uint8_t>(sound.IsLooping));
  stream.Write(sound.LoopDuration);
  stream.Write(static_cast<uint8_t>(sound.IsStream));
  stream.Write(sound.DefaultPriority);
  stream.Write(static_cast<uint8_t>(sound.Is3D));
  stream.Write(sound.MinSoundDistance);
}

void ReadSoundDef(BinaryStream& stream, SoundDef& sound) {
  uint8_t isLooping = 0, isStream = 0, is3D = 0;
  stream.ReadString(sound.SoundNickname);
  stream.ReadString(sound.SoundFilename);
  stream.Read(sound.DefaultChannel);
  stream.Read(isLooping);
  stream.Read(sound.LoopDuration);
  stream.Read(isStream);
  stream.Read(sound.DefaultPriority);
  stream.Read(is3D);
  stream.Read(sound.MinSoundDistance);
  sound.IsLooping = isLooping != 0;
  sound.IsStream = isStream != 0;
  sound.Is3D = is3D != 0;
  sound.LoopDuration = NormaliseLoopDuration(sound.LoopDuration);
}
