#pragma once

#include "zaxel/Zaxel.h"

class SelectComp;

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

  // The select component of the unit the input controller has selected;
  // null without an input controller or a selection.
  SelectComp* GetSelectedCog() const { return nullptr; }

  // A network game is being set up or played.
  bool mMultiplayer = false;
  // This machine is the server of the network game.
  bool mServer = false;
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreateLogicZaxel();
