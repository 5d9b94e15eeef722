#pragma once

#include "zaxel/Zaxel.h"

class AudioZaxel : public Zaxel {
 public:
  AudioZaxel();
  ~AudioZaxel() override;

  static AudioZaxel* Instance();

  void Start() override;
  void ShutDown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  const char* GetTypeName() const override { return "AudioZaxel"; }
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreateAudioZaxel();
