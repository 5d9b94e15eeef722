#pragma once

#include "zaxel/Zaxel.h"

class LogicZaxel : public Zaxel {
 public:
  LogicZaxel();
  ~LogicZaxel() override;

  static LogicZaxel* Instance();

  void Start() override;
  void ShutDown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override;
  const char* GetName() const override { return "Quorvane Logic"; }
  const char* GetTypeName() const override { return "LogicZaxel"; }
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreateLogicZaxel();
