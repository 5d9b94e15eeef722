#pragma once
// The bot controller: the cog through which the bot players give orders.
// An order is carried out at once on the bots' machine and, in a network
// game, sent to the other machines as "DoAction" on "BotList", where their
// bot controllers carry it out the same way. One exists per machine.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "zaxel/Cog.h"

// The order a bot gives; it travels unchanged between machines, so its
// padding is part of the record and always zero.
struct BotOrder {
  uint32_t player = 0;
  uint8_t hasPoint = 0;
  uint8_t pad0[3] = {0, 0, 0};
  float point[3] = {0.0f, 0.0f, 0.0f};
  uint8_t hasTarget = 0;
  uint8_t pad1[3] = {0, 0, 0};
  uint32_t target = 0;
  // The unit cog that carries the order out.
  uint32_t unit = 0;
  uint8_t hasValue = 0;
  uint8_t pad2[3] = {0, 0, 0};
  uint32_t value = 0;

  // An order on a target cog, the only form the bots give.
  static BotOrder OnTarget(uint32_t player, uint32_t target);
};
static_assert(sizeof(BotOrder) == 40);
static_assert(offsetof(BotOrder, point) == 8 && offsetof(BotOrder, hasTarget) == 20);
static_assert(offsetof(BotOrder, unit) == 28 && offsetof(BotOrder, value) == 36);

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

  // "DoAction": the order's unit receives the named function with the
  // order's target id. Only the four orders the bots give, on a target,
  // reach a unit, and only a unit of the order's player; an order for a
  // cog that is gone is skipped.
  void DoAction(std::string name, BotOrder order);
  // Carries the order out here and, in a network game, on every other
  // machine.
  void SendAction(uint32_t unit, const std::string& name, BotOrder order);
  // How many orders of that name the player's bot has given on this
  // machine since the controller started: what a match run reports.
  uint32_t SentCount(uint32_t player, const std::string& name) const;

 private:
  std::map<std::pair<uint32_t, std::string>, uint32_t> mSent;
};
