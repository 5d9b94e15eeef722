/*
 * Streams sound definitions as XML and as binary through one shared field list, and decides which
 * kind of library object a definition needs. Both readers finish with NormaliseLoopDuration, so a
 * loop time that was read is either -1 or at least 0.1 seconds.
 */
#include "audio/SoundDef.h"

#include "zaxel/StreamFields.h"

namespace {

constexpr float kNoLoopBelow = 0.001f;
constexpr float kShortestLoop = 0.1f;
constexpr float kEndlessLoop = -1.0f;

}  // namespace

// The stream flag wins: a definition with both IsStream and Is3D set counts as a stream.
SoundKind KindOf(const SoundDef& sound) {
  if (sound.IsStream) return SoundKind::Stream;
  return sound.Is3D ? SoundKind::Sample3D : SoundKind::Sample2D;
}

// For example, 0.0005 becomes -1, 0.05 is raised to 0.1 and 2.0 stays 2.0.
float NormaliseLoopDuration(float seconds) {
  if (!(seconds >= kNoLoopBelow)) return kEndlessLoop;  // NaN too
  return seconds < kShortestLoop ? kShortestLoop : seconds;
}

template <class A>
void SoundDef::Fields(A& a) {
  a("SoundNickname", SoundNickname);
  a("SoundFilename", SoundFilename);
  a("DefaultChannel", DefaultChannel);
  a("IsLooping", IsLooping);
  a("LoopDuration", LoopDuration);
  a("IsStream", IsStream);
  a("DefaultPriority", DefaultPriority);
  a("Is3D", Is3D);
  a("MinSoundDistance", MinSoundDistance);
}

void WriteSoundDef(XMLWriter& writer, const SoundDef& sound) {
  writer.BeginElement("sound");
  // Fields serves reading as well as writing and so is not const, hence the cast.
  WriteFields(writer, const_cast<SoundDef&>(sound));
  writer.EndElement("sound");
}

bool ReadSoundDef(XMLReader& reader, SoundDef& sound) {
  if (!reader.BeginElement("sound")) return false;
  ReadFields(reader, sound);
  reader.EndElement("sound");
  sound.LoopDuration = NormaliseLoopDuration(sound.LoopDuration);
  return true;
}

void WriteSoundDef(BinaryStream& stream, const SoundDef& sound) {
  WriteFields(stream, const_cast<SoundDef&>(sound));
}

void ReadSoundDef(BinaryStream& stream, SoundDef& sound) {
  ReadFields(stream, sound);
  sound.LoopDuration = NormaliseLoopDuration(sound.LoopDuration);
}
