#pragma once
// The four actions the bots create: gather a resource, attack an enemy
// unit, consume into an own base, transfer boids to an own queen.

#include <cstdint>
#include <memory>
#include <string>

#include "ai/Bot.h"

class Cog;
class FlockController;

// What the bots read of a flock, without creating groups it lacks.
namespace BotFlock {
int32_t Count(FlockController& flock, int group);
int32_t AttachCount(FlockController& flock, int group);
// True when the group's attach list holds the cog.
bool Holds(FlockController& flock, int group, uint32_t cogId);
}  // namespace BotFlock

class GatherBotAction : public BotAction {
 public:
  GatherBotAction(float weight, const BotContext& context, uint32_t targetId, Cog* resourceCog,
                  Gatherable* resource)
      : BotAction(kGather, weight, context, targetId), mResourceCog(resourceCog), mResource(resource) {}

  std::string Details() const override;
  std::unique_ptr<BotAction> Clone() const override;
  float Score(UnitComp& unit) const override;
  const char* OrderName() const override { return "Gather"; }

 private:
  Cog* mResourceCog;
  Gatherable* mResource;
};

// Actions whose target is a unit.
class UnitTargetBotAction : public BotAction {
 public:
  UnitTargetBotAction(int32_t type, float weight, const BotContext& context, uint32_t targetId,
                      UnitComp* target)
      : BotAction(type, weight, context, targetId), mTarget(target) {}

 protected:
  UnitComp* mTarget;
};

class AttackBotAction : public UnitTargetBotAction {
 public:
  AttackBotAction(float weight, const BotContext& context, uint32_t targetId, UnitComp* target)
      : UnitTargetBotAction(kAttack, weight, context, targetId, target) {}

  // Not while the target's defensive orb is up.
  bool IsAvailable() const override;
  std::string Details() const override;
  std::unique_ptr<BotAction> Clone() const override;
  float Score(UnitComp& unit) const override;
  const char* OrderName() const override { return "Attack"; }
};

class ConsumeBotAction : public UnitTargetBotAction {
 public:
  ConsumeBotAction(float weight, const BotContext& context, uint32_t targetId, UnitComp* base)
      : UnitTargetBotAction(kQueenConsume, weight, context, targetId, base) {}

  // Only queens consume.
  bool CanTarget(UnitComp& unit) const override;
  std::string Details() const override;
  std::unique_ptr<BotAction> Clone() const override;
  float Score(UnitComp& unit) const override;
  const char* OrderName() const override { return "Consume"; }
};

class TransferBotAction : public UnitTargetBotAction {
 public:
  // Squared distance in the ground plane beyond which no boids go over.
  static constexpr float kTransferRangeSq = 5000.0f;

  TransferBotAction(float weight, const BotContext& context, uint32_t targetId, UnitComp* queen)
      : UnitTargetBotAction(kTransfer, weight, context, targetId, queen) {}

  std::string Details() const override { return ""; }
  std::unique_ptr<BotAction> Clone() const override;
  float Score(UnitComp& unit) const override;
  const char* OrderName() const override { return "Transfer"; }
};
