/*
 * Keeps a table of sockets in memory in place of the system's. The test side puts datagrams and
 * connections into a socket's queues, and the layer side hands them out through Recv, RecvFrom and
 * Accept; what the program sends collects in mSent until TakeSent. A single mutex guards all this
 * state, since tests and network threads use it at once. Changes that could end a wait signal
 * mChanged, on which Select and blocked reads sleep.
 */
#include "network/support/FakeSocketLayer.h"

#include <chrono>
#include <cstring>

namespace test {
namespace {

// Socket and Accept return this as a handle, relying on SOCKET_ERROR converting to INVALID_SOCKET
// as it does in Winsock.
int Fail(int error) {
  winsock::WSASetLastError(error);
  return winsock::SOCKET_ERROR;
}

}  // namespace

FakeSocketLayer::FakeSocketLayer() : mPrevious(winsock::SetSocketLayer(this)) {}

// Puts back the layer found at construction, so nested layers must be destroyed in reverse order.
FakeSocketLayer::~FakeSocketLayer() { winsock::SetSocketLayer(mPrevious); }

// The swap leaves mSent empty, so each datagram is handed out once.
std::vector<FakeSocketLayer::Datagram> FakeSocketLayer::TakeSent() {
  std::lock_guard<std::mutex> guard(mLock);
  std::vector<Datagram> sent;
  sent.swap(mSent);
  return sent;
}

size_t FakeSocketLayer::SentCount() {
  std::lock_guard<std::mutex> guard(mLock);
  return mSent.size();
}

// An unknown or closed handle is ignored without an error; check IsOpen if that matters.
void FakeSocketLayer::Inject(winsock::SOCKET socket, const std::string& bytes,
                             const winsock::SOCKADDR_IN& from) {
  std::lock_guard<std::mutex> guard(mLock);
  if (FakeSocket* target = Find(socket)) target->inbox.emplace_back(bytes, from);
  mChanged.notify_all();
}

winsock::SOCKET FakeSocketLayer::FindBound(int port, bool tcp) {
  std::lock_guard<std::mutex> guard(mLock);
  winsock::SOCKET found = winsock::INVALID_SOCKET;
  // There is no early exit: the map is ordered by handle and handles only rise, so the last match
  // is the newest socket. Connections are skipped because an accepted one shares its listener's
  // port.
  for (auto& [id, socket] : mSockets) {
    if (socket.tcp == tcp && !socket.connection && winsock::ntohs(socket.local.sin_port) == port) {
      found = id;
    }
  }
  return found;
}

void FakeSocketLayer::InjectConnection(winsock::SOCKET listening,
                                       const winsock::SOCKADDR_IN& from) {
  std::lock_guard<std::mutex> guard(mLock);
  if (FakeSocket* target = Find(listening)) target->pendingConnections.push_back(from);
  mChanged.notify_all();
}

// Bytes already queued can still be read; Recv reports the close once the inbox is empty. The
// handle stays open until CloseSocket.
void FakeSocketLayer::CloseFromPeer(winsock::SOCKET connection) {
  std::lock_guard<std::mutex> guard(mLock);
  if (FakeSocket* target = Find(connection)) target->peerClosed = true;
  mChanged.notify_all();
}

std::vector<winsock::SOCKET> FakeSocketLayer::OpenConnections() {
  std::lock_guard<std::mutex> guard(mLock);
  std::vector<winsock::SOCKET> open;
  for (auto& [id, socket] : mSockets) {
    if (socket.connection) open.push_back(id);
  }
  return open;
}

bool FakeSocketLayer::IsOpen(winsock::SOCKET socket) {
  std::lock_guard<std::mutex> guard(mLock);
  return Find(socket) != nullptr;
}

size_t FakeSocketLayer::SocketCount() {
  std::lock_guard<std::mutex> guard(mLock);
  return mSockets.size();
}

// Counts queued entries, not bytes: one Inject of 100 bytes counts as 1, even after part of it was
// read.
size_t FakeSocketLayer::PendingCount(winsock::SOCKET socket) {
  std::lock_guard<std::mutex> guard(mLock);
  FakeSocket* target = Find(socket);
  return target ? target->inbox.size() : 0;
}

void FakeSocketLayer::SetReadsBlocked(bool blocked) {
  std::lock_guard<std::mutex> guard(mLock);
  mReadsBlocked = blocked;
  mChanged.notify_all();
}

void FakeSocketLayer::SetConnectResult(bool succeeds) {
  std::lock_guard<std::mutex> guard(mLock);
  mConnectSucceeds = succeeds;
}

// The caller must hold mLock, and may use the pointer only while holding it, because CloseSocket
// erases the entry.
FakeSocketLayer::FakeSocket* FakeSocketLayer::Find(winsock::SOCKET socket) {
  auto found = mSockets.find(socket);
  return found != mSockets.end() ? &found->second : nullptr;
}

// A closed peer counts as readable, so that a thread in Select wakes and learns of the close from
// Recv's 0.
bool FakeSocketLayer::ReadyToRead(const FakeSocket& socket) const {
  if (socket.listening) return !socket.pendingConnections.empty();
  return !socket.inbox.empty() || socket.peerClosed;
}

// The wait releases mLock, so SetReadsBlocked and CloseSocket can run meanwhile. Readers therefore
// look up their socket only afterwards.
void FakeSocketLayer::WaitForReads(std::unique_lock<std::mutex>& lock) {
  mChanged.wait(lock, [this] { return !mReadsBlocked; });
}

// Any type but SOCK_STREAM makes a datagram socket. Handles start at 1000 and are not reused.
winsock::SOCKET FakeSocketLayer::Socket(int family, int type, int) {
  if (family != winsock::AF_INET) return Fail(winsock::WSAEAFNOSUPPORT);
  std::lock_guard<std::mutex> guard(mLock);
  winsock::SOCKET id = mNextSocket++;
  mSockets[id].tcp = type == winsock::SOCK_STREAM;
  mSockets[id].local.sin_family = winsock::AF_INET;
  return id;
}

// Options are accepted and ignored; only the handle is checked.
int FakeSocketLayer::SetSockOpt(winsock::SOCKET socket, int, int, const void*, int) {
  std::lock_guard<std::mutex> guard(mLock);
  return Find(socket) ? 0 : Fail(winsock::WSAENOTSOCK);
}

// Port 0 asks for a free port and gets the next number from 40000 up. Ports already in use are not
// refused, so two sockets can share one.
int FakeSocketLayer::Bind(winsock::SOCKET socket, const winsock::SOCKADDR_IN& address) {
  std::lock_guard<std::mutex> guard(mLock);
  FakeSocket* target = Find(socket);
  if (!target) return Fail(winsock::WSAENOTSOCK);
  target->local = address;
  if (address.sin_port == 0) target->local.sin_port = winsock::htons(mNextEphemeral++);
  return 0;
}

int FakeSocketLayer::Listen(winsock::SOCKET socket, int) {
  std::lock_guard<std::mutex> guard(mLock);
  FakeSocket* target = Find(socket);
  if (!target || !target->tcp) return Fail(winsock::WSAENOTSOCK);
  target->listening = true;
  return 0;
}

// Does not wait: with nothing pending it fails with WSAEWOULDBLOCK, as it does for an unknown
// handle.
winsock::SOCKET FakeSocketLayer::Accept(winsock::SOCKET socket, winsock::SOCKADDR_IN* address) {
  std::lock_guard<std::mutex> guard(mLock);
  FakeSocket* target = Find(socket);
  if (!target || target->pendingConnections.empty()) return Fail(winsock::WSAEWOULDBLOCK);
  *address = target->pendingConnections.front();
  target->pendingConnections.pop_front();
  winsock::SOCKADDR_IN local = target->local;
  winsock::SOCKET id = mNextSocket++;
  FakeSocket& accepted = mSockets[id];
  accepted.tcp = true;
  accepted.connection = true;
  accepted.local = local;
  return id;
}

void FakeSocketLayer::SetLongestWait(std::chrono::microseconds wait) {
  std::lock_guard<std::mutex> guard(mLock);
  mLongestWait = wait;
}

std::vector<winsock::SOCKADDR_IN> FakeSocketLayer::ConnectTargets() {
  std::lock_guard<std::mutex> guard(mLock);
  return {mConnectTargets.begin(), mConnectTargets.end()};
}

int FakeSocketLayer::Connect(winsock::SOCKET socket, const winsock::SOCKADDR_IN& address) {
  std::lock_guard<std::mutex> guard(mLock);
  FakeSocket* target = Find(socket);
  if (!target) return Fail(winsock::WSAENOTSOCK);
  // Recorded before the result is decided, so refused connects show up too. The 65th target pushes
  // out the first.
  mConnectTargets.push_back(address);
  if (mConnectTargets.size() > kKeptConnectTargets) mConnectTargets.pop_front();
  if (!mConnectSucceeds) return Fail(winsock::WSAECONNREFUSED);
  // From here on FindBound skips this socket and OpenConnections lists it, even if it is a UDP
  // socket.
  target->connection = true;
  if (target->local.sin_port == 0) target->local.sin_port = winsock::htons(mNextEphemeral++);
  return 0;
}

// Checks the sets, waits at most once if nothing is ready, then checks again. It can return 0
// before the requested timeout is over, so callers must loop. Open sockets are always writable, so
// a write set with a socket in it never waits.
int FakeSocketLayer::Select(winsock::FdSet* read, winsock::FdSet* write, winsock::FdSet* except,
                            const winsock::TIMEVAL* timeout) {
  std::unique_lock<std::mutex> lock(mLock);
  // Returns false at the first unknown handle, which makes the whole call fail. It runs again
  // after the wait because a socket may have been closed by then.
  auto collect = [&](winsock::FdSet* readReady, winsock::FdSet* writeReady) {
    if (read) {
      for (uint32_t i = 0; i < read->fd_count; ++i) {
        FakeSocket* socket = Find(read->fd_array[i]);
        if (!socket) return false;
        if (ReadyToRead(*socket)) readReady->Add(read->fd_array[i]);
      }
    }
    if (write) {
      for (uint32_t i = 0; i < write->fd_count; ++i) {
        if (!Find(write->fd_array[i])) return false;
        writeReady->Add(write->fd_array[i]);
      }
    }
    return true;
  };
  winsock::FdSet readReady;
  winsock::FdSet writeReady;
  if (!collect(&readReady, &writeReady)) return Fail(winsock::WSAENOTSOCK);
  if (readReady.fd_count + writeReady.fd_count == 0) {
    auto wait = mLongestWait;
    if (timeout) {
      // With the default limit of 5 ms, a timeout of 2000 microseconds waits 2 ms and one of a
      // second waits 5 ms. No timeout also means the limit, not forever.
      auto asked = std::chrono::microseconds(timeout->tv_sec * 1000000L + timeout->tv_usec);
      if (asked < wait) wait = asked;
    }
    // Any change wakes this, even one on a socket outside the sets.
    mChanged.wait_for(lock, wait);
    readReady.Clear();
    writeReady.Clear();
    if (!collect(&readReady, &writeReady)) return Fail(winsock::WSAENOTSOCK);
  }
  // The caller's sets are overwritten only on success.
  if (read) *read = readReady;
  if (write) *write = writeReady;
  if (except) except->Clear();
  return static_cast<int>(readReady.fd_count + writeReady.fd_count);
}

// The destination in the record stays unset; tests tell connections apart by socket. The full
// length is always taken, so there are no partial sends.
int FakeSocketLayer::Send(winsock::SOCKET socket, const void* data, int length, int) {
  std::lock_guard<std::mutex> guard(mLock);
  FakeSocket* target = Find(socket);
  if (!target) return Fail(winsock::WSAENOTSOCK);
  if (!target->connection) return Fail(winsock::WSAENOTCONN);
  Datagram sent;
  sent.socket = socket;
  sent.from = target->local;
  sent.bytes.assign(static_cast<const char*>(data), static_cast<size_t>(length));
  mSent.push_back(sent);
  return length;
}

int FakeSocketLayer::SendTo(winsock::SOCKET socket, const void* data, int length, int,
                            const winsock::SOCKADDR_IN& to) {
  std::lock_guard<std::mutex> guard(mLock);
  FakeSocket* target = Find(socket);
  if (!target) return Fail(winsock::WSAENOTSOCK);
  // An unbound socket gets its port on first send, so the recorded sender address is complete.
  if (target->local.sin_port == 0) target->local.sin_port = winsock::htons(mNextEphemeral++);
  Datagram sent;
  sent.socket = socket;
  sent.from = target->local;
  sent.to = to;
  sent.bytes.assign(static_cast<const char*>(data), static_cast<size_t>(length));
  mSent.push_back(sent);
  return length;
}

// Reads from the first entry only. With 10 bytes queued, a read of 4 leaves 6, and a read of 16
// then returns those 6 without going on to the next entry. Peeking removes nothing.
int FakeSocketLayer::Recv(winsock::SOCKET socket, void* buffer, int length, int flags) {
  std::unique_lock<std::mutex> lock(mLock);
  WaitForReads(lock);
  FakeSocket* target = Find(socket);
  if (!target) return Fail(winsock::WSAENOTSOCK);
  if (target->inbox.empty()) return target->peerClosed ? 0 : Fail(winsock::WSAEWOULDBLOCK);
  std::string& bytes = target->inbox.front().first;
  int count = std::min(length, static_cast<int>(bytes.size()));
  std::memcpy(buffer, bytes.data(), static_cast<size_t>(count));
  if ((flags & winsock::MSG_PEEK) == 0) {
    bytes.erase(0, static_cast<size_t>(count));
    if (bytes.empty()) target->inbox.pop_front();
  }
  return count;
}

int FakeSocketLayer::RecvFrom(winsock::SOCKET socket, void* buffer, int length, int flags,
                              winsock::SOCKADDR_IN* from) {
  std::unique_lock<std::mutex> lock(mLock);
  WaitForReads(lock);
  FakeSocket* target = Find(socket);
  if (!target) return Fail(winsock::WSAENOTSOCK);
  if (target->inbox.empty()) return Fail(winsock::WSAEWOULDBLOCK);
  // A copy, because the pop below destroys the queued entry.
  auto datagram = target->inbox.front();
  if ((flags & winsock::MSG_PEEK) == 0) target->inbox.pop_front();
  int whole = static_cast<int>(datagram.first.size());
  std::memcpy(buffer, datagram.first.data(), static_cast<size_t>(std::min(length, whole)));
  *from = datagram.second;
  // A datagram too large for the buffer is cut and the rest is lost: 10 bytes into 4 copies 4 and
  // fails with WSAEMSGSIZE. Peeking keeps it queued.
  return whole > length ? Fail(winsock::WSAEMSGSIZE) : whole;
}

int FakeSocketLayer::CloseSocket(winsock::SOCKET socket) {
  std::lock_guard<std::mutex> guard(mLock);
  if (!Find(socket)) return Fail(winsock::WSAENOTSOCK);
  // A closed socket is forgotten: a program that opens sockets for as long
  // as it runs (a fuzz target's millions of inputs) must not grow the
  // table. Handles are never given out twice, so it stays unknown.
  mSockets.erase(socket);
  // Wakes a Select waiting on this socket, which then fails with WSAENOTSOCK.
  mChanged.notify_all();
  return 0;
}

int FakeSocketLayer::GetSockName(winsock::SOCKET socket, winsock::SOCKADDR_IN* address) {
  std::lock_guard<std::mutex> guard(mLock);
  FakeSocket* target = Find(socket);
  if (!target) return Fail(winsock::WSAENOTSOCK);
  *address = target->local;
  return 0;
}

bool FakeSocketLayer::IsLocalAddress(uint32_t address) { return address == kOwnAddress; }

}  // namespace test
