#pragma once
// The bot controller: the cog through which the bot players give orders,
// carried out on every machine of a game ("DoAction" on "BotList").

#include <cstdint>
#include <string>

#include "zaxel/Cog.h"

class BotController : public CogOf<BotController, PlainCog> {
 public:
  BotController() = default;
  ~BotController() override;
  BotController(const BotController&) = delete;
  BotController& operator=(const BotController&) = delete;

  static void Register(CogClass& type);
  std::string GetName() const override { return "Bot Controller"; }
  // Registers with the logic module and joins "BotList".
  void Init(uint32_t value) override;
};
