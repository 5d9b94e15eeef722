#pragma once

#include "zaxel/Zaxel.h"

class GraphicsZaxel : public Zaxel {
 public:
  GraphicsZaxel();
  ~GraphicsZaxel() override;

  static GraphicsZaxel* Instance();

  void Start() override;
  void ShutDown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  const char* GetName() const override { return "Graphics Zaxel"; }
  const char* GetTypeName() const override { return "Graphics"; }
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreateGraphicsZaxel();
