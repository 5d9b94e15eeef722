/*
 * Wraps the POSIX socket calls so that callers handle only integers, byte buffers and PollEntry.
 * Most functions build or read a sockaddr_in around a single system call and pass its result and
 * errno through; ConnectWithin, Poll and IsInterfaceAddress combine several steps. No state is
 * kept between calls, and the caller owns each descriptor it gets and must close it.
 */
#include "platform/winsock/PosixCalls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

namespace posix_calls {
namespace {

// Port and address are stored as given, since both already are in network byte order; an htons or
// htonl here would swap them wrongly.
sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = port;
  result.sin_addr.s_addr = address;
  return result;
}

int SetFlag(int fd, int name, bool on) {
  int value = on ? 1 : 0;
  return ::setsockopt(fd, SOL_SOCKET, name, &value, sizeof(value));
}

// Either pointer may be null when the caller does not want that part.
void ReadAddress(const sockaddr_in& from, uint32_t* address, uint16_t* port) {
  if (address) *address = from.sin_addr.s_addr;
  if (port) *port = from.sin_port;
}

}  // namespace

int OpenSocket(bool stream) {
  // SOCK_CLOEXEC keeps the descriptor from leaking into a program started with exec.
  return ::socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
}

int SetReuseAddress(int fd, bool on) { return SetFlag(fd, SO_REUSEADDR, on); }
int SetBroadcast(int fd, bool on) { return SetFlag(fd, SO_BROADCAST, on); }

int Bind(int fd, uint32_t address, uint16_t port) {
  sockaddr_in local = MakeAddress(address, port);
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local));
}

int Listen(int fd, int backlog) { return ::listen(fd, backlog); }

int Accept(int fd, uint32_t* address, uint16_t* port) {
  sockaddr_in peer{};
  socklen_t length = sizeof(peer);
  // An accepted descriptor does not take close-on-exec from its listener, so it is asked for
  // again.
  int accepted = ::accept4(fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
  if (accepted >= 0) ReadAddress(peer, address, port);
  return accepted;
}

// Starts the connect on a non-blocking socket, waits for the outcome with poll and puts the old
// flags back. The error travels in a local because restoring the flags may overwrite errno, which
// is set last.
int ConnectWithin(int fd, uint32_t address, uint16_t port, int timeoutMs) {
  int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return -1;
  sockaddr_in remote = MakeAddress(address, port);
  int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote));
  int error = result == 0 ? 0 : errno;
  if (result != 0 && error == EINPROGRESS) {
    // The socket becomes writable when the attempt ends, whether it succeeded or not.
    pollfd entry{fd, POLLOUT, 0};
    int ready = ::poll(&entry, 1, timeoutMs);
    if (ready == 0) {
      error = ETIMEDOUT;
    } else if (ready < 0) {
      error = errno;
    } else {
      socklen_t length = sizeof(error);
      // SO_ERROR tells the two outcomes apart: 0 means connected, otherwise it holds the reason,
      // such as ECONNREFUSED.
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0) error = errno;
    }
  }
  ::fcntl(fd, F_SETFL, flags);
  if (error != 0) {
    errno = error;
    return -1;
  }
  return 0;
}

int Poll(PollEntry* entries, int count, int64_t timeoutMicroseconds) {
  std::vector<pollfd> fds(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    short events = 0;
    if (entries[i].wantRead) events |= POLLIN;
    if (entries[i].wantWrite) events |= POLLOUT;
    fds[static_cast<size_t>(i)] = pollfd{entries[i].fd, events, 0};
  }
  timespec limit{};
  timespec* limitPointer = nullptr;
  // A negative time-out leaves the pointer null, which ppoll takes as no limit. 2500000
  // microseconds become 2 seconds and 500000000 nanoseconds.
  if (timeoutMicroseconds >= 0) {
    limit.tv_sec = static_cast<time_t>(timeoutMicroseconds / 1000000);
    limit.tv_nsec = static_cast<long>((timeoutMicroseconds % 1000000) * 1000);
    limitPointer = &limit;
  }
  int result;
  do {
    // A wait broken off by a signal is started again instead of reaching the caller as an error.
    result = ::ppoll(fds.data(), fds.size(), limitPointer, nullptr);
  } while (result < 0 && errno == EINTR);
  if (result < 0) return -1;
  int ready = 0;
  for (int i = 0; i < count; ++i) {
    short revents = fds[static_cast<size_t>(i)].revents;
    // A closed or failed socket counts as readable, as select reports it.
    entries[i].readable = entries[i].wantRead && (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    // An error also counts as writable, so that a caller waiting only to write wakes up and meets
    // it in its next call.
    entries[i].writable = entries[i].wantWrite && (revents & (POLLOUT | POLLERR)) != 0;
    // POLLNVAL marks a descriptor that is not open. It fails the whole call, as select does with
    // EBADF, and the entries after it are not filled in.
    if ((revents & POLLNVAL) != 0) {
      errno = EBADF;
      return -1;
    }
    // An entry that is both readable and writable counts once.
    if (entries[i].readable || entries[i].writable) ++ready;
  }
  return ready;
}

int Send(int fd, const void* data, int length) {
  // With MSG_NOSIGNAL, writing to a closed connection fails with EPIPE; otherwise SIGPIPE would by
  // default end the process.
  return static_cast<int>(::send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL));
}

int SendTo(int fd, const void* data, int length, uint32_t address, uint16_t port) {
  sockaddr_in remote = MakeAddress(address, port);
  return static_cast<int>(::sendto(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&remote), sizeof(remote)));
}

int Recv(int fd, void* buffer, int length, bool peek) {
  return static_cast<int>(::recv(fd, buffer, static_cast<size_t>(length), peek ? MSG_PEEK : 0));
}

int RecvFrom(int fd, void* buffer, int length, bool peek, uint32_t* address, uint16_t* port) {
  sockaddr_in from{};
  socklen_t size = sizeof(from);
  // MSG_TRUNC makes Linux return the real size of the datagram: 1500 bytes arriving for a 512-byte
  // buffer give 1500, which is how a caller notices the cut.
  int flags = MSG_TRUNC | (peek ? MSG_PEEK : 0);
  auto result = ::recvfrom(fd, buffer, static_cast<size_t>(length), flags,
                           reinterpret_cast<sockaddr*>(&from), &size);
  if (result >= 0) ReadAddress(from, address, port);
  return static_cast<int>(result);
}

int Close(int fd) { return ::close(fd); }

int GetSockName(int fd, uint32_t* address, uint16_t* port) {
  sockaddr_in local{};
  socklen_t size = sizeof(local);
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) < 0) return -1;
  ReadAddress(local, address, port);
  return 0;
}

bool IsInterfaceAddress(uint32_t address) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so that is tested before the family is
    // read.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    found = inet->sin_addr.s_addr == address;
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace posix_calls
