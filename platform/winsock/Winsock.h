#pragma once
// Our stand-in for the parts of Winsock 2 the network module uses: UDP and
// TCP sockets, broadcast, select, peek-then-read receives, and the socket
// library's start-up and clean-up. The calls keep Winsock's meaning
// (SOCKET_ERROR and WSAGetLastError, select rewriting its sets, a datagram
// longer than the buffer failing with WSAEMSGSIZE) over POSIX sockets.
//
// Every call runs on the current socket layer: the POSIX one by default;
// tests install their own (SetSocketLayer).
//
// Loopback test mode (environment, read once):
//   ZAXEL_NET_BIND=127.0.0.N      every socket binds that address, senders and
//                                 connectors too; sends outside 127.0.0.0/8
//                                 are refused and counted; the last
//                                 WSACleanup prints the count on stderr
//                                 ("ZAXEL_NET_BIND: N sends refused").
//   ZAXEL_NET_BROADCAST=ADDR      the destination of sends to 255.255.255.255;
//                                 in test mode a UDP socket bound to the any
//                                 address also hears ADDR on its port.

#include <cstdint>

namespace winsock {

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

// Address family, socket types, option levels and names, flags (Winsock's values).
constexpr int AF_INET = 2;
constexpr int SOCK_STREAM = 1;
constexpr int SOCK_DGRAM = 2;
constexpr int SOL_SOCKET = 0xffff;
constexpr int SO_REUSEADDR = 0x0004;
constexpr int SO_BROADCAST = 0x0020;
constexpr int MSG_PEEK = 0x2;
constexpr uint32_t SIO_UDP_CONNRESET = 0x9800000Cu;

// Addresses in network byte order, as they lie in a socket address.
constexpr uint32_t INADDR_ANY = 0x00000000u;
constexpr uint32_t INADDR_BROADCAST = 0xFFFFFFFFu;

// Error numbers reported by WSAGetLastError.
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;

struct IN_ADDR {
  uint32_t s_addr = 0;  // network byte order
};

// The IPv4 socket address, 16 bytes as the socket interface lays it out.
struct SOCKADDR_IN {
  int16_t sin_family = 0;
  uint16_t sin_port = 0;  // network byte order
  IN_ADDR sin_addr;
  char sin_zero[8] = {};
};
static_assert(sizeof(SOCKADDR_IN) == 16, "an IPv4 socket address is 16 bytes");

struct WSADATA {
  uint16_t wVersion = 0;
  uint16_t wHighVersion = 0;
  char szDescription[257] = {};
  char szSystemStatus[129] = {};
};

struct TIMEVAL {
  long tv_sec = 0;
  long tv_usec = 0;
};

// A set of sockets for select, as Winsock keeps it: a count and an array.
struct FdSet {
  static constexpr uint32_t kCapacity = 64;
  uint32_t fd_count = 0;
  SOCKET fd_array[kCapacity] = {};

  void Clear() { fd_count = 0; }
  void Add(SOCKET socket);
  bool Has(SOCKET socket) const;
};

constexpr uint16_t MAKEWORD(uint8_t low, uint8_t high) {
  return static_cast<uint16_t>(low | (high << 8));
}
constexpr uint8_t LOBYTE(uint16_t word) { return static_cast<uint8_t>(word & 0xff); }
constexpr uint8_t HIBYTE(uint16_t word) { return static_cast<uint8_t>(word >> 8); }

constexpr uint16_t htons(uint16_t value) {
  return static_cast<uint16_t>((value << 8) | (value >> 8));
}
constexpr uint16_t ntohs(uint16_t value) { return htons(value); }
constexpr uint32_t htonl(uint32_t value) {
  return (value << 24) | ((value & 0xff00u) << 8) | ((value >> 8) & 0xff00u) | (value >> 24);
}
constexpr uint32_t ntohl(uint32_t value) { return htonl(value); }

// ---- the calls ----

// Versions 1.0 to 2.2 are offered; wVersion is the lower of the requested
// version and 2.2.
int WSAStartup(uint16_t version, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);
// SIO_UDP_CONNRESET is accepted and changes nothing (POSIX UDP sockets do not
// fail later receives on an ICMP port-unreachable report).
int WSAIoctl(SOCKET socket, uint32_t code, const void* in, uint32_t inSize, void* out,
             uint32_t outSize, uint32_t* bytesReturned);

SOCKET socket(int family, int type, int protocol);
int setsockopt(SOCKET socket, int level, int name, const void* value, int length);
int bind(SOCKET socket, const SOCKADDR_IN* address, int length);
int listen(SOCKET socket, int backlog);
SOCKET accept(SOCKET socket, SOCKADDR_IN* address, int* length);
// Bounded: gives up with WSAETIMEDOUT after kConnectTimeoutMs.
int connect(SOCKET socket, const SOCKADDR_IN* address, int length);
// The sets are rewritten to the sockets that are ready; the time-out is not
// changed. Returns the number of ready sockets, 0 on time-out.
int select(int ignored, FdSet* read, FdSet* write, FdSet* except, const TIMEVAL* timeout);
int send(SOCKET socket, const void* data, int length, int flags);
int sendto(SOCKET socket, const void* data, int length, int flags, const SOCKADDR_IN* to,
           int toLength);
int recv(SOCKET socket, void* buffer, int length, int flags);
int recvfrom(SOCKET socket, void* buffer, int length, int flags, SOCKADDR_IN* from,
             int* fromLength);
int closesocket(SOCKET socket);
int getsockname(SOCKET socket, SOCKADDR_IN* address, int* length);

constexpr int kConnectTimeoutMs = 500;

// ---- beyond Winsock ----

// Whether the address (network byte order) is one of this machine's.
bool IsLocalAddress(uint32_t address);
// Sends refused by the loopback test mode since the process started.
uint64_t RefusedSendCount();

// What the calls run on. Every operation has the meaning of the call of the
// same name; failures set the last error and return SOCKET_ERROR (or
// INVALID_SOCKET).
class SocketLayer {
 public:
  virtual ~SocketLayer() = default;
  virtual SOCKET Socket(int family, int type, int protocol) = 0;
  virtual int SetSockOpt(SOCKET socket, int level, int name, const void* value, int length) = 0;
  virtual int Bind(SOCKET socket, const SOCKADDR_IN& address) = 0;
  virtual int Listen(SOCKET socket, int backlog) = 0;
  virtual SOCKET Accept(SOCKET socket, SOCKADDR_IN* address) = 0;
  virtual int Connect(SOCKET socket, const SOCKADDR_IN& address) = 0;
  virtual int Select(FdSet* read, FdSet* write, FdSet* except, const TIMEVAL* timeout) = 0;
  virtual int Send(SOCKET socket, const void* data, int length, int flags) = 0;
  virtual int SendTo(SOCKET socket, const void* data, int length, int flags,
                     const SOCKADDR_IN& to) = 0;
  virtual int Recv(SOCKET socket, void* buffer, int length, int flags) = 0;
  virtual int RecvFrom(SOCKET socket, void* buffer, int length, int flags, SOCKADDR_IN* from) = 0;
  virtual int CloseSocket(SOCKET socket) = 0;
  virtual int GetSockName(SOCKET socket, SOCKADDR_IN* address) = 0;
  virtual bool IsLocalAddress(uint32_t address) = 0;
};

// Installs a layer (null: the POSIX layer) and returns the previous one.
SocketLayer* SetSocketLayer(SocketLayer* layer);
SocketLayer& PosixSocketLayer();

}  // namespace winsock
