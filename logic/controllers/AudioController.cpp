#include "logic/controllers/AudioController.h"

#include "logic/LogicZaxel.h"
#include "zaxel/CoreEngine.h"

static CogTypeRegistrar<AudioController> sRegistrar("AudioController");

void AudioController::Register(CogClass& type) {
  type.AddFunction("PlaySound", &AudioController::PlaySound);
  type.AddFunction("StopSound", &AudioController::StopSound);
  type.AddFunction("PlayMusic", &AudioController::PlayMusic);
  type.AddFunction("StopMusic", &AudioController::StopMusic);
  type.AddFunction("PauseMusic", &AudioController::PauseMusic);
  type.AddFunction("NextSong", &AudioController::NextSong);
  type.AddFunction("PrevSong", &AudioController::PrevSong);
  type.AddFunction("RandomSong", &AudioController::RandomSong);
  type.AddFunction("RandomMode", &AudioController::RandomMode);
}

AudioController::~AudioController() {
  if (CoreEngine* core = CoreEngine::Instance()) core->UnsubscribeAll(this);
  if (LogicZaxel* logic = LogicZaxel::Instance(); logic && logic->mAudio == this) logic->mAudio = nullptr;
}

void AudioController::Init(uint32_t) {
  if (LogicZaxel* logic = LogicZaxel::Instance()) logic->mAudio = this;
  CoreEngine::Instance()->Subscribe("Audio", this);
}

void AudioController::PlaySound(std::string nickname) { mRecorded.push_back("PlaySound " + nickname); }

void AudioController::StopSound(std::string nickname) { mRecorded.push_back("StopSound " + nickname); }

void AudioController::PlayMusic() { mRecorded.push_back("PlayMusic"); }
void AudioController::StopMusic() { mRecorded.push_back("StopMusic"); }
void AudioController::PauseMusic() { mRecorded.push_back("PauseMusic"); }
void AudioController::NextSong() { mRecorded.push_back("NextSong"); }
void AudioController::PrevSong() { mRecorded.push_back("PrevSong"); }
void AudioController::RandomSong() { mRecorded.push_back("RandomSong"); }
void AudioController::RandomMode() { mRecorded.push_back("RandomMode"); }
void AudioController::IncSoundVolume() { mRecorded.push_back("IncSoundVolume"); }
void AudioController::DecSoundVolume() { mRecorded.push_back("DecSoundVolume"); }
void AudioController::IncMusicVolume() { mRecorded.push_back("IncMusicVolume"); }
void AudioController::DecMusicVolume() { mRecorded.push_back("DecMusicVolume"); }
