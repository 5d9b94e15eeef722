#pragma once
// IPv4 socket addresses as the network module keeps them: the socket
// interface's 16-byte form, port and address in network byte order.

#include <cstdint>
#include <string>

#include "platform/winsock/Winsock.h"

using SocketAddress = winsock::SOCKADDR_IN;

// An IPv4 address (network byte order) with a host-order port.
SocketAddress MakeSocketAddress(uint32_t address, int port);
// "a.b.c.d" with a port; an unreadable text gives address 0.
SocketAddress MakeSocketAddress(const char* dottedQuad, int port);

inline int PortOf(const SocketAddress& address) { return winsock::ntohs(address.sin_port); }
inline void SetPort(SocketAddress& address, int port) {
  address.sin_port = winsock::htons(static_cast<uint16_t>(port));
}

// The key of every table keyed by a machine: the address as it lies in the
// socket address, read as a little-endian number (the last byte weighs most).
inline uint32_t AddressKey(const SocketAddress& address) { return address.sin_addr.s_addr; }

// "a.b.c.d" of an address in network byte order.
std::string AddressText(uint32_t address);

// Port numbers a port table accepts.
constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;
inline bool IsValidPort(int64_t port) { return port >= kLowestPort && port <= kHighestPort; }
