#include "logic/NetCalls.h"

#include "Network/NetFunctionList.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "zaxel/Param.h"

namespace {

struct NetCall {
  const char* channel;
  const char* function;
  NetDirection direction;
  NetCallCheck check = nullptr;
};

// A record of a slot from a client (GameController::CheckClientSlot).
bool CheckSlotRecord(const Param& block) {
  SlotInfo::Packed record{};
  std::string name;
  // A block of another form is dropped with its line by the handler.
  if (block.NumParams != 2 || block.DataSize != sizeof(record) + kParamStringSize) return true;
  block.Unpack(record, name);
  LogicZaxel* logic = LogicZaxel::Instance();
  return !logic || !logic->mGame || logic->mGame->CheckClientSlot(record);
}

// What each machine sends the other: a client joins and leaves the set-up
// through the server; the server tells its clients the set-up and every
// unit it creates and removes. Selections, orders and chat lines go from a
// client to the server, which relays them to every client. A client's
// record of its slot is checked as it arrives.
constexpr NetCall kNetCalls[] = {
    {"Game", "SetPlayerInfo", NetDirection::kBoth, &CheckSlotRecord},
    {"Game", "GetPlayerInfo", NetDirection::kToServer},
    {"Game", "GetGameInfo", NetDirection::kToServer},
    {"Game", "RemovePlayer", NetDirection::kBoth},
    {"Game", "SetMapName", NetDirection::kToClients},
    {"Game", "SetMapTiles", NetDirection::kToClients},
    {"Game", "SetGameOptions", NetDirection::kToClients},
    {"Game", "StartNetGame", NetDirection::kToClients},
    {"Game", "NetCreate", NetDirection::kToClients},
    {"Game", "NetRemove", NetDirection::kToClients},
    {"Game", "NetDoneLoading", NetDirection::kToClients},
    {"Game", "AttachToRes", NetDirection::kToClients},
    {"Input", "NetSelect", NetDirection::kBoth},
    {"Input", "NetDeselect", NetDirection::kBoth},
    {"Input", "NetDoAction", NetDirection::kBoth},
    {"Menu", "NetText", NetDirection::kBoth},
    {"BotList", "DoAction", NetDirection::kToClients},
};

}  // namespace

void AllowGameCalls(NetFunctionList& list) {
  for (const NetCall& call : kNetCalls) list.Allow(call.channel, call.function, call.direction, call.check);
}
