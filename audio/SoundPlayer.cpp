/*
 * Keeps a player's sound definitions by nickname and ties each to at most one reference in the
 * audio module. Definitions arrive through AddSound, which loads them at once, or from a stream,
 * which leaves them unloaded until SetOwner calls LoadAll. The loaded flag in each entry keeps
 * loads and releases paired, so LoadAll and ReleaseAll can be repeated. Playing and stopping look
 * the nickname up through FindPlayable and hand the stored definition to the module.
 */
#include "audio/SoundPlayer.h"

#include "audio/AudioZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"

namespace {

const char kSetName[] = "SoundIDString";
const char kSetType[] = "sound";

// A sound's definition as a player's AddSound gives it.
SoundDef MakeSound(const std::string& nickname, const std::string& file, int32_t priority, int32_t channel,
                   bool looping, float loopDuration, bool stream) {
  SoundDef sound(nickname);
  sound.SoundFilename = file;
  sound.DefaultPriority = priority;
  sound.DefaultChannel = channel;
  sound.IsLooping = looping;
  // Taken as given, without the rounding that the stream readers apply: 0.05 stays 0.05 here, but
  // comes back as 0.1 after being written and read.
  sound.LoopDuration = loopDuration;
  sound.IsStream = stream;
  return sound;
}

}  // namespace

SoundPlayer::~SoundPlayer() { ReleaseAll(); }

// Without an audio module the entry stays unloaded, so a later LoadAll can try again.
void SoundPlayer::Load(Entry& entry) {
  AudioZaxel* audio = AudioZaxel::Instance();
  if (entry.loaded || !audio) return;
  audio->LoadSound(entry.sound);
  entry.loaded = true;
}

void SoundPlayer::Release(Entry& entry) {
  AudioZaxel* audio = AudioZaxel::Instance();
  if (!entry.loaded || !audio) return;
  audio->ReleaseSound(entry.sound);
  entry.loaded = false;
}

void SoundPlayer::LoadAll() {
  for (auto& [nickname, entry] : mSounds) Load(entry);
}

void SoundPlayer::ReleaseAll() {
  for (auto& [nickname, entry] : mSounds) Release(entry);
}

// Adds without loading, for the stream readers. If a nickname occurs twice, the first definition
// stays and the later one is dropped.
void SoundPlayer::Insert(const SoundDef& sound) { mSounds.emplace(sound.SoundNickname, Entry{sound, false}); }

// A nickname already present keeps its old definition, and the new one is neither stored nor
// loaded. Loading does not wait for an owner; the LoadAll in SetOwner then skips the entry.
bool SoundPlayer::AddDefinition(const SoundDef& sound) {
  auto [place, inserted] = mSounds.emplace(sound.SoundNickname, Entry{sound, false});
  if (inserted) Load(place->second);
  return inserted;
}

const SoundDef* SoundPlayer::FindSound(const std::string& nickname) const {
  auto found = mSounds.find(nickname);
  return found == mSounds.end() ? nullptr : &found->second.sound;
}

// Returns null for an unknown nickname and also when there is no audio module, so callers that get
// a pointer may use the instance without another check. The pointer leads to the stored entry, not
// a copy, and ends with the entry when a read clears the map.
SoundDef* SoundPlayer::FindPlayable(const std::string& nickname) {
  auto found = mSounds.find(nickname);
  if (found == mSounds.end() || !AudioZaxel::Instance()) return nullptr;
  return &found->second.sound;
}

void SoundPlayer::Stop(const std::string& nickname) {
  if (SoundDef* sound = FindPlayable(nickname)) AudioZaxel::Instance()->StopSound(*sound);
}

void SoundPlayer::WriteXML(XMLWriter& writer) {
  // The component number passed to the constructor is what tells the 2D and 3D players apart in
  // the stream.
  ComponentScope scope(writer, mCompID, 0);
  writer.BeginElement("set");
  writer.WriteAttribute("name", kSetName);
  writer.WriteAttribute("size", static_cast<uint32_t>(mSounds.size()));
  writer.WriteAttribute("type", kSetType);
  for (const auto& [nickname, entry] : mSounds) WriteSoundDef(writer, entry.sound);
  writer.EndElement("set");
}

void SoundPlayer::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  // Returning here leaves the present sounds in place and loaded.
  if (!reader.BeginElement("set")) return;
  uint32_t count = reader.ReadAttribute("size");
  // References have to be dropped before the map is cleared, because the entries hold the flags
  // and definitions needed to release them.
  ReleaseAll();
  mSounds.clear();
  for (uint32_t i = 0; i < count; ++i) {
    SoundDef sound;
    // An empty element uses up one of the counted places but adds no sound.
    if (ReadSoundDef(reader, sound)) Insert(sound);
  }
  reader.EndElement("set");
}

void SoundPlayer::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, mCompID, 0);
  stream.Write(static_cast<uint32_t>(mSounds.size()));
  for (const auto& [nickname, entry] : mSounds) WriteSoundDef(stream, entry.sound);
}

void SoundPlayer::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  uint32_t count = 0;
  stream.Read(count);
  // Unlike ReadXML, this drops the old sounds in every case, even if the count that follows is
  // zero.
  ReleaseAll();
  mSounds.clear();
  // The count is not trusted: reading stops where the bytes run out.
  for (uint32_t i = 0; i < count && !stream.Failed(); ++i) {
    SoundDef sound;
    ReadSoundDef(stream, sound);
    // A definition cut short by the end of the data is discarded, while the complete ones before
    // it stay.
    if (!stream.Failed()) Insert(sound);
  }
}

// ---- SoundPlayer2D ----

void SoundPlayer2D::SetOwner(Cog* owner) {
  mOwner = owner;
  // Loads what a stream read left unloaded. Setting the owner again adds no second reference.
  LoadAll();
}

void SoundPlayer2D::Play(const std::string& nickname) {
  if (SoundDef* sound = FindPlayable(nickname)) AudioZaxel::Instance()->Play(*sound);
}

void SoundPlayer2D::AddSound(const std::string& nickname, const std::string& file, int32_t priority,
                             int32_t channel, bool looping, float loopDuration, bool stream) {
  AddDefinition(MakeSound(nickname, file, priority, channel, looping, loopDuration, stream));
}

// ---- SoundPlayer3D ----

SoundPlayer3D::~SoundPlayer3D() {
  // The base destructor calls ReleaseAll again, but by then the flags are cleared and nothing is
  // released twice.
  ReleaseAll();
  if (AudioZaxel* audio = AudioZaxel::Instance()) audio->UnregisterPlayer(this);
}

void SoundPlayer3D::SetOwner(Cog* owner) {
  mOwner = owner;
  // Registering lets the module reach this player later, to move its playing 3D sounds along with
  // the owner.
  if (AudioZaxel* audio = AudioZaxel::Instance()) audio->RegisterPlayer(this);
  LoadAll();
}

void SoundPlayer3D::GetOwnerMotion(Vector3* position, Vector3* velocity) const {
  // A player that has no owner yet is treated like one whose owner has no position: both results
  // are default vectors.
  PositionalCog* positional = mOwner ? mOwner->GetPositional() : nullptr;
  *position = positional ? positional->Position : Vector3();
  *velocity = positional ? positional->Velocity : Vector3();
}

void SoundPlayer3D::Play(const std::string& nickname) {
  SoundDef* sound = FindPlayable(nickname);
  if (!sound) return;
  if (!sound->Is3D) {
    AudioZaxel::Instance()->Play(*sound);
    return;
  }
  Vector3 position, velocity;
  // The motion is read at the moment of the call, so the sound starts where the owner is now.
  GetOwnerMotion(&position, &velocity);
  AudioZaxel::Instance()->Play3D(*sound, position, velocity);
}

void SoundPlayer3D::AddSound(const std::string& nickname, const std::string& file, int32_t priority,
                             int32_t channel, bool looping, float loopDuration, bool stream, bool is3D,
                             float minDistance) {
  // MakeSound leaves the 3D fields at their defaults, so they are filled in before AddDefinition,
  // which stores a copy and loads it by kind.
  SoundDef sound = MakeSound(nickname, file, priority, channel, looping, loopDuration, stream);
  sound.Is3D = is3D;
  sound.MinSoundDistance = minDistance;
  AddDefinition(sound);
}
