/*
 * Parses dotted IPv4 text strictly and reads the loopback settings from the environment once, on
 * first use. Later changes to the variables have no effect, and an unset or malformed one leaves
 * its switch off.
 */
#include "platform/winsock/LoopbackMode.h"

#include <cstdlib>

namespace winsock {

bool ParseIPv4(const char* text, uint32_t* address) {
  if (!text) return false;
  uint32_t bytes[4] = {};
  const char* position = text;
  for (int part = 0; part < 4; ++part) {
    if (*position < '0' || *position > '9') return false;
    uint32_t value = 0;
    int digits = 0;
    while (*position >= '0' && *position <= '9') {
      value = value * 10 + static_cast<uint32_t>(*position - '0');
      // Tested after each digit, so the value cannot overflow: 256 fails on its third digit and
      // 0001 on its fourth.
      if (++digits > 3 || value > 255) return false;
      ++position;
    }
    bytes[part] = value;
    if (part < 3) {
      if (*position != '.') return false;
      ++position;
    }
  }
  if (*position != '\0') return false;
  // Network byte order: the first byte lies first in memory.
  *address = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24);
  return true;
}

bool IsLoopbackAddress(uint32_t address) { return (address & 0xffu) == 127u; }

const LoopbackMode& GetLoopbackMode() {
  static const LoopbackMode mode = [] {
    LoopbackMode read;
    read.on = ParseIPv4(std::getenv("ZAXEL_NET_BIND"), &read.bindAddress);
    read.redirectsBroadcast = ParseIPv4(std::getenv("ZAXEL_NET_BROADCAST"), &read.broadcastAddress);
    return read;
  }();
  return mode;
}

}  // namespace winsock
