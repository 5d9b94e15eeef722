#pragma once
// Thin wrappers over the POSIX socket calls, in plain types, so that the
// Winsock stand-in never sees the system headers (their macros share names
// with Winsock's constants). Addresses and ports are in network byte order.
// Failures return -1 and leave errno set.

#include <cstdint>

namespace posix_calls {

int OpenSocket(bool stream);
int SetReuseAddress(int fd, bool on);
int SetBroadcast(int fd, bool on);
int Bind(int fd, uint32_t address, uint16_t port);
int Listen(int fd, int backlog);
int Accept(int fd, uint32_t* address, uint16_t* port);
// Connects, waiting at most the time-out; errno ETIMEDOUT when it runs out.
int ConnectWithin(int fd, uint32_t address, uint16_t port, int timeoutMs);

struct PollEntry {
  int fd = -1;
  bool wantRead = false;
  bool wantWrite = false;
  bool readable = false;
  bool writable = false;
};
// Waits until one entry is ready or the time-out passes (negative: no
// limit). Returns the number of ready entries.
int Poll(PollEntry* entries, int count, int64_t timeoutMicroseconds);

int Send(int fd, const void* data, int length);
int SendTo(int fd, const void* data, int length, uint32_t address, uint16_t port);
int Recv(int fd, void* buffer, int length, bool peek);
// Returns the datagram's whole length even when it is longer than the
// buffer (at most length bytes are copied).
int RecvFrom(int fd, void* buffer, int length, bool peek, uint32_t* address, uint16_t* port);
int Close(int fd);
int GetSockName(int fd, uint32_t* address, uint16_t* port);
// Whether an interface of this machine has the address.
bool IsInterfaceAddress(uint32_t address);

}  // namespace posix_calls
