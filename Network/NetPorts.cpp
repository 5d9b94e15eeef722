// The network module's port tables: claiming and releasing ports, their
// sockets, TCP listening, accepted and outgoing connections, and filing
// received messages under their port.

#include "Network/NamedMutexLock.h"
#include "Network/NetworkZaxel.h"
#include "Network/TCPSocketComp.h"
#include "Network/UDPSocketComp.h"
#include "zaxel/Console.h"

// Claims the port and gives it separate sockets for sending and receiving. Since a port in the TCP
// table is refused here while AddTCPPort looks only at its own table, a number used for both must
// be claimed for UDP first. OpenUDPPort takes the same lock again, so the mutex must let its
// owning thread re-enter.
bool NetworkZaxel::AddUDPPort(int port, UDPSocketComp* owner, bool receive) {
  NamedMutexLock lock(kRecvMutexName);
  if (!IsValidPort(port) || mUDPPorts.count(port) || mTCPPorts.count(port)) return false;
  UDPPortEntry& entry = mUDPPorts[port];
  entry.owner = owner;
  entry.sending = std::make_unique<HostSocket>(false, this);
  entry.receiving = std::make_unique<HostSocket>(false, this);
  OpenUDPPort(port, receive);
  return true;
}

void NetworkZaxel::OpenUDPPort(int port, bool receive) {
  NamedMutexLock lock(kRecvMutexName);
  auto found = mUDPPorts.find(port);
  if (found == mUDPPorts.end()) return;
  UDPPortEntry& entry = found->second;
  SocketAddress address = MakeSocketAddress(winsock::INADDR_ANY, port);
  // Stopped before the bind below, because this may be called again for a port that is already
  // receiving.
  entry.receiving->StopIfRunning();
  entry.sending->SetAddress(address);
  if (receive && entry.receiving->Bind(address)) entry.receiving->StartUDPReceive();
}

bool NetworkZaxel::RemoveUDPPort(int port) {
  NamedMutexLock lock(kRecvMutexName);
  auto found = mUDPPorts.find(port);
  if (found == mUDPPorts.end()) return false;
  // The port's received messages go with it.
  if (found->second.owner) found->second.owner->SetReceivedList(nullptr);
  found->second.receiving.reset();
  found->second.sending.reset();
  mUDPPorts.erase(found);
  return true;
}

bool NetworkZaxel::AddTCPPort(int port, TCPSocketComp* owner) {
  NamedMutexLock lock(kRecvMutexName);
  if (!IsValidPort(port) || mTCPPorts.count(port)) return false;
  // Only the table entry is made here; StartListening and FileConnection add sockets later. The
  // owner must not be null, as OnAccepted and OnTCPLost call it without a test.
  mTCPPorts[port].owner = owner;
  return true;
}

void NetworkZaxel::RemoveTCPPort(int port) {
  NamedMutexLock lock(kRecvMutexName);
  if (!mTCPPorts.count(port)) return;
  CloseTCPPort(port);
  mTCPPorts.erase(port);
}

// Drops the sockets but keeps the entry, so the port stays claimed and StartListening can open it
// again. Every socket is asked to stop before the first is destroyed.
void NetworkZaxel::CloseTCPPort(int port) {
  NamedMutexLock lock(kRecvMutexName);
  auto found = mTCPPorts.find(port);
  if (found == mTCPPorts.end()) return;
  TCPPortEntry& entry = found->second;
  if (entry.listening) entry.listening->RequestStop();
  for (auto& [address, connection] : entry.connections) connection->RequestStop();
  entry.listening.reset();
  entry.connections.clear();
}

void NetworkZaxel::CloseTCPConnection(int port, uint32_t address) {
  NamedMutexLock lock(kRecvMutexName);
  auto found = mTCPPorts.find(port);
  // Erasing destroys the socket the entry owns; the listener and the other connections stay, and
  // an unknown address changes nothing.
  if (found != mTCPPorts.end()) found->second.connections.erase(address);
}

void NetworkZaxel::StartListening(int port) {
  NamedMutexLock lock(kRecvMutexName);
  auto found = mTCPPorts.find(port);
  if (found == mTCPPorts.end()) return;
  TCPPortEntry& entry = found->second;
  // Created and bound once. StopListening keeps the socket, so a later start only calls Listen
  // again; after CloseTCPPort a new one is made.
  if (!entry.listening) {
    entry.listening = std::make_unique<HostSocket>(true, this);
    entry.listening->Bind(MakeSocketAddress(winsock::INADDR_ANY, port));
  }
  entry.listening->Listen();
}

void NetworkZaxel::StopListening(int port) {
  NamedMutexLock lock(kRecvMutexName);
  auto found = mTCPPorts.find(port);
  if (found != mTCPPorts.end() && found->second.listening) found->second.listening->StopIfRunning();
}

// A connection filed under an address that already has one replaces it; the
// older socket is closed.
void NetworkZaxel::FileConnection(TCPPortEntry& entry, uint32_t address,
                                  std::unique_ptr<HostSocket> socket) {
  // For a new address the lookup creates an empty slot, so there is nothing to stop.
  auto& slot = entry.connections[address];
  if (slot) slot->RequestStop();
  slot = std::move(socket);
}

// Takes over the accepted socket: it ends up in a filed connection or is closed here. The address
// must carry the local port, since that is what finds the entry.
void NetworkZaxel::OnAccepted(winsock::SOCKET socket, const SocketAddress& address) {
  NamedMutexLock lock(kRecvMutexName);
  auto found = mTCPPorts.find(PortOf(address));
  if (found == mTCPPorts.end()) {
    winsock::closesocket(socket);
    return;
  }
  auto connection = std::make_unique<HostSocket>(true, this);
  connection->SetAddress(address);
  connection->SetSocket(socket);
  FileConnection(found->second, AddressKey(address), std::move(connection));
  // Told last, so an owner that calls StartTCPReceive from its handler finds the connection
  // already filed.
  found->second.owner->OnAccepted(address);
}

void NetworkZaxel::AddPendingAccept(winsock::SOCKET socket, const SocketAddress& address) {
  // Over the limit the handle is closed at once, because no list entry would hold it.
  if (mPendingAccepts.size() >= kMaxPendingAccepts) {
    winsock::closesocket(socket);
    return;
  }
  mPendingAccepts.emplace_back(socket, address);
}

void NetworkZaxel::AddLostConnection(const SocketAddress& address) {
  mLostConnections.push_back(address);
}

void NetworkZaxel::StartTCPReceive(const SocketAddress& address) {
  NamedMutexLock lock(kRecvMutexName);
  auto found = mTCPPorts.find(PortOf(address));
  if (found == mTCPPorts.end()) return;
  auto connection = found->second.connections.find(AddressKey(address));
  // Receiving starts only on a connection filed earlier under this port and address; otherwise the
  // call does nothing.
  if (connection != found->second.connections.end()) connection->second->StartTCPReceive();
}

// The connect runs without the lock (it takes up to the layer's bound), so
// receiving threads are not held up meanwhile.
bool NetworkZaxel::ConnectTCP(int port, SocketAddress address) {
  if (!HasTCPPort(port)) return false;
  SetPort(address, port);
  auto connection = std::make_unique<HostSocket>(true, this);
  bool connected = connection->Connect(address);
  NamedMutexLock lock(kRecvMutexName);
  auto found = mTCPPorts.find(port);
  // Looked up again because the port may have been removed during the connect; the new socket is
  // then destroyed on return.
  if (found == mTCPPorts.end()) return false;
  // Taken before the move below, which leaves the unique_ptr empty.
  HostSocket* filed = connection.get();
  FileConnection(found->second, AddressKey(address), std::move(connection));
  if (!connected) return false;
  filed->StartTCPReceive();
  return true;
}

void NetworkZaxel::OnTCPLost(const SocketAddress& address) {
  NamedMutexLock lock(kRecvMutexName);
  int port = PortOf(address);
  auto found = mTCPPorts.find(port);
  if (found == mTCPPorts.end()) {
    GetConsole() << "ERROR NETWORKING: TCP Connection Lost!";
    return;
  }
  GetConsole() << " OK - TCP Lost ";
  // The owner's handler may close this connection or remove the port, so the iterator from before
  // the call is not used again.
  found->second.owner->OnLost(address);
  // A connection that no bound id named (one still pending, say) is not
  // closed by the component: its dead socket goes here.
  auto after = mTCPPorts.find(port);
  if (after == mTCPPorts.end()) return;
  auto connection = after->second.connections.find(AddressKey(address));
  // Only a socket in state 0 is erased; one in another state that has since taken the same address
  // stays.
  if (connection != after->second.connections.end() && connection->second->GetState() == 0) {
    after->second.connections.erase(connection);
  }
}

// Files a copy of the message in the queue of its local port, which mSource carries by now.
// Messages for an unknown port or a full queue are dropped.
void NetworkZaxel::DispatchToPort(const NetMessage& message, bool fromTCP) {
  NamedMutexLock lock(kRecvMutexName);
  int port = PortOf(message.mSource);
  MessageList* list = nullptr;
  if (!fromTCP) {
    auto found = mUDPPorts.find(port);
    if (found == mUDPPorts.end()) {
      GetConsole() << "Weird Network UDP Error - Recieved on Bad Port";
      return;
    }
    UDPPortEntry& entry = found->second;
    if (entry.received.size() >= kMaxQueuedPerPort) return;
    if (!mPeers.count(AddressKey(message.mSource))) {
      // Senders without a peer record share a limit of their own inside the port's. The count
      // rises only for messages that pass it, and nothing in this method lowers it.
      if (entry.fromStrangers >= kMaxQueuedFromStrangers) return;
      ++entry.fromStrangers;
    }
    list = &entry.received;
  } else {
    GetConsole() << "Recieved Message on TCP, Check for errors.";
    auto found = mTCPPorts.find(port);
    if (found == mTCPPorts.end()) {
      GetConsole() << "Weird Network TCP Error - Recieved on Bad Port";
      return;
    }
    list = &found->second.received;
    if (list->size() >= kMaxQueuedPerPort) return;
  }
  // The usual case: a stamp no older than the last one goes to the end, which also keeps equal
  // stamps in arrival order.
  if (list->empty() || list->back().mTime <= message.mTime) {
    list->push_back(message);
    return;
  }
  // Ordered by time stamp, equal stamps in arrival order; a reliable message
  // never goes ahead of one from the same sender that was delivered before
  // it (a resent message carries a later stamp than those it releases).
  uint32_t sender = AddressKey(message.mSource);
  auto position = list->end();
  bool foundLarger = false;
  // Finds the first later stamp, but starts over behind each reliable message of the same sender.
  // With stamps 10 (B), 30 (A) and 40 (B) queued, all reliable, a reliable 20 from A first stops
  // at 30, is moved behind it, then stops at 40: the order becomes 10, 30, 20, 40. An unreliable
  // 20 would go before 30.
  for (auto it = list->begin(); it != list->end(); ++it) {
    if (!foundLarger && it->mTime > message.mTime) {
      position = it;
      foundLarger = true;
    }
    if (message.mReliable && it->mReliable && AddressKey(it->mSource) == sender) {
      position = std::next(it);
      foundLarger = false;
    }
  }
  // Inserts before the position found; if no later stamp follows the sender's last reliable
  // message, that is the place right behind it.
  list->insert(position, message);
}
