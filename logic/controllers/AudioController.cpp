/*
 * Turns named calls on "Audio" into work for the two players it owns, one for short 2D effects and
 * one for music. Init fills the sound player from a fixed table, publishes the object as the logic
 * module's mAudio and subscribes it, after which calls arrive by registered name or through that
 * pointer. Play, stop, song and volume-step operations log themselves before they act; the two
 * volume setters and the media player's callback leave no entry. The volumes live in AudioZaxel,
 * so without that module a volume call changes nothing.
 */
#include "logic/controllers/AudioController.h"

#include "audio/AudioZaxel.h"
#include "logic/LogicZaxel.h"
#include "logic/screens/MenuController.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<AudioController> sRegistrar("AudioController");

namespace {

// One row becomes one AddSound call in Init. The nickname is the word PlaySound and StopSound
// receive later, so changing it here breaks callers that use the old one, such as the console
// command that plays "Console".
struct EffectEntry {
  const char* nickname;
  const char* file;
  int32_t priority;
};

// The interface and event sounds. The last row repeats "Click2" and adds
// nothing: a sound player keeps the first definition of a nickname.
constexpr EffectEntry kEffects[] = {
    {"Ferolan", ".//SFX//Ferolan Intro.ogg", 200},
    {"Guitar", ".//SFX//Guitar Intro.ogg", 200},
    {"Drums", ".//SFX//Timpani Intro.ogg", 200},
    {"OK", ".//SFX//Beep.ogg", 200},
    {"Event", ".//SFX//Bumm.ogg", 200},
    {"Error", ".//SFX//Buzz.ogg", 200},
    {"Click", ".//SFX//Click.ogg", 250},
    {"Click2", ".//SFX//Click2.ogg", 250},
    {"Console", ".//SFX//Console Up.ogg", 250},
    {"Boom", ".//SFX//Lose Sound.ogg", 250},
    {"Click2", ".//SFX//Click2.ogg", 250},
};

// Shared by the whole table: effects differ in nickname, file and priority, and get the same
// remaining arguments.
constexpr int32_t kAnyChannel = -1;
constexpr float kNoLoopDuration = -1.0f;

}  // namespace

// Other cogs call by these strings, so they must stay as they are even when a method is renamed.
// The Inc and Dec volume steps are not registered and need a direct call on the object.
void AudioController::Register(CogClass& type) {
  type.AddComponent<&AudioController::mediaPlayer>(MediaPlayer::kCompID);
  type.AddComponent<&AudioController::soundPlayer>(SoundPlayer2D::kCompID);
  type.AddFunction("MediaPlayerCallback", &AudioController::MediaPlayerCallback);
  type.AddFunction("PlaySound", &AudioController::PlaySound);
  type.AddFunction("StopSound", &AudioController::StopSound);
  type.AddFunction("SetSoundVolume", &AudioController::SetSoundVolume);
  type.AddFunction("SetMusicVolume", &AudioController::SetMusicVolume);
  type.AddFunction("PlayMusic", &AudioController::PlayMusic);
  type.AddFunction("StopMusic", &AudioController::StopMusic);
  type.AddFunction("PauseMusic", &AudioController::PauseMusic);
  type.AddFunction("NextSong", &AudioController::NextSong);
  type.AddFunction("PrevSong", &AudioController::PrevSong);
  type.AddFunction("RandomSong", &AudioController::RandomSong);
  type.AddFunction("RandomMode", &AudioController::RandomMode);
  type.AddFunction("FindSong", &AudioController::FindSong);
  type.AddFunction("ChangeFolder", &AudioController::ChangeFolder);
}

AudioController::~AudioController() {
  // Either module may be null here, so both are checked. mAudio is cleared if it still points to
  // this object; another controller that has taken the slot since keeps it.
  if (CoreEngine* core = CoreEngine::Instance()) core->UnsubscribeAll(this);
  if (LogicZaxel* logic = LogicZaxel::Instance(); logic && logic->mAudio == this) logic->mAudio = nullptr;
}

// Fields lists the two players and not mRecorded, so the call log is not part of the saved fields.
void AudioController::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }
void AudioController::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }
void AudioController::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }
void AudioController::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void AudioController::Init(uint32_t) {
  for (const EffectEntry& effect : kEffects) {
    soundPlayer.AddSound(effect.nickname, effect.file, effect.priority, kAnyChannel, false, kNoLoopDuration,
                         false);
  }
  if (LogicZaxel* logic = LogicZaxel::Instance()) logic->mAudio = this;
  // Joining comes after the table is loaded, so a call by name finds the sounds already defined.
  CoreEngine::Instance()->Subscribe("Audio", this);
  // The music window was laid out before the folder was read: it would go
  // on saying the folder is empty until a song played.
  RefreshSong();
}

void AudioController::RefreshSong() {
  LogicZaxel* logic = LogicZaxel::Instance();
  // Without a logic module or a menu there is no screen to update, and the call does nothing.
  if (MenuController* menu = logic ? logic->mMenu : nullptr) menu->UpdateSong();
}

void AudioController::MediaPlayerCallback() { RefreshSong(); }

void AudioController::PlaySound(std::string nickname) {
  Record("PlaySound " + nickname);
  soundPlayer.Play(nickname);
}

void AudioController::StopSound(std::string nickname) {
  Record("StopSound " + nickname);
  soundPlayer.Stop(nickname);
}

void AudioController::SetSoundVolume(int32_t volume) {
  if (AudioZaxel* audio = AudioZaxel::Instance()) audio->SetSoundVolume(volume);
}

void AudioController::SetMusicVolume(int32_t volume) {
  if (AudioZaxel* audio = AudioZaxel::Instance()) audio->SetMusicVolume(volume);
}

void AudioController::PlayMusic() {
  Record("PlayMusic");
  mediaPlayer.Play();
  RefreshSong();
}

void AudioController::StopMusic() {
  Record("StopMusic");
  mediaPlayer.Stop();
}

void AudioController::PauseMusic() {
  Record("PauseMusic");
  mediaPlayer.Pause();
}

void AudioController::NextSong() {
  Record("NextSong");
  mediaPlayer.NextSong();
  RefreshSong();
}

void AudioController::PrevSong() {
  Record("PrevSong");
  mediaPlayer.PrevSong();
  RefreshSong();
}

void AudioController::RandomSong() {
  Record("RandomSong");
  mediaPlayer.RandomSong();
  RefreshSong();
}

void AudioController::RandomMode() {
  Record("RandomMode");
  // The media player holds the mode, so this reads it and sets the opposite; a second call brings
  // the earlier order back.
  mediaPlayer.SetRandomOrder(!mediaPlayer.IsRandomOrder());
}

void AudioController::FindSong(int32_t song) {
  Record("FindSong " + std::to_string(song));
  int32_t copy = song;
  mediaPlayer.SelectSong(copy);
}

void AudioController::ChangeFolder(std::string folder) {
  Record("ChangeFolder " + folder);
  mediaPlayer.ChangeFolder(folder);
}

void AudioController::IncSoundVolume() {
  Record("IncSoundVolume");
  AudioZaxel* audio = AudioZaxel::Instance();
  if (!audio) return;
  audio->SetSoundVolume(audio->GetSoundVolume() + kVolumeStep);
  // The volume is read again after the change, so the console shows what the audio module holds
  // and not the sum asked for. From 50, one step asks for 55.
  GetConsole().AddLine(std::to_string(audio->GetSoundVolume()));
}

void AudioController::DecSoundVolume() {
  Record("DecSoundVolume");
  AudioZaxel* audio = AudioZaxel::Instance();
  if (!audio) return;
  audio->SetSoundVolume(audio->GetSoundVolume() - kVolumeStep);
  GetConsole().AddLine(std::to_string(audio->GetSoundVolume()));
}

void AudioController::IncMusicVolume() {
  Record("IncMusicVolume");
  if (AudioZaxel* audio = AudioZaxel::Instance())
    audio->SetMusicVolume(audio->GetMusicVolume() + kVolumeStep);
}

void AudioController::DecMusicVolume() {
  Record("DecMusicVolume");
  if (AudioZaxel* audio = AudioZaxel::Instance())
    audio->SetMusicVolume(audio->GetMusicVolume() - kVolumeStep);
}

std::vector<std::string> AudioController::SoundFiles() {
  std::vector<std::string> files;
  // Reads the same table as Init, repeats included: 11 rows give 11 paths, with Click2.ogg in the
  // list twice.
  for (const EffectEntry& effect : kEffects) files.emplace_back(effect.file);
  return files;
}
