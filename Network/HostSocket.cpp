/*
 * Runs one UDP or TCP socket, either on a worker thread that loops in Core::Run or one step at a
 * time on the calling thread. The mode set before Start decides what a pass does: receive, accept,
 * or send what was queued. Received messages, accepted sockets and lost connections go to the sink
 * under a named mutex, while Enqueue and SendPending share the queue under the send mutex. A
 * failed select or send clears control.running, which ends the loop.
 */
#include "Network/HostSocket.h"

#include <array>
#include <cstdio>
#include <vector>

#include "Network/NamedMutexLock.h"
#include "zaxel/Console.h"

namespace {

// The longest that ReceiveOnce blocks on a silent socket, and so the longest that Run goes without
// looking at control.running there.
constexpr long kReceiveWaitSeconds = 1;
// The starting value of waitTimeout; AcceptOnce and WaitWritable use it until a ReceiveOnce on the
// same core replaces it.
constexpr long kPollWaitMicroseconds = 200;

// Reads the calling thread's last socket error, so call it before any further socket call.
void PrintError(const char* text) {
  Console& console = GetConsole();
  console << text;
  console << winsock::WSAGetLastError();
}

// Without this, Windows reports an "unreachable" answer to an earlier sendto as WSAECONNRESET on a
// later recvfrom. ReceiveDatagram would take that for a failure and end the receive loop because a
// single peer had gone.
void DisableUDPConnReset(winsock::SOCKET socket) {
  int32_t off = 0;
  uint32_t returned = 0;
  if (winsock::WSAIoctl(socket, winsock::SIO_UDP_CONNRESET, &off, sizeof(off), nullptr, 0,
                        &returned) == winsock::SOCKET_ERROR) {
    int error = winsock::WSAGetLastError();
    if (error != winsock::WSAEWOULDBLOCK)
      std::printf("WSAIoctl(SIO_UDP_CONNRESET) Error: %d\n", error);
  }
}

bool SetFlag(winsock::SOCKET socket, int name) {
  int32_t on = 1;
  return winsock::setsockopt(socket, winsock::SOL_SOCKET, name, &on, sizeof(on)) !=
         winsock::SOCKET_ERROR;
}

}  // namespace

// Held by shared_ptr from both the HostSocket and its thread's body. The socket is closed when the
// last of them lets go, so the thread can finish a pass after the HostSocket is gone.
struct HostSocket::Core {
  Core(bool isTCP, SocketSink* socketSink) : tcp(isTCP), sink(socketSink) {
    address = MakeSocketAddress(0u, 0);
    queue.reserve(kQueueReserve);
  }
  ~Core() { Close(); }

  void Close() {
    if (socket != winsock::INVALID_SOCKET) winsock::closesocket(socket);
    // Resetting the handle makes a second Close do nothing and lets Create open a new socket; the
    // system may soon reuse the old handle value for another one.
    socket = winsock::INVALID_SOCKET;
  }

  bool Create();
  // select for writing with the wait time-out: 1 writable, 0 not yet, -1 failed.
  int WaitWritable();
  void SendPending(ThreadControl& control);
  void ReceiveOnce(ThreadControl& control);
  void ReceiveDatagram(ThreadControl& control);
  void ReceiveStream(ThreadControl& control);
  void AcceptOnce(ThreadControl& control);
  void Run(ThreadControl& control);
  int OwnPort() const { return PortOf(address); }

  winsock::SOCKET socket = winsock::INVALID_SOCKET;
  SocketAddress address;
  bool tcp;
  uint8_t mode = 0;
  std::vector<NetMessage> queue;
  winsock::TIMEVAL waitTimeout{0, kPollWaitMicroseconds};
  std::array<uint8_t, NetMessage::kMaxMessageSize> buffer{};
  SocketSink* sink;
  // Limits the console line about stream data to one for each core, however many reads follow.
  bool reportedStreamData = false;
};

bool HostSocket::Core::Create() {
  // An open socket is kept as it is, so a caller that wants a new one calls Close first, as
  // SetAddress and Bind do.
  if (socket != winsock::INVALID_SOCKET) return true;
  if (!tcp) {
    socket = winsock::socket(winsock::AF_INET, winsock::SOCK_DGRAM, 0);
    DisableUDPConnReset(socket);
    // Windows refuses a sendto to the broadcast address on a socket without this flag.
    if (!SetFlag(socket, winsock::SO_BROADCAST)) {
      PrintError("Send_Broadcast Error: ");
      return false;
    }
  } else {
    socket = winsock::socket(winsock::AF_INET, winsock::SOCK_STREAM, 0);
  }
  // Address reuse only has an effect on a later bind, so it is set here, before Bind reaches
  // winsock::bind.
  if (!SetFlag(socket, winsock::SO_REUSEADDR)) {
    PrintError("Socket Reuse Address Error: ");
    return false;
  }
  return true;
}

int HostSocket::Core::WaitWritable() {
  winsock::FdSet writable;
  writable.Add(socket);
  // Select gets a copy, so the stored time-out stays as it was.
  winsock::TIMEVAL wait = waitTimeout;
  return winsock::select(0, nullptr, &writable, nullptr, &wait);
}

void HostSocket::Core::SendPending(ThreadControl& control) {
  // Held until the queue is empty. The mutex is found by name, so meanwhile Enqueue waits on every
  // HostSocket, not just this one.
  NamedMutexLock lock(kSendMutexName);
  NetBuffer wire;
  while (!queue.empty()) {
    // A blocking datagram send waits by itself while the socket's buffer is
    // full, which is all that waiting for the socket to be writable would
    // do; that wait costs a system call per message, so only a connection
    // makes it.
    if (tcp) {
      int ready = WaitWritable();
      if (ready == winsock::SOCKET_ERROR) {
        PrintError("Problems sending. Error: ");
        control.running = false;
        return;
      }
      if (ready == 0) continue;
    }
    // The reference stays valid up to the erase below because the enqueue methods need the same
    // mutex and so cannot move the vector's elements.
    const NetMessage& message = queue.front();
    int sent = winsock::SOCKET_ERROR;
    int count = 0;
    // If Serialize fails, sent keeps SOCKET_ERROR and the message takes the same path as a failed
    // send.
    if (message.Serialize(wire)) {
      count = static_cast<int>(wire.Length());
      sent = tcp ? winsock::send(socket, wire.Data(), count, 0)
                 : winsock::sendto(socket, wire.Data(), count, 0, &message.mAddress,
                                   sizeof(message.mAddress));
    }
    // A partial send counts as a failure too: 100 bytes accepted out of 140 stops the loop. The
    // message leaves the queue either way and is not tried again.
    if (sent == winsock::SOCKET_ERROR || sent < count) {
      PrintError("Problems sending. Error: ");
      control.running = false;
    }
    queue.erase(queue.begin());
  }
}

void HostSocket::Core::ReceiveOnce(ThreadControl& control) {
  winsock::FdSet readable;
  readable.Add(socket);
  waitTimeout = winsock::TIMEVAL{kReceiveWaitSeconds, 0};
  int ready = winsock::select(0, &readable, nullptr, nullptr, &waitTimeout);
  if (ready == winsock::SOCKET_ERROR) {
    PrintError("Problems receiving (select). Error: ");
    control.running = false;
    return;
  }
  // A time-out is no error; returning lets Run check control.running before it waits again.
  if (ready == 0) return;
  if (tcp) {
    ReceiveStream(control);
  } else {
    ReceiveDatagram(control);
  }
}

// A datagram is peeked, checked and read whole (its trailing bytes, too, so
// the read never fails for a datagram longer than its header says). Empty,
// short, oversized and inconsistent datagrams are dropped; none of them ends
// the loop.
void HostSocket::Core::ReceiveDatagram(ThreadControl& control) {
  const int capacity = static_cast<int>(buffer.size());
  NetMessage message;
  int fromLength = sizeof(message.mSource);
  int peeked = winsock::recvfrom(socket, buffer.data(), capacity, winsock::MSG_PEEK,
                                 &message.mSource, &fromLength);
  // WSAEMSGSIZE means that the datagram is longer than the buffer. It is let through so that the
  // real read below takes it off the socket; otherwise the next peek would meet the same datagram
  // again.
  if (peeked == winsock::SOCKET_ERROR && winsock::WSAGetLastError() != winsock::WSAEMSGSIZE) {
    PrintError("Problems receiving (peek). Error:");
    control.running = false;
    return;
  }
  // The call overwrites the length with the size it used, so it is set back to the full size
  // before the second read.
  fromLength = sizeof(message.mSource);
  int read = winsock::recvfrom(socket, buffer.data(), capacity, 0, &message.mSource, &fromLength);
  if (read == winsock::SOCKET_ERROR) {
    if (winsock::WSAGetLastError() == winsock::WSAEMSGSIZE) return;  // longer than a message
    PrintError("Problems receiving (real). Error: ");
    control.running = false;
    return;
  }
  NetBuffer header;
  header.AppendBytes(buffer.data(), static_cast<uint32_t>(read));
  if (!message.Parse(header)) return;
  // The subtraction is unsigned, so it relies on Parse having already refused a read shorter than
  // the header.
  if (message.mSize > NetMessage::kMaxPayload ||
      message.mSize > static_cast<uint32_t>(read) - NetMessage::kHeaderSize) {
    return;
  }
  message.mPayload.AppendBytes(buffer.data() + NetMessage::kHeaderSize, message.mSize);
  // The sender's real port, in network byte order, is saved before the next line replaces it with
  // this socket's own port.
  message.mSenderPort = message.mSource.sin_port;
  SetPort(message.mSource, OwnPort());
  // If a stop comes before the mutex is free, the message is dropped.
  StoppableLock lock(kRecvMutexName, control.stopRequested);
  if (lock) sink->AddRecvMessage(message, false);
}

// Nothing sends game data over TCP: the connections carry presence only.
// Bytes that arrive are read and discarded; an orderly close is reported.
void HostSocket::Core::ReceiveStream(ThreadControl& control) {
  const int capacity = static_cast<int>(buffer.size());
  // Peeking tells an orderly close (0 bytes) from data without consuming anything.
  int peeked = winsock::recv(socket, buffer.data(), capacity, winsock::MSG_PEEK);
  if (peeked == winsock::SOCKET_ERROR) {
    PrintError("Problems receiving (peek). Error:");
    control.running = false;
    return;
  }
  if (peeked == 0) {
    GetConsole() << "Connection Closed";
    {
      // The inner block releases the mutex before the socket is closed.
      StoppableLock lock(kRecvMutexName, control.stopRequested);
      if (lock) sink->AddLostConnection(address);
    }
    Close();
    control.running = false;
    return;
  }
  // Asks only for the bytes the peek saw, which are already there, so this read does not block.
  int read = winsock::recv(socket, buffer.data(), peeked, 0);
  if (read == winsock::SOCKET_ERROR) {
    PrintError("Problems receiving (real). Error: ");
    control.running = false;
    return;
  }
  if (!reportedStreamData) {
    reportedStreamData = true;
    GetConsole() << "Recieved Message on TCP, Check for errors.";
  }
}

void HostSocket::Core::AcceptOnce(ThreadControl& control) {
  winsock::FdSet readable;
  readable.Add(socket);
  winsock::TIMEVAL wait = waitTimeout;
  int ready = winsock::select(0, &readable, nullptr, nullptr, &wait);
  if (ready == winsock::SOCKET_ERROR) {
    PrintError("Problems selecting. Error: ");
    control.running = false;
    return;
  }
  if (ready == 0) return;
  // Taken before accept, so that accepting and handing over to the sink happen under one hold. If
  // a stop comes first, the connection has not been accepted and no socket needs closing.
  StoppableLock lock(kAcceptMutexName, control.stopRequested);
  if (!lock) return;
  SocketAddress peer = MakeSocketAddress(0u, 0);
  int length = sizeof(peer);
  winsock::SOCKET accepted = winsock::accept(socket, &peer, &length);
  if (accepted == winsock::INVALID_SOCKET) return;
  // The peer's own port is replaced by the listening port, which leaves the IP address to tell
  // peers apart.
  SetPort(peer, OwnPort());
  sink->AddPendingAccept(accepted, peer);
}

void HostSocket::Core::Run(ThreadControl& control) {
  while (control.running.load()) {
    if (!tcp) {
      if (mode == kReceiveMode) {
        ReceiveOnce(control);
      } else {
        SendPending(control);
      }
    } else if (mode == kAcceptMode) {
      AcceptOnce(control);
    } else {
      // A connection does both in turn, so a queued message can wait up to kReceiveWaitSeconds
      // while nothing arrives.
      ReceiveOnce(control);
      SendPending(control);
    }
  }
}

HostSocket::HostSocket(bool tcp, SocketSink* sink) : mCore(std::make_shared<Core>(tcp, sink)) {}

// Stops the thread while mCore and this class's overrides still exist; from the base destructor,
// virtual calls would no longer reach them.
HostSocket::~HostSocket() { Stop(); }

std::function<void(ThreadControl&)> HostSocket::MakeBody() {
  // The body captures the core and not this, so it never touches a destroyed HostSocket.
  std::shared_ptr<Core> core = mCore;
  return [core](ThreadControl& control) { core->Run(control); };
}

void HostSocket::OnAbandoned() {
  // The thread that was let go keeps the old core (and closes its socket
  // when it ends); this socket starts over without one.
  auto fresh = std::make_shared<Core>(mCore->tcp, mCore->sink);
  // Queued messages are not carried over, and the new core has no socket until Create or SetSocket
  // gives it one.
  fresh->address = mCore->address;
  fresh->mode = mCore->mode;
  mCore = fresh;
}

bool HostSocket::CreateSocket() { return mCore->Create(); }

// Only stores the address and opens a new socket; nothing is bound. It closes the current socket,
// so call it before SetSocket, not after.
bool HostSocket::SetAddress(const SocketAddress& address) {
  mCore->Close();
  mCore->address = address;
  return mCore->Create();
}

bool HostSocket::Bind(const SocketAddress& address) {
  mCore->Close();
  mCore->Create();
  // OwnPort reads this stored address. After a bind to port 0 it still gives 0, and
  // GetLocalAddress has to be asked for the port the system chose.
  mCore->address = address;
  if (winsock::bind(mCore->socket, &address, sizeof(address)) == winsock::SOCKET_ERROR) {
    PrintError("Socket Bind Address Error: ");
    return false;
  }
  return true;
}

bool HostSocket::Connect(const SocketAddress& address) {
  if (!mCore->tcp) return false;
  mCore->Close();
  // Here the address is the peer's, and it is what ReceiveStream reports to the sink when the
  // connection closes.
  mCore->address = address;
  mCore->Create();
  return winsock::connect(mCore->socket, &address, sizeof(address)) != winsock::SOCKET_ERROR;
}

void HostSocket::SetSocket(winsock::SOCKET socket) {
  mCore->Close();
  mCore->socket = socket;
}

bool HostSocket::Listen() {
  if (!mCore->tcp) return false;
  // The thread reads mode without a lock, so it is stopped before mode changes. StartTCPReceive
  // and StartUDPReceive keep the same order.
  StopIfRunning();
  if (winsock::listen(mCore->socket, kListenBacklog) == winsock::SOCKET_ERROR) {
    PrintError("Listen Address Error: ");
    return false;
  }
  mCore->mode = kAcceptMode;
  return Start();
}

bool HostSocket::StartTCPReceive() {
  if (!mCore->tcp) return false;
  StopIfRunning();
  mCore->mode = kConnectionMode;
  return Start();
}

bool HostSocket::StartUDPReceive() {
  if (mCore->tcp) return false;
  StopIfRunning();
  mCore->mode = kReceiveMode;
  return Start();
}

void HostSocket::StopIfRunning() {
  if (GetState() != 0 || IsRunning()) Stop();
}

void HostSocket::Enqueue(const NetMessage& message) {
  NamedMutexLock lock(kSendMutexName);
  mCore->queue.push_back(message);
}

void HostSocket::EnqueueFront(const NetMessage& message) {
  NamedMutexLock lock(kSendMutexName);
  // Messages put in front leave in reverse order: after A and then B, B is sent first.
  mCore->queue.insert(mCore->queue.begin(), message);
}

// These three run a single step on the calling thread, with the same code as the worker's loop.
void HostSocket::SendPending() { mCore->SendPending(Control()); }
void HostSocket::ReceiveOnce() { mCore->ReceiveOnce(Control()); }
void HostSocket::AcceptOnce() { mCore->AcceptOnce(Control()); }

const SocketAddress& HostSocket::GetAddress() const { return mCore->address; }
winsock::SOCKET HostSocket::GetSocket() const { return mCore->socket; }
bool HostSocket::IsTCP() const { return mCore->tcp; }

SocketAddress HostSocket::GetLocalAddress() const {
  SocketAddress local = MakeSocketAddress(0u, 0);
  int length = sizeof(local);
  if (mCore->socket == winsock::INVALID_SOCKET ||
      winsock::getsockname(mCore->socket, &local, &length) == winsock::SOCKET_ERROR) {
    return MakeSocketAddress(0u, 0);
  }
  return local;
}

size_t HostSocket::QueuedCount() const {
  // Waits while any HostSocket is sending; the count may be out of date once the lock is released.
  NamedMutexLock lock(kSendMutexName);
  return mCore->queue.size();
}
