#pragma once
// The bot players. A Bot plays one player slot; the AI module lets the bots
// think in turn on the machine that owns the game. A BotAction is one thing
// a bot can order its units to do; each unit keeps a copy of its current one.

class BotAction {
 public:
  virtual ~BotAction() = default;
};

class Bot {
 public:
  virtual ~Bot() = default;
  // One think step.
  virtual void Update() {}
};
