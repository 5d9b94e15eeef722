/*
 * Puts Winsock-style calls on top of whichever socket layer is installed, and holds the state
 * those calls share: a process-wide start-up count and a last error for each thread. A socket call
 * checks the count first, then, where it takes an address to use, that address's pointer and
 * length, and only then reaches the layer, so a refused call leaves the layer untouched.
 * closesocket and IsLocalAddress skip the start-up check and go straight to the layer.
 */
#include "platform/winsock/Winsock.h"

#include <atomic>
#include <cstdio>

#include "platform/winsock/LoopbackMode.h"

namespace winsock {
namespace {

// Null stands for the POSIX layer. The pointer is borrowed: nothing here deletes it, so an
// installed layer has to outlive the calls made on it.
std::atomic<SocketLayer*> gLayer{nullptr};
std::atomic<int> gStartups{0};
thread_local int tLastError = 0;

constexpr uint8_t kHighestMajor = 2;
constexpr uint8_t kHighestMinor = 2;

// Loads the pointer once, so the null test and the dereference see the same layer even if another
// thread swaps it in between.
SocketLayer& Layer() {
  SocketLayer* layer = gLayer.load();
  return layer ? *layer : PosixSocketLayer();
}

// Sets the last error itself, so a caller only has to return its own failure value.
bool Started() {
  if (gStartups.load() > 0) return true;
  tLastError = WSANOTINITIALISED;
  return false;
}

// Null or fewer than 16 bytes fails with WSAEFAULT; a longer length passes, and the rest is
// ignored.
bool AddressFits(const void* address, int length) {
  if (address && length >= static_cast<int>(sizeof(SOCKADDR_IN))) return true;
  tLastError = WSAEFAULT;
  return false;
}

}  // namespace

void FdSet::Add(SOCKET socket) {
  // A duplicate and a 65th socket are both dropped without a sign; a caller that must know can ask
  // Has afterwards.
  if (Has(socket) || fd_count >= kCapacity) return;
  fd_array[fd_count++] = socket;
}

bool FdSet::Has(SOCKET socket) const {
  for (uint32_t i = 0; i < fd_count; ++i) {
    if (fd_array[i] == socket) return true;
  }
  return false;
}

// The result is null if the POSIX layer was in use; passing it back in restores that state.
SocketLayer* SetSocketLayer(SocketLayer* layer) { return gLayer.exchange(layer); }

int WSAStartup(uint16_t version, WSADATA* data) {
  uint8_t major = LOBYTE(version);
  uint8_t minor = HIBYTE(version);
  // Start-up errors are returned directly and not stored as the last error. They also leave the
  // count alone, so a failed start-up needs no clean-up.
  if (!data) return WSAEFAULT;
  if (major < 1) return WSAVERNOTSUPPORTED;
  // The major version sits in the low byte. A request for 1.1 stays 1.1, while 2.3 and 3.0 both
  // come down to 2.2.
  if (major > kHighestMajor || (major == kHighestMajor && minor > kHighestMinor)) {
    major = kHighestMajor;
    minor = kHighestMinor;
  }
  *data = WSADATA{};
  data->wVersion = MAKEWORD(major, minor);
  data->wHighVersion = MAKEWORD(kHighestMajor, kHighestMinor);
  ++gStartups;
  return 0;
}

int WSACleanup() {
  int count = gStartups.load();
  // A failed exchange reloads count, so the loop retries with the current value and never takes
  // the total below zero. Afterwards count holds the value before the decrement: 1 means this was
  // the last clean-up.
  while (count > 0 && !gStartups.compare_exchange_weak(count, count - 1)) {
  }
  if (count <= 0) {
    tLastError = WSANOTINITIALISED;
    return SOCKET_ERROR;
  }
  // The last clean-up of a test-mode run tells the test what never left.
  if (count == 1 && GetLoopbackMode().on) {
    std::fprintf(stderr, "ZAXEL_NET_BIND: %llu sends refused\n",
                 static_cast<unsigned long long>(RefusedSendCount()));
  }
  return 0;
}

int WSAGetLastError() { return tLastError; }
void WSASetLastError(int error) { tLastError = error; }

int WSAIoctl(SOCKET socket, uint32_t code, const void* in, uint32_t inSize, void*, uint32_t,
             uint32_t* bytesReturned) {
  if (!Started()) return SOCKET_ERROR;
  if (bytesReturned) *bytesReturned = 0;
  // The input must be present and at least 4 bytes long, but its value is not read.
  if (code != SIO_UDP_CONNRESET || !in || inSize < 4 || socket == INVALID_SOCKET) {
    tLastError = WSAEINVAL;
    return SOCKET_ERROR;
  }
  return 0;
}

SOCKET socket(int family, int type, int protocol) {
  if (!Started()) return INVALID_SOCKET;
  return Layer().Socket(family, type, protocol);
}

int setsockopt(SOCKET socket, int level, int name, const void* value, int length) {
  if (!Started()) return SOCKET_ERROR;
  return Layer().SetSockOpt(socket, level, name, value, length);
}

int bind(SOCKET socket, const SOCKADDR_IN* address, int length) {
  if (!Started() || !AddressFits(address, length)) return SOCKET_ERROR;
  return Layer().Bind(socket, *address);
}

int listen(SOCKET socket, int backlog) {
  if (!Started()) return SOCKET_ERROR;
  return Layer().Listen(socket, backlog);
}

SOCKET accept(SOCKET socket, SOCKADDR_IN* address, int* length) {
  if (!Started()) return INVALID_SOCKET;
  SOCKADDR_IN peer;
  SOCKET accepted = Layer().Accept(socket, &peer);
  // The peer address is optional: with a null or too short buffer the connection is still returned
  // and the caller's address stays as it was.
  if (accepted != INVALID_SOCKET && address && length &&
      *length >= static_cast<int>(sizeof(SOCKADDR_IN))) {
    *address = peer;
    *length = sizeof(SOCKADDR_IN);
  }
  return accepted;
}

int connect(SOCKET socket, const SOCKADDR_IN* address, int length) {
  if (!Started() || !AddressFits(address, length)) return SOCKET_ERROR;
  return Layer().Connect(socket, *address);
}

int select(int, FdSet* read, FdSet* write, FdSet* except, const TIMEVAL* timeout) {
  if (!Started()) return SOCKET_ERROR;
  return Layer().Select(read, write, except, timeout);
}

int send(SOCKET socket, const void* data, int length, int flags) {
  if (!Started()) return SOCKET_ERROR;
  return Layer().Send(socket, data, length, flags);
}

int sendto(SOCKET socket, const void* data, int length, int flags, const SOCKADDR_IN* to,
           int toLength) {
  if (!Started() || !AddressFits(to, toLength)) return SOCKET_ERROR;
  return Layer().SendTo(socket, data, length, flags, *to);
}

int recv(SOCKET socket, void* buffer, int length, int flags) {
  if (!Started()) return SOCKET_ERROR;
  return Layer().Recv(socket, buffer, length, flags);
}

int recvfrom(SOCKET socket, void* buffer, int length, int flags, SOCKADDR_IN* from,
             int* fromLength) {
  if (!Started()) return SOCKET_ERROR;
  SOCKADDR_IN sender;
  int result = Layer().RecvFrom(socket, buffer, length, flags, &sender);
  // Unlike accept, this copies whatever the result, so a failed receive passes on the sender the
  // layer filled in, or zeros if it filled in none.
  if (from && fromLength && *fromLength >= static_cast<int>(sizeof(SOCKADDR_IN))) {
    *from = sender;
    *fromLength = sizeof(SOCKADDR_IN);
  }
  return result;
}

// Closing works after the clean-up too, so that no descriptor is left open.
int closesocket(SOCKET socket) { return Layer().CloseSocket(socket); }

int getsockname(SOCKET socket, SOCKADDR_IN* address, int* length) {
  // A missing length counts as 0, which AddressFits turns into WSAEFAULT.
  if (!Started() || !AddressFits(address, length ? *length : 0)) return SOCKET_ERROR;
  return Layer().GetSockName(socket, address);
}

bool IsLocalAddress(uint32_t address) { return Layer().IsLocalAddress(address); }

}  // namespace winsock
