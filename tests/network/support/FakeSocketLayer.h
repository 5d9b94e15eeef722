#pragma once
// An in-memory socket layer for tests: it records every datagram sent and
// hands sockets the datagrams and connections a test gives them. Installed
// for its lifetime. select waits at most a few milliseconds at a time, so
// that threads over it stop promptly.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/winsock/Winsock.h"

namespace test {

class FakeSocketLayer : public winsock::SocketLayer {
 public:
  struct Datagram {
    winsock::SOCKET socket = winsock::INVALID_SOCKET;
    winsock::SOCKADDR_IN from;
    winsock::SOCKADDR_IN to;
    std::string bytes;
  };

  FakeSocketLayer();
  ~FakeSocketLayer() override;

  // ---- what a test does ----
  std::vector<Datagram> TakeSent();
  size_t SentCount();
  // Queues a datagram for the socket.
  void Inject(winsock::SOCKET socket, const std::string& bytes, const winsock::SOCKADDR_IN& from);
  // The open socket most recently bound to the port, or INVALID_SOCKET.
  winsock::SOCKET FindBound(int port, bool tcp);
  // A connection from the address waits on the listening socket.
  void InjectConnection(winsock::SOCKET listening, const winsock::SOCKADDR_IN& from);
  // The peer of a connection closes its end (the next read returns 0).
  void CloseFromPeer(winsock::SOCKET connection);
  // The open connected or accepted sockets.
  std::vector<winsock::SOCKET> OpenConnections();
  bool IsOpen(winsock::SOCKET socket);
  // The sockets open now.
  size_t SocketCount();
  // Datagrams or bytes waiting on the socket.
  size_t PendingCount(winsock::SOCKET socket);
  // While set, reads wait (to hold a thread inside the layer).
  void SetReadsBlocked(bool blocked);
  // Whether connects succeed.
  void SetConnectResult(bool succeeds);
  // The longest a select waits at a time (5 ms unless set).
  void SetLongestWait(std::chrono::microseconds wait);
  // Where the last kKeptConnectTargets connects went, in order.
  static constexpr size_t kKeptConnectTargets = 64;
  std::vector<winsock::SOCKADDR_IN> ConnectTargets();

  // ---- the layer ----
  winsock::SOCKET Socket(int family, int type, int protocol) override;
  int SetSockOpt(winsock::SOCKET socket, int level, int name, const void* value,
                 int length) override;
  int Bind(winsock::SOCKET socket, const winsock::SOCKADDR_IN& address) override;
  int Listen(winsock::SOCKET socket, int backlog) override;
  winsock::SOCKET Accept(winsock::SOCKET socket, winsock::SOCKADDR_IN* address) override;
  int Connect(winsock::SOCKET socket, const winsock::SOCKADDR_IN& address) override;
  int Select(winsock::FdSet* read, winsock::FdSet* write, winsock::FdSet* except,
             const winsock::TIMEVAL* timeout) override;
  int Send(winsock::SOCKET socket, const void* data, int length, int flags) override;
  int SendTo(winsock::SOCKET socket, const void* data, int length, int flags,
             const winsock::SOCKADDR_IN& to) override;
  int Recv(winsock::SOCKET socket, void* buffer, int length, int flags) override;
  int RecvFrom(winsock::SOCKET socket, void* buffer, int length, int flags,
               winsock::SOCKADDR_IN* from) override;
  int CloseSocket(winsock::SOCKET socket) override;
  int GetSockName(winsock::SOCKET socket, winsock::SOCKADDR_IN* address) override;
  bool IsLocalAddress(uint32_t address) override;

  // The address the fake machine has.
  static constexpr uint32_t kOwnAddress = 0x0100007Fu;  // 127.0.0.1

 private:
  struct FakeSocket {
    bool tcp = false;
    bool listening = false;
    bool connection = false;
    bool peerClosed = false;
    winsock::SOCKADDR_IN local;
    std::deque<std::pair<std::string, winsock::SOCKADDR_IN>> inbox;
    std::deque<winsock::SOCKADDR_IN> pendingConnections;
  };

  FakeSocket* Find(winsock::SOCKET socket);
  bool ReadyToRead(const FakeSocket& socket) const;
  void WaitForReads(std::unique_lock<std::mutex>& lock);

  winsock::SocketLayer* mPrevious;
  std::mutex mLock;
  std::condition_variable mChanged;
  std::map<winsock::SOCKET, FakeSocket> mSockets;
  std::vector<Datagram> mSent;
  winsock::SOCKET mNextSocket = 1000;
  uint16_t mNextEphemeral = 40000;
  bool mReadsBlocked = false;
  bool mConnectSucceeds = true;
  std::chrono::microseconds mLongestWait{5000};
  std::deque<winsock::SOCKADDR_IN> mConnectTargets;
};

}  // namespace test
