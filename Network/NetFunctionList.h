#pragma once
// The named functions that other machines may call here (message 50): a
// (channel, function) pair and the way it may travel. The game registers its
// list; until then nothing is callable from the network. The "Console"
// channel is never callable from the network.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

enum class NetDirection : uint8_t {
  kToServer = 1,   // sent by a client, run on the server
  kToClients = 2,  // sent by the server, run on its clients
  kBoth = 3,
};

class NetFunctionList {
 public:
  // False (and nothing entered) for the "Console" channel.
  bool Allow(const std::string& channel, const std::string& function, NetDirection direction);
  bool IsAllowed(const std::string& channel, const std::string& function,
                 NetDirection travelled) const;
  void Clear() { mEntries.clear(); }
  size_t Size() const { return mEntries.size(); }

 private:
  std::map<std::pair<std::string, std::string>, uint8_t> mEntries;
};

// "Console" in any case.
bool IsConsoleChannel(const std::string& channel);
