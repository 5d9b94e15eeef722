// The audio module's sound table: loading, releasing and playing sound
// definitions.

#include <initializer_list>

#include "audio/AudioZaxel.h"
#include "audio/Floats3.h"
#include "zaxel/Console.h"

namespace {

constexpr unsigned kStreamMode = FSOUND_2D | FSOUND_16BITS;
constexpr unsigned kSample3DMode = FSOUND_HW3D;
constexpr unsigned kSample2DMode = FSOUND_2D | FSOUND_16BITS | FSOUND_SIGNED | FSOUND_MONO;
// Stops the build if the library header's flags combine to other values than these.
static_assert(kStreamMode == 0x2010 && kSample3DMode == 0x1000 && kSample2DMode == 0x2130);

constexpr int kKeepDefault = -1;

// The lines of a load error, which name the file, then the library's reason.
void PrintLoadError(std::initializer_list<std::string> lines) {
  // The reason is fetched before any printing, while it still belongs to the call that failed.
  const char* reason = FmodErrorText(FSOUND_GetError());
  Console& console = GetConsole();
  for (const std::string& line : lines) console << line;
  console << reason;
}

FSOUND_SAMPLE* LoadSample(const SoundDef& sound, unsigned mode,
                          std::initializer_list<std::string> errorLines) {
  // An unmanaged sample is not tracked by FMOD's sample manager, so it lives until
  // FSOUND_Sample_Free is called on it here.
  FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_UNMANAGED, sound.SoundFilename.c_str(), mode, 0, 0);
  if (!sample) {
    PrintLoadError(errorLines);
    return nullptr;
  }
  // Only the priority changes; -1 tells FMOD to leave frequency, volume and pan as they are.
  FSOUND_Sample_SetDefaults(sample, kKeepDefault, kKeepDefault, kKeepDefault, sound.DefaultPriority);
  return sample;
}

// Picks the sounds that UpdateTimedLoops has to stop. A loop with a duration of zero or less is
// not timed and runs until something else stops it.
bool LoopsForAWhile(const SoundDef& sound) {
  return !sound.IsStream && sound.IsLooping && sound.LoopDuration > 0.0f;
}

}  // namespace

// Returns a reference, so callers change the count in the entry itself. One file can be loaded as
// several kinds at once, each with its own count and handle.
int32_t& SoundTableEntry::Count(SoundKind kind) {
  switch (kind) {
    case SoundKind::Stream:
      return countStream;
    case SoundKind::Sample3D:
      return count3D;
    case SoundKind::Sample2D:
      break;
  }
  return count2D;
}

// Looks up without inserting, so queries about unknown files do not grow the table as operator[]
// would.
const SoundTableEntry* AudioZaxel::FindEntry(const SoundDef& sound) const {
  auto found = mSoundTable.find(sound.SoundFilename);
  return found == mSoundTable.end() ? nullptr : &found->second;
}

// Counts loads per file and kind and opens the file only on the first: two 2D loads of one file
// leave one sample and a count of 2. A failed open keeps its count with a null handle, so the file
// is not tried again until the count is back at zero.
void AudioZaxel::LoadSound(const SoundDef& sound) {
  SoundTableEntry& entry = mSoundTable[sound.SoundFilename];
  const SoundKind kind = KindOf(sound);
  int32_t& count = entry.Count(kind);
  ++count;
  if (count > 1) return;
  if (count < 1) count = 1;
  // The file follows a message that ends in " - "; the one that does not
  // has it on a line of its own.
  const std::string& file = sound.SoundFilename;
  switch (kind) {
    case SoundKind::Stream:
      entry.stream = FSOUND_Stream_Open(file.c_str(), kStreamMode, 0, 0);
      if (!entry.stream) PrintLoadError({"ERROR LOADING Stream - " + file});
      break;
    case SoundKind::Sample3D:
      entry.sample3D = LoadSample(sound, kSample3DMode, {"ERROR LOADING 3D SOUND ", "In file " + file});
      break;
    case SoundKind::Sample2D:
      entry.sample2D = LoadSample(sound, kSample2DMode, {"ERROR LOADING 2D SOUND - " + file});
      break;
  }
}

void AudioZaxel::ReleaseSound(const SoundDef& sound) {
  // The channel is stopped before its sample can be freed below. This happens even when other
  // loads keep the sample alive.
  if (IsPlaying(sound)) FSOUND_StopSound(sound.PlayingChannel);
  auto found = mSoundTable.find(sound.SoundFilename);
  if (found == mSoundTable.end()) return;
  SoundTableEntry& entry = found->second;
  const SoundKind kind = KindOf(sound);
  int32_t& count = entry.Count(kind);
  // More releases than loads free nothing and leave the count at zero.
  if (count <= 0) {
    count = 0;
    return;
  }
  // With two loads, the first release only lowers the count to 1 and the second frees the handle.
  if (--count > 0) return;
  switch (kind) {
    case SoundKind::Stream:
      FSOUND_Stream_Close(entry.stream);
      entry.stream = nullptr;
      break;
    case SoundKind::Sample3D:
      FSOUND_Sample_Free(entry.sample3D);
      entry.sample3D = nullptr;
      break;
    case SoundKind::Sample2D:
      FSOUND_Sample_Free(entry.sample2D);
      entry.sample2D = nullptr;
      break;
  }
}

void AudioZaxel::FreeAll() {
  for (auto& [file, entry] : mSoundTable) {
    if (entry.count2D != 0) FSOUND_Sample_Free(entry.sample2D);
    if (entry.count3D != 0) FSOUND_Sample_Free(entry.sample3D);
    if (entry.countStream != 0) FSOUND_Stream_Close(entry.stream);
    // Resetting the entry clears counts and handles, so a second call, as from the destructor
    // after ShutDown, frees nothing twice. The file names stay in the table.
    entry = SoundTableEntry{};
  }
}

FSOUND_SAMPLE* AudioZaxel::GetSample(const SoundDef& sound) const {
  const SoundTableEntry* entry = FindEntry(sound);
  if (!entry) return nullptr;
  switch (KindOf(sound)) {
    case SoundKind::Stream:
      // FMOD exposes a stream's sample too, which lets IsPlaying compare streams and samples in
      // the same way.
      return entry->stream ? FSOUND_Stream_GetSample(entry->stream) : nullptr;
    case SoundKind::Sample3D:
      return entry->sample3D;
    case SoundKind::Sample2D:
      break;
  }
  return entry->sample2D;
}

bool AudioZaxel::IsPlaying(const SoundDef& sound) const {
  FSOUND_SAMPLE* sample = GetSample(sound);
  // Channels are reused, so a channel number alone proves nothing: the channel must still hold
  // this sound's sample. The null test comes first because an idle channel may report no sample
  // either, and two nulls would match.
  return sample && FSOUND_GetCurrentSample(sound.PlayingChannel) == sample;
}

void AudioZaxel::StopSound(const SoundDef& sound) {
  if (IsPlaying(sound)) FSOUND_StopSound(sound.PlayingChannel);
}

void AudioZaxel::PrintPlayError(const SoundDef& sound) const {
  Console& console = GetConsole();
  console << "Error Playing Sound ";
  console << sound.SoundFilename;
  console << FmodErrorText(FSOUND_GetError());
}

void AudioZaxel::Play(SoundDef& sound) {
  if (IsPlaying(sound)) return;
  SoundTableEntry& entry = mSoundTable[sound.SoundFilename];
  // A sound that was not loaded is loaded on demand, and that counts as a load like any other.
  // LoadSound fills the same table entry that the reference above names.
  if (entry.Count(KindOf(sound)) == 0) LoadSound(sound);
  if (sound.IsStream) {
    sound.PlayingChannel = FSOUND_Stream_Play(sound.DefaultChannel, entry.stream);
  } else {
    FSOUND_SAMPLE* sample = sound.Is3D ? entry.sample3D : entry.sample2D;
    if (sound.IsLooping) FSOUND_Sample_SetMode(sample, FSOUND_LOOP_NORMAL);
    sound.PlayingChannel = FSOUND_PlaySound(sound.DefaultChannel, sample);
  }
  // The list takes a copy, so counting its duration down leaves the caller's definition unchanged.
  // The copy has to come after PlayingChannel is set, or the timer would check the wrong channel.
  if (LoopsForAWhile(sound)) mTimedLoops.push_back(sound);
  if (sound.PlayingChannel == -1) PrintPlayError(sound);
}

// Unlike Play, this does not load on demand, so the sound must already have been loaded as a 3D
// sample.
void AudioZaxel::Play3D(SoundDef& sound, const Vector3& position, const Vector3& velocity) {
  if (IsPlaying(sound)) return;
  auto found = mSoundTable.find(sound.SoundFilename);
  FSOUND_SAMPLE* sample = found == mSoundTable.end() ? nullptr : found->second.sample3D;
  if (sound.IsLooping) FSOUND_Sample_SetMode(sample, FSOUND_LOOP_NORMAL);
  // Starts paused so that position and velocity are in place before anything is heard; SetPaused
  // below lets it run.
  sound.PlayingChannel = FSOUND_PlaySoundEx(FSOUND_FREE, sample, nullptr, true);
  if (LoopsForAWhile(sound)) mTimedLoops.push_back(sound);
  if (sound.PlayingChannel == -1) PrintPlayError(sound);
  Set3DAttributes(sound, position, velocity);
  if (!FSOUND_SetPaused(sound.PlayingChannel, false)) PrintPlayError(sound);
  // A negative MinSoundDistance selects the configured distance, while 0 counts as a value of its
  // own.
  float minimum = sound.MinSoundDistance >= 0.0f ? sound.MinSoundDistance : mConfig.MinVolumeDist;
  FSOUND_3D_SetMinMaxDistance(sound.PlayingChannel, minimum, kMaxSoundDistance);
}

void AudioZaxel::Set3DAttributes(const SoundDef& sound, const Vector3& position, const Vector3& velocity) {
  if (!IsPlaying(sound)) return;
  const Floats3 where(position), motion(velocity);
  if (!FSOUND_3D_SetAttributes(sound.PlayingChannel, where.value, motion.value)) {
    GetConsole() << "ERROR: Setting 3D Sound";
  }
}

std::string AudioZaxel::GetSoundName(const SoundDef& sound) const {
  FSOUND_SAMPLE* sample = GetSample(sound);
  const char* name = sample ? FSOUND_Sample_GetName(sample) : nullptr;
  return name ? name : "Sound Not Loaded";
}

int AudioZaxel::GetSoundLength(const SoundDef& sound) const {
  if (!sound.IsStream || !IsPlaying(sound)) return 0;
  // The entry and its stream cannot be null here, because IsPlaying is true only when GetSample
  // found both.
  return FSOUND_Stream_GetLengthMs(FindEntry(sound)->stream);
}

int AudioZaxel::GetSoundTime(const SoundDef& sound) const {
  if (!sound.IsStream || !IsPlaying(sound)) return 0;
  return FSOUND_Stream_GetTime(FindEntry(sound)->stream);
}

// The code is the index into the table, so the texts must stay in the order of FMOD's error
// numbers, starting with 0 for no error. Codes outside the table get the general text.
const char* FmodErrorText(int code) {
  static const char* const kTexts[] = {
      "No errors",
      "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
      "This command failed because FSOUND_Init was not called",
      "Error initializing output device.",
      "The output device is already in use and cannot be reused.",
      "Playing the sound failed.",
      "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
      "Error setting cooperative level for hardware.",
      "Error creating hardware sound buffer.",
      "File not found",
      "Unknown file format",
      "Error loading file",
      "Not enough memory ",
      "The version number of this file format is not supported",
      "An invalid parameter was passed to this function",
      "Tried to use an EAX command on a non EAX enabled channel or output.",
      "Failed to allocate a new channel",
      "Recording not supported on this device",
      "Required Mediaplayer codec is not installed",
  };
  constexpr int kCount = static_cast<int>(sizeof(kTexts) / sizeof(kTexts[0]));
  return code >= 0 && code < kCount ? kTexts[code] : "Unknown error";
}
