#pragma once

#include "zaxel/Zaxel.h"

class AIZaxel : public Zaxel {
 public:
  AIZaxel();
  ~AIZaxel() override;

  static AIZaxel* Instance();

  void Start() override;
  void ShutDown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  const char* GetName() const override { return "AI Zaxel"; }
  const char* GetTypeName() const override { return "AI"; }
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreateAIZaxel();
