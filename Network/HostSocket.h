#pragma once
// Every socket of the program, with its worker thread. A receiving UDP
// socket runs the receive loop, a listening TCP socket the accept loop, a TCP
// connection the receive-and-send loop; a UDP sending socket has no thread
// and sends its queue on the calling thread.
//
// What the thread uses (the socket, its buffer and queue) lives in a core
// shared with the thread, so a thread that Stop let go never finds it freed.

#include <cstdint>
#include <memory>
#include <string>

#include "Network/NetMessage.h"
#include "Network/Thread.h"
#include "platform/winsock/Winsock.h"

// Where sockets hand what they received; the network module is one.
class SocketSink {
 public:
  virtual ~SocketSink() = default;
  // A whole received message; called with "Adding Recv Message" held.
  virtual void AddRecvMessage(NetMessage& message, bool fromTCP) = 0;
  // A TCP connection its peer closed; called with "Adding Recv Message" held.
  virtual void AddLostConnection(const SocketAddress& address) = 0;
  // An accepted connection (the peer's address with the listening port);
  // called with "AcceptMutex" held. The sink owns the socket from here on.
  virtual void AddPendingAccept(winsock::SOCKET socket, const SocketAddress& address) = 0;
};

class HostSocket : public Thread {
 public:
  enum Mode : uint8_t {
    kSendMode = 0,        // UDP
    kReceiveMode = 1,     // UDP
    kConnectionMode = 0,  // TCP: receive and send
    kAcceptMode = 1,      // TCP
  };
  static constexpr uint32_t kQueueReserve = 100;
  static constexpr int kListenBacklog = 16;

  HostSocket(bool tcp, SocketSink* sink);
  ~HostSocket() override;

  std::string GetName() const override { return "HostSocket -"; }

  bool CreateSocket();
  bool SetAddress(const SocketAddress& address);
  bool Bind(const SocketAddress& address);
  bool Connect(const SocketAddress& address);
  // Closes the current socket and takes the given one.
  void SetSocket(winsock::SOCKET socket);
  bool Listen();
  bool StartTCPReceive();
  bool StartUDPReceive();
  void StopIfRunning();

  void Enqueue(const NetMessage& message);
  // Pings and ping answers go out before what is already queued.
  void EnqueueFront(const NetMessage& message);
  void SendPending();
  void ReceiveOnce();
  void AcceptOnce();

  const SocketAddress& GetAddress() const;
  winsock::SOCKET GetSocket() const;
  bool IsTCP() const;
  // The local address the system gave the socket (port 0 before it has one).
  SocketAddress GetLocalAddress() const;
  size_t QueuedCount() const;

  struct Core;

 protected:
  std::function<void(ThreadControl&)> MakeBody() override;
  void OnAbandoned() override;

 private:
  std::shared_ptr<Core> mCore;
};
