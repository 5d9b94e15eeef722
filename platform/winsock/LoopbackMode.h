#pragma once
// The loopback test mode of the socket layer, read once from the
// environment: ZAXEL_NET_BIND (the address every socket binds) and
// ZAXEL_NET_BROADCAST (where sends to 255.255.255.255 go).

#include <cstdint>

namespace winsock {

struct LoopbackMode {
  bool on = false;           // ZAXEL_NET_BIND is set to an IPv4 address
  uint32_t bindAddress = 0;  // network byte order
  bool redirectsBroadcast = false;
  uint32_t broadcastAddress = 0;  // network byte order
};

const LoopbackMode& GetLoopbackMode();

// "a.b.c.d" to the address in network byte order; false for anything else.
bool ParseIPv4(const char* text, uint32_t* address);
// 127.0.0.0/8.
bool IsLoopbackAddress(uint32_t address);

}  // namespace winsock
