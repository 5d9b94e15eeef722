/*
 * Keeps the list of named functions that may be called from the network, keyed by channel and
 * function together, with the ways each may travel and an optional check of its values.
 */
#include "Network/NetFunctionList.h"

#include <cctype>

bool IsConsoleChannel(const std::string& channel) {
  static const char kConsole[] = "console";
  if (channel.size() != sizeof(kConsole) - 1) return false;
  for (size_t i = 0; i < channel.size(); ++i) {
    // The cast matters: tolower is undefined for negative char values other than EOF.
    if (std::tolower(static_cast<unsigned char>(channel[i])) != kConsole[i]) return false;
  }
  return true;
}

bool NetFunctionList::Allow(const std::string& channel, const std::string& function, NetDirection direction,
                            NetCallCheck check) {
  if (IsConsoleChannel(channel)) return false;
  Entry& entry = mEntries[{channel, function}];
  // Repeated entries merge: kToServer (1) then kToClients (2) gives 3, and an earlier check
  // survives when none is passed.
  entry.directions |= static_cast<uint8_t>(direction);
  if (check) entry.check = check;
  return true;
}

bool NetFunctionList::IsAllowed(const std::string& channel, const std::string& function,
                                NetDirection travelled) const {
  if (IsConsoleChannel(channel)) return false;
  auto found = mEntries.find({channel, function});
  return found != mEntries.end() && (found->second.directions & static_cast<uint8_t>(travelled)) != 0;
}

bool NetFunctionList::Check(const std::string& channel, const std::string& function,
                            const Param& block) const {
  auto found = mEntries.find({channel, function});
  // A pair not listed passes too, so IsAllowed has to be asked first.
  return found == mEntries.end() || !found->second.check || found->second.check(block);
}
