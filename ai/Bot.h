#pragma once
// The bot players. A Bot plays one player slot; the AI module lets the bots
// think in turn on the machine that owns the game. A BotAction is one thing
// a bot can order its units to do; each unit keeps a copy of its current one.

#include <cstdint>

class BotController;

class BotAction {
 public:
  virtual ~BotAction() = default;
};

class Bot {
 public:
  Bot() = default;
  // Plays for the player of that number through the bot controller. The
  // record is the game controller's, found by the number when it is
  // needed, so no pointer outlives a match.
  Bot(int32_t player, BotController* controller) : mPlayer(player), mController(controller) {}
  virtual ~Bot() = default;
  // One think step.
  virtual void Update() {}

  int32_t mPlayer = 0;
  BotController* mController = nullptr;
};
