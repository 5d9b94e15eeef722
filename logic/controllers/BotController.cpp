/*
 * Carries out bot orders on units and passes them on to the other machines. SendAction writes the
 * unit into the order, counts it, runs DoAction locally and, in a multiplayer game, sends the same
 * name and order to "BotList". Local and received orders both go through DoAction, so its checks
 * hold for either path.
 */
#include "logic/controllers/BotController.h"

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "logic/LogicZaxel.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"

static CogTypeRegistrar<BotController> sRegistrar("BotController");

namespace {

// The orders the bots give; each names its target cog.
bool IsBotOrder(const std::string& name) {
  // The name is later called on the unit as a function, so this list bounds what an order can
  // start there.
  return name == "Gather" || name == "Attack" || name == "Consume" || name == "Transfer";
}

int32_t CallSender() {
  NetworkZaxel* network = NetworkZaxel::Instance();
  NetController* net = network ? network->FindNetController() : nullptr;
  // Without a network module or net controller, a refusal names player 0.
  return net ? net->GetCallSender() : 0;
}

void Refuse(const std::string& reason) {
  GetConsole().AddLine("Refused DoAction from player " + std::to_string(CallSender()) + ": " + reason);
}

}  // namespace

BotOrder BotOrder::OnTarget(uint32_t player, uint32_t target) {
  BotOrder order;
  order.player = player;
  order.hasTarget = 1;
  order.target = target;
  return order;
}

void BotController::Register(CogClass& type) { type.AddFunction("DoAction", &BotController::DoAction); }

BotController::~BotController() {
  if (CoreEngine* core = CoreEngine::Instance()) core->UnsubscribeAll(this);
  if (LogicZaxel* logic = LogicZaxel::Instance(); logic && logic->mBots == this) logic->mBots = nullptr;
}

void BotController::Init(uint32_t) {
  if (LogicZaxel* logic = LogicZaxel::Instance()) logic->SetBotController(this);
  CoreEngine::Instance()->Subscribe("BotList", this);
}

void BotController::DoAction(std::string name, BotOrder order) {
  if (!IsBotOrder(name)) {
    Refuse("order " + name);
    return;
  }
  if (!order.hasTarget) {
    Refuse(name + " without a target");
    return;
  }
  CoreEngine* core = CoreEngine::Instance();
  Cog* unit = core ? core->GetCogControl().AccessCog(order.unit) : nullptr;
  // The unit may have died since the order was given: nothing to do.
  if (!unit || !unit->GetComponent(UnitComp::kCompID)) return;
  auto* select = static_cast<SelectComp*>(unit->GetComponent(SelectComp::kCompID));
  // The select component holds the owner. A unit without one is refused like a foreign one: an
  // order from player 2 does not reach player 1's unit.
  if (!select || select->player != static_cast<int>(order.player)) {
    Refuse("unit " + std::to_string(order.unit) + " is not player " + std::to_string(order.player) + "'s");
    return;
  }
  // Just the target id goes on to the unit; the order's point and value are not read here.
  Param block(order.target);
  unit->CallFunction(name, block);
}

void BotController::SendAction(uint32_t unit, const std::string& name, BotOrder order) {
  order.unit = unit;
  // Counted before DoAction runs, so an order that it refuses or skips counts too.
  ++mSent[{order.player, name}];
  DoAction(name, order);
  LogicZaxel* logic = LogicZaxel::Instance();
  if (!logic || !logic->mMultiplayer) return;
  NetworkZaxel* network = NetworkZaxel::Instance();
  NetController* net = network ? network->FindNetController() : nullptr;
  if (!net) return;
  net->SendFunction("BotList", "DoAction", Param(name, order), false);
}

uint32_t BotController::SentCount(uint32_t player, const std::string& name) const {
  // Unlike operator[], find adds no entry for an order that was never given.
  auto found = mSent.find({player, name});
  return found == mSent.end() ? 0 : found->second;
}
