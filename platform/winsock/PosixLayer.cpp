// The default socket layer: Winsock's calls over POSIX sockets, with the
// loopback test mode.

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include "platform/winsock/LoopbackMode.h"
#include "platform/winsock/PosixCalls.h"
#include "platform/winsock/Winsock.h"

namespace winsock {
namespace {

// Sends and connects turned away by the loopback mode. It is atomic because Refused counts without
// holding the lock.
std::atomic<uint64_t> gRefusedSends{0};

// Several errno values share one Winsock code. EPIPE counts as a reset connection, and a value not
// listed becomes WSAEINVAL, so the caller gets a Winsock code in each case.
int ToWinsockError(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return WSAEACCES;
    case EFAULT:
      return WSAEFAULT;
    case EAGAIN:
    case EINPROGRESS:
      return WSAEWOULDBLOCK;
    case EBADF:
    case ENOTSOCK:
      return WSAENOTSOCK;
    case EMSGSIZE:
      return WSAEMSGSIZE;
    case ENOPROTOOPT:
      return WSAENOPROTOOPT;
    case EAFNOSUPPORT:
      return WSAEAFNOSUPPORT;
    case EADDRINUSE:
      return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
      return WSAEADDRNOTAVAIL;
    case ENETUNREACH:
      return WSAENETUNREACH;
    case ECONNRESET:
    case EPIPE:
      return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
      return WSAENOBUFS;
    case ENOTCONN:
      return WSAENOTCONN;
    case ETIMEDOUT:
      return WSAETIMEDOUT;
    case ECONNREFUSED:
      return WSAECONNREFUSED;
    case EHOSTUNREACH:
      return WSAEHOSTUNREACH;
    default:
      return WSAEINVAL;
  }
}

// Stores the code and returns SOCKET_ERROR, so that a method can report and leave in one
// statement.
int Fail(int error) {
  WSASetLastError(error);
  return SOCKET_ERROR;
}

// Call it straight after the call that failed, since any other system call in between may
// overwrite errno.
int FailFromErrno() { return Fail(ToWinsockError(errno)); }

// The SOCKET given out is the POSIX descriptor itself, and mSockets holds what the layer must
// remember about it. A number that was not opened or accepted here is answered with WSAENOTSOCK
// before any system call. The lock covers only the work on the map and is let go before a call
// that may block, so a thread waiting in Accept or Recv does not hold up the others.
class PosixLayer final : public SocketLayer {
 public:
  SOCKET Socket(int family, int type, int) override {
    if (family != AF_INET) return Fail(WSAEAFNOSUPPORT);
    if (type != SOCK_STREAM && type != SOCK_DGRAM) return Fail(WSAEINVAL);
    int fd = posix_calls::OpenSocket(type == SOCK_STREAM);
    if (fd < 0) return FailFromErrno();
    std::lock_guard<std::mutex> guard(mLock);
    mSockets[fd] = Info{type == SOCK_DGRAM};
    return fd;
  }

  int SetSockOpt(SOCKET socket, int level, int name, const void* value, int length) override {
    if (!Known(socket)) return Fail(WSAENOTSOCK);
    if (level != SOL_SOCKET) return Fail(WSAENOPROTOOPT);
    if (!value || length < 1) return Fail(WSAEFAULT);
    // The option may come as a 4-byte integer or as a single byte; with a length under 4 only the
    // first byte is read.
    bool on = length >= 4 ? *static_cast<const int32_t*>(value) != 0
                          : *static_cast<const char*>(value) != 0;
    int result;
    if (name == SO_REUSEADDR) {
      result = posix_calls::SetReuseAddress(socket, on);
    } else if (name == SO_BROADCAST) {
      result = posix_calls::SetBroadcast(socket, on);
    } else {
      return Fail(WSAENOPROTOOPT);
    }
    return result < 0 ? FailFromErrno() : 0;
  }

  int Bind(SOCKET socket, const SOCKADDR_IN& address) override {
    Info info;
    if (!Lookup(socket, &info)) return Fail(WSAENOTSOCK);
    const LoopbackMode& mode = GetLoopbackMode();
    uint32_t local = address.sin_addr.s_addr;
    bool anyAddress = local == INADDR_ANY;
    // Only the any-address is narrowed to the test address; an address the caller names is bound
    // as it is.
    if (mode.on && anyAddress) local = mode.bindAddress;
    if (posix_calls::Bind(socket, local, address.sin_port) < 0) return FailFromErrno();
    int companion = -1;
    // A socket bound to one specific address does not receive datagrams sent to the broadcast
    // address, so a second socket listens there on the same port. With port 0 the system has yet
    // to choose the number, so no listener is opened.
    if (info.udp && mode.on && anyAddress && mode.redirectsBroadcast && address.sin_port != 0) {
      // If the listener cannot be opened this is -1 and the bind still succeeds, only without
      // broadcast reception.
      companion = OpenBroadcastListener(mode.broadcastAddress, address.sin_port);
    }
    std::lock_guard<std::mutex> guard(mLock);
    auto entry = mSockets.find(socket);
    // The lock was not held during the bind, so another thread may have closed the socket
    // meanwhile. The listener then has no owner and must be closed here.
    if (entry == mSockets.end()) {
      if (companion >= 0) posix_calls::Close(companion);
      return Fail(WSAENOTSOCK);
    }
    entry->second.bound = true;
    entry->second.companion = companion;
    return 0;
  }

  int Listen(SOCKET socket, int backlog) override {
    if (!Known(socket)) return Fail(WSAENOTSOCK);
    return posix_calls::Listen(socket, backlog) < 0 ? FailFromErrno() : 0;
  }

  SOCKET Accept(SOCKET socket, SOCKADDR_IN* address) override {
    if (!Known(socket)) return Fail(WSAENOTSOCK);
    uint32_t peer = 0;
    uint16_t port = 0;
    // Waits without the lock, as it may block until a peer arrives.
    int fd = posix_calls::Accept(socket, &peer, &port);
    if (fd < 0) return FailFromErrno();
    *address = MakeAddress(peer, port);
    std::lock_guard<std::mutex> guard(mLock);
    Info info{false};
    // An accepted socket already has its local address, so EnsureBound must not bind it again.
    info.bound = true;
    mSockets[fd] = info;
    return fd;
  }

  int Connect(SOCKET socket, const SOCKADDR_IN& address) override {
    if (!Known(socket)) return Fail(WSAENOTSOCK);
    // Tested before EnsureBound, so a refused destination leaves the socket unbound.
    if (Refused(address.sin_addr.s_addr)) return Fail(WSAEACCES);
    if (!EnsureBound(socket)) return FailFromErrno();
    if (posix_calls::ConnectWithin(socket, address.sin_addr.s_addr, address.sin_port,
                                   kConnectTimeoutMs) < 0) {
      return FailFromErrno();
    }
    return 0;
  }

  // Polls one entry per wanted descriptor, with owners[i] naming the socket that entries[i] stands
  // for. A broadcast listener is entered under its socket, so a datagram waiting on either makes
  // the socket readable. The sets are rewritten only after the wait succeeds.
  int Select(FdSet* read, FdSet* write, FdSet* except, const TIMEVAL* timeout) override {
    std::vector<posix_calls::PollEntry> entries;
    std::vector<SOCKET> owners;
    {
      // The block ends before the wait, so other threads can open, use and close sockets while
      // this one polls.
      std::lock_guard<std::mutex> guard(mLock);
      if (read) {
        for (uint32_t i = 0; i < read->fd_count; ++i) {
          auto entry = mSockets.find(read->fd_array[i]);
          if (entry == mSockets.end()) return Fail(WSAENOTSOCK);
          AddPollEntry(entries, owners, entry->first, entry->first, true);
          if (entry->second.companion >= 0) {
            AddPollEntry(entries, owners, entry->second.companion, entry->first, true);
          }
        }
      }
      if (write) {
        for (uint32_t i = 0; i < write->fd_count; ++i) {
          if (mSockets.count(write->fd_array[i]) == 0) return Fail(WSAENOTSOCK);
          AddPollEntry(entries, owners, write->fd_array[i], write->fd_array[i], false);
        }
      }
    }
    int64_t limit = -1;
    if (timeout) {
      // 2 seconds and 500000 microseconds give 2500000. A negative sum is raised to 0, since below
      // zero means no limit to Poll; that meaning is kept for a null timeout.
      limit = static_cast<int64_t>(timeout->tv_sec) * 1000000 + timeout->tv_usec;
      if (limit < 0) limit = 0;
    }
    if (entries.empty()) {
      // With nothing to watch and no limit the wait would never end, so it fails; with a limit the
      // call is a plain sleep.
      if (limit < 0) return Fail(WSAEINVAL);
      posix_calls::Poll(nullptr, 0, limit);
      if (except) except->Clear();
      return 0;
    }
    if (posix_calls::Poll(entries.data(), static_cast<int>(entries.size()), limit) < 0) {
      return FailFromErrno();
    }
    FdSet readReady;
    FdSet writeReady;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].readable) readReady.Add(owners[i]);
      if (entries[i].writable) writeReady.Add(owners[i]);
    }
    if (read) *read = readReady;
    if (write) *write = writeReady;
    // Exceptional conditions are not watched, so that set always comes back empty after a
    // successful wait.
    if (except) except->Clear();
    // A socket ready for both reading and writing counts twice, once for each set.
    return static_cast<int>(readReady.fd_count + writeReady.fd_count);
  }

  int Send(SOCKET socket, const void* data, int length, int) override {
    if (!Known(socket)) return Fail(WSAENOTSOCK);
    int sent = posix_calls::Send(socket, data, length);
    return sent < 0 ? FailFromErrno() : sent;
  }

  int SendTo(SOCKET socket, const void* data, int length, int, const SOCKADDR_IN& to) override {
    if (!Known(socket)) return Fail(WSAENOTSOCK);
    const LoopbackMode& mode = GetLoopbackMode();
    uint32_t destination = to.sin_addr.s_addr;
    if (destination == INADDR_BROADCAST && mode.redirectsBroadcast) {
      destination = mode.broadcastAddress;
    }
    if (Refused(destination)) return Fail(WSAEACCES);
    if (!EnsureBound(socket)) return FailFromErrno();
    int sent = posix_calls::SendTo(socket, data, length, destination, to.sin_port);
    return sent < 0 ? FailFromErrno() : sent;
  }

  int Recv(SOCKET socket, void* buffer, int length, int flags) override {
    if (!Known(socket)) return Fail(WSAENOTSOCK);
    int read = posix_calls::Recv(socket, buffer, length, (flags & MSG_PEEK) != 0);
    return read < 0 ? FailFromErrno() : read;
  }

  int RecvFrom(SOCKET socket, void* buffer, int length, int flags, SOCKADDR_IN* from) override {
    bool peek = (flags & MSG_PEEK) != 0;
    int fd = socket;
    if (!ChooseDatagramSource(socket, peek, &fd)) return Fail(WSAENOTSOCK);
    uint32_t sender = 0;
    uint16_t port = 0;
    // The result is the full datagram size: 600 bytes for a 512-byte buffer return 600, and the
    // test below turns that into WSAEMSGSIZE with the sender already filled in.
    int whole = posix_calls::RecvFrom(fd, buffer, length, peek, &sender, &port);
    if (whole < 0) return FailFromErrno();
    *from = MakeAddress(sender, port);
    // Winsock fails a datagram longer than the buffer (its first bytes are
    // copied; without MSG_PEEK the rest is lost).
    if (whole > length) return Fail(WSAEMSGSIZE);
    return whole;
  }

  int CloseSocket(SOCKET socket) override {
    Info info;
    {
      std::lock_guard<std::mutex> guard(mLock);
      auto entry = mSockets.find(socket);
      if (entry == mSockets.end()) return Fail(WSAENOTSOCK);
      info = entry->second;
      // Erased before the descriptor is closed. The system may reuse the number at once, and
      // erasing afterwards could drop the entry of a socket another thread has just opened.
      mSockets.erase(entry);
    }
    if (info.companion >= 0) posix_calls::Close(info.companion);
    return posix_calls::Close(socket) < 0 ? FailFromErrno() : 0;
  }

  int GetSockName(SOCKET socket, SOCKADDR_IN* address) override {
    if (!Known(socket)) return Fail(WSAENOTSOCK);
    uint32_t local = 0;
    uint16_t port = 0;
    if (posix_calls::GetSockName(socket, &local, &port) < 0) return FailFromErrno();
    *address = MakeAddress(local, port);
    return 0;
  }

  bool IsLocalAddress(uint32_t address) override {
    const LoopbackMode& mode = GetLoopbackMode();
    // Test instances share the loopback range: only its own address is one's own.
    if (mode.on) return address == mode.bindAddress;
    return IsLoopbackAddress(address) || posix_calls::IsInterfaceAddress(address);
  }

 private:
  struct Info {
    bool udp = false;
    // Set by Bind, Accept or EnsureBound; it keeps EnsureBound from binding a second time.
    bool bound = false;
    int companion = -1;  // test mode: the listener for the broadcast address
    int peeked = -1;     // the descriptor whose datagram was peeked last
  };

  static SOCKADDR_IN MakeAddress(uint32_t address, uint16_t port) {
    SOCKADDR_IN result;
    result.sin_family = AF_INET;
    result.sin_port = port;
    result.sin_addr.s_addr = address;
    return result;
  }

  // Both lists must grow together, as Select matches them by index. With read false the entry
  // waits for writing.
  static void AddPollEntry(std::vector<posix_calls::PollEntry>& entries,
                           std::vector<SOCKET>& owners, int fd, SOCKET owner, bool read) {
    posix_calls::PollEntry entry;
    entry.fd = fd;
    entry.wantRead = read;
    entry.wantWrite = !read;
    entries.push_back(entry);
    owners.push_back(owner);
  }

  static int OpenBroadcastListener(uint32_t broadcast, uint16_t port) {
    int fd = posix_calls::OpenSocket(false);
    if (fd < 0) return -1;
    // Address reuse must be set before the bind; it lets several test instances listen on the same
    // broadcast address and port. Any failure closes the descriptor and gives -1.
    if (posix_calls::SetReuseAddress(fd, true) < 0 || posix_calls::SetBroadcast(fd, true) < 0 ||
        posix_calls::Bind(fd, broadcast, port) < 0) {
      posix_calls::Close(fd);
      return -1;
    }
    return fd;
  }

  static bool Refused(uint32_t destination) {
    const LoopbackMode& mode = GetLoopbackMode();
    if (!mode.on || IsLoopbackAddress(destination)) return false;
    ++gRefusedSends;
    return true;
  }

  bool Known(SOCKET socket) {
    std::lock_guard<std::mutex> guard(mLock);
    return mSockets.count(socket) != 0;
  }

  // Hands out a copy, so the caller can go on without the lock. The copy may be out of date by
  // then, which is why changes find the entry again.
  bool Lookup(SOCKET socket, Info* info) {
    std::lock_guard<std::mutex> guard(mLock);
    auto entry = mSockets.find(socket);
    if (entry == mSockets.end()) return false;
    *info = entry->second;
    return true;
  }

  // Test mode: a socket that sends or connects before it was bound takes the
  // test address first, so that its packets come from there.
  bool EnsureBound(SOCKET socket) {
    const LoopbackMode& mode = GetLoopbackMode();
    if (!mode.on) return true;
    {
      std::lock_guard<std::mutex> guard(mLock);
      auto entry = mSockets.find(socket);
      if (entry == mSockets.end() || entry->second.bound) return true;
      // Marked under the lock before the bind, so that of two threads sending for the first time
      // only one binds.
      entry->second.bound = true;
    }
    // Port 0 lets the system pick a free port.
    return posix_calls::Bind(socket, mode.bindAddress, 0) == 0;
  }

  // With a broadcast listener beside the socket, a receive reads from the
  // descriptor that holds a datagram; the read after a peek takes the
  // datagram that was peeked.
  bool ChooseDatagramSource(SOCKET socket, bool peek, int* fd) {
    Info info;
    if (!Lookup(socket, &info)) return false;
    *fd = socket;
    // Without a listener there is nothing to choose, and the receive itself does the waiting.
    if (info.companion < 0) return true;
    if (info.peeked >= 0) {
      *fd = info.peeked;
    } else {
      posix_calls::PollEntry entries[2];
      entries[0].fd = socket;
      entries[1].fd = info.companion;
      entries[0].wantRead = entries[1].wantRead = true;
      // Looks once without waiting, then waits with no limit until either descriptor has
      // something. If both are readable the socket goes first; if neither is marked, the socket is
      // also chosen and its own receive settles the result.
      if (posix_calls::Poll(entries, 2, 0) <= 0) posix_calls::Poll(entries, 2, -1);
      *fd = (entries[0].readable || !entries[1].readable) ? socket : info.companion;
    }
    std::lock_guard<std::mutex> guard(mLock);
    auto entry = mSockets.find(socket);
    // A peek records its descriptor so that the next receive goes to the same queue; a plain read
    // clears it. The entry is looked up again because the lock was free during the poll.
    if (entry != mSockets.end()) entry->second.peeked = peek ? *fd : -1;
    return true;
  }

  // Guards mSockets. It is not recursive, and Known and Lookup take it themselves, so neither may
  // be called while it is held.
  std::mutex mLock;
  std::map<SOCKET, Info> mSockets;
};

}  // namespace

SocketLayer& PosixSocketLayer() {
  // Built on the first call and shared by the whole process; the language makes that first
  // construction happen once even with several threads.
  static PosixLayer layer;
  return layer;
}

uint64_t RefusedSendCount() { return gRefusedSends.load(); }

}  // namespace winsock
