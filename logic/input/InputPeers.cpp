// What another machine may ask of the input controller. Selections and
// orders from a peer name a player of the match (1 to 8; to the server only
// the sender's own), a unit this machine knows, and an order in its own
// form; anything else is refused with a console line and goes no further.

#include <cmath>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/input/InputController.h"
#include "zaxel/Console.h"

namespace {

constexpr uint32_t kFirstPlayer = 1;
constexpr uint32_t kLastPlayer = 8;
constexpr int32_t kLastUpgrade = 7;

// The orders a unit takes, each with the one form of value it needs.
struct PeerOrder {
  const char* name;
  ActionRecord::Form form;
};

constexpr PeerOrder kPeerOrders[] = {
    {"Gather", ActionRecord::Form::kTarget},  {"Ability", ActionRecord::Form::kTarget},
    {"Attack", ActionRecord::Form::kTarget},  {"Suicide", ActionRecord::Form::kTarget},
    {"Consume", ActionRecord::Form::kTarget}, {"Move", ActionRecord::Form::kPoint},
    {"Fold", ActionRecord::Form::kPoint},     {"Upgrade", ActionRecord::Form::kNumber},
    {"Stop", ActionRecord::Form::kNone},      {"UseDefOrb", ActionRecord::Form::kNone},
};

}  // namespace

int32_t InputController::CallSender() const {
  NetworkZaxel* network = NetworkZaxel::Instance();
  NetController* net = network ? network->FindNetController() : nullptr;
  return net ? net->GetCallSender() : 0;
}

bool InputController::Refuse(const char* function, const std::string& reason) const {
  GetConsole().AddLine(std::string("Refused ") + function + " from player " + std::to_string(CallSender()) +
                       ": " + reason);
  return false;
}

bool InputController::CheckPeerPlayer(const char* function, uint32_t player) const {
  if (player < kFirstPlayer || player > kLastPlayer)
    return Refuse(function, "player " + std::to_string(player));
  LogicZaxel* logic = LogicZaxel::Instance();
  const bool server = logic && logic->mMultiplayer && logic->mServer;
  if (server && static_cast<int32_t>(player) != CallSender()) {
    return Refuse(function, "player " + std::to_string(player) + " is not its own");
  }
  return true;
}

bool InputController::IsUnit(uint32_t id) const {
  LogicZaxel* logic = LogicZaxel::Instance();
  return logic && logic->mGame && logic->mGame->GetUnits().count(id) != 0;
}

bool InputController::CheckPeerAction(const ActionRecord& record, const std::string& name) const {
  if (!CheckPeerPlayer("NetDoAction", record.player)) return false;
  const PeerOrder* order = nullptr;
  for (const PeerOrder& entry : kPeerOrders) {
    if (name == entry.name) order = &entry;
  }
  if (!order) return Refuse("NetDoAction", "order " + name);
  if (record.GetForm() != order->form) return Refuse("NetDoAction", name + " with the wrong value");
  const Vector3 point = record.GetPoint();
  if (order->form == ActionRecord::Form::kPoint &&
      !(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z))) {
    return Refuse("NetDoAction", name + " to a point that is not a number");
  }
  if (order->form == ActionRecord::Form::kNumber && (record.number < 0 || record.number > kLastUpgrade)) {
    return Refuse("NetDoAction", "upgrade " + std::to_string(record.number));
  }
  return true;
}
