#include "logic/controllers/AudioController.h"

#include "logic/LogicZaxel.h"
#include "zaxel/CoreEngine.h"

static CogTypeRegistrar<AudioController> sRegistrar("AudioController");

void AudioController::Register(CogClass& type) {
  type.AddFunction("PlaySound", &AudioController::PlaySound);
  type.AddFunction("StopSound", &AudioController::StopSound);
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
