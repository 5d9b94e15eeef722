#pragma once
// The logic module: the meeting point of the game logic. It creates the game
// and menu controllers when it starts, keeps the five controller cogs (each
// enters itself here), the three flags every part of the logic reads (a
// network game, this machine its server, the menus have the screen) and a
// copy of the frame timer's values, and updates the game, input and menu
// controllers once per frame in that order.

#include <cstdint>

#include "logic/LogicConfig.h"
#include "zaxel/Zaxel.h"

class AudioController;
class BotController;
class GameController;
class InputController;
class MenuController;
class SelectComp;

class LogicZaxel : public Zaxel {
 public:
  static constexpr const char* kSettingsFile = "Config/Logic.xml";

  LogicZaxel();
  ~LogicZaxel() override;

  static LogicZaxel* Instance();

  // Creates the game controller (and starts the intro when the input
  // controller is already there), the menu controller, reads the settings,
  // hands the intro's cube to the graphics module and fills the list of
  // calls other machines may make.
  void Start() override;
  void ShutDown() override {}
  // The unit (301), select (302) and gatherable (303) components.
  void RegisterTypes() override;
  void Update() override;
  void Reset() override {}
  const char* GetName() const override { return "Quorvane Logic"; }
  const char* GetTypeName() const override { return "LogicZaxel"; }

  // The input controller's Init: switches its controls on and, once the
  // game controller exists, starts the intro.
  void SetInputController(InputController* input);
  void SetBotController(BotController* bots) { mBots = bots; }
  // The unit the input controller has selected; null without one.
  SelectComp* GetSelectedCog() const;

  // Not owned: cog control owns the controllers, which enter and leave
  // these slots themselves.
  AudioController* mAudio = nullptr;
  InputController* mInput = nullptr;
  MenuController* mMenu = nullptr;
  GameController* mGame = nullptr;
  BotController* mBots = nullptr;
  bool mMultiplayer = false;
  bool mServer = false;
  bool mInMenu = true;
  // Seconds, copied from the frame timer each frame; the frame time is 0
  // while the timer is paused.
  float mTotalTime = 0.0f;
  float mFrameTime = 0.0f;
  LogicConfig mConfig;

 private:
  void ReadSettings();
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreateLogicZaxel();
