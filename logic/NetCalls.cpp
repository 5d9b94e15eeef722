#include "logic/NetCalls.h"

#include "Network/NetFunctionList.h"

namespace {

struct NetCall {
  const char* channel;
  const char* function;
  NetDirection direction;
};

// What each machine sends the other: a client joins and leaves the set-up
// through the server; the server tells its clients the set-up and every
// unit it creates and removes. Selections, orders and chat lines go from a
// client to the server, which relays them to every client.
constexpr NetCall kNetCalls[] = {
    {"Game", "SetPlayerInfo", NetDirection::kBoth},       {"Game", "GetPlayerInfo", NetDirection::kToServer},
    {"Game", "GetGameInfo", NetDirection::kToServer},     {"Game", "RemovePlayer", NetDirection::kBoth},
    {"Game", "SetMapName", NetDirection::kToClients},     {"Game", "SetMapTiles", NetDirection::kToClients},
    {"Game", "SetGameOptions", NetDirection::kToClients}, {"Game", "StartNetGame", NetDirection::kToClients},
    {"Game", "NetCreate", NetDirection::kToClients},      {"Game", "NetRemove", NetDirection::kToClients},
    {"Game", "NetDoneLoading", NetDirection::kToClients}, {"Game", "AttachToRes", NetDirection::kToClients},
    {"Input", "NetSelect", NetDirection::kBoth},          {"Input", "NetDeselect", NetDirection::kBoth},
    {"Input", "NetDoAction", NetDirection::kBoth},        {"Menu", "NetText", NetDirection::kBoth},
    {"BotList", "DoAction", NetDirection::kToClients},
};

}  // namespace

void AllowGameCalls(NetFunctionList& list) {
  for (const NetCall& call : kNetCalls) list.Allow(call.channel, call.function, call.direction);
}
