/*
 * Builds IPv4 socket addresses and turns an address back into text, with the first part of the
 * dotted quad in the lowest byte.
 */
#include "Network/NetAddress.h"

#include "platform/winsock/LoopbackMode.h"

SocketAddress MakeSocketAddress(uint32_t address, int port) {
  SocketAddress result;
  result.sin_family = winsock::AF_INET;
  result.sin_addr.s_addr = address;
  SetPort(result, port);
  return result;
}

SocketAddress MakeSocketAddress(const char* dottedQuad, int port) {
  uint32_t address = 0;
  if (!winsock::ParseIPv4(dottedQuad, &address)) address = 0;
  return MakeSocketAddress(address, port);
}

std::string AddressText(uint32_t address) {
  return std::to_string(address & 0xffu) + "." + std::to_string((address >> 8) & 0xffu) + "." +
         std::to_string((address >> 16) & 0xffu) + "." + std::to_string(address >> 24);
}
