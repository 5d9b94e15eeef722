#pragma once

#include "zaxel/Zaxel.h"

class IOZaxel : public Zaxel {
 public:
  IOZaxel();
  ~IOZaxel() override;

  static IOZaxel* Instance();

  void Start() override;
  void ShutDown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  const char* GetName() const override { return "Contorls Peripheral Input and Output"; }
  const char* GetTypeName() const override { return "IO Zaxel"; }
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreateIOZaxel();
