#include "audio/AudioZaxel.h"

namespace {

AudioZaxel* gInstance = nullptr;

}  // namespace

AudioZaxel::AudioZaxel() = default;

AudioZaxel::~AudioZaxel() {
  if (gInstance == this) gInstance = nullptr;
}

AudioZaxel* AudioZaxel::Instance() { return gInstance; }

Zaxel* CreateAudioZaxel() {
  gInstance = new AudioZaxel();
  return gInstance;
}

void AudioZaxel::Start() {}

void AudioZaxel::ShutDown() {}

void AudioZaxel::RegisterTypes() {}

void AudioZaxel::Update() {}

void AudioZaxel::Reset() {}
