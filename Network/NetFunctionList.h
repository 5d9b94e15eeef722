#pragma once
// The named functions that other machines may call here (message 50): a
// (channel, function) pair, the way it may travel and, for some, a check of
// the values the call carries. The game registers its list; until then
// nothing is callable from the network. The "Console" channel is never
// callable from the network.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class Param;

enum class NetDirection : uint8_t {
  kToServer = 1,   // sent by a client, run on the server
  kToClients = 2,  // sent by the server, run on its clients
  kBoth = 3,
};

// Runs on the block of an allowed call as it arrives, before anything
// handles it, while the controller names its sender; false refuses the
// call (the check prints the refusal).
using NetCallCheck = bool (*)(const Param& block);

class NetFunctionList {
 public:
  // False (and nothing entered) for the "Console" channel.
  bool Allow(const std::string& channel, const std::string& function, NetDirection direction,
             NetCallCheck check = nullptr);
  bool IsAllowed(const std::string& channel, const std::string& function,
                 NetDirection travelled) const;
  // Whether the call's values pass its check; true for a call without one.
  bool Check(const std::string& channel, const std::string& function, const Param& block) const;
  void Clear() { mEntries.clear(); }
  size_t Size() const { return mEntries.size(); }

 private:
  struct Entry {
    uint8_t directions = 0;
    NetCallCheck check = nullptr;
  };
  std::map<std::pair<std::string, std::string>, Entry> mEntries;
};

// "Console" in any case.
bool IsConsoleChannel(const std::string& channel);
