/*
 * Ties one local TCP port, claimed from the network module when the owner is set, to a map from
 * player ids to remote addresses. An accepted peer first waits in a single pending slot while the
 * owner's callback runs; BindPending then files it under an id and starts receiving, or turns it
 * away. Several ids may share one address, so single connections are closed through
 * CloseUnlessBound, which gives the right answer only after the caller has erased its own map
 * entry. Without the port claim, listening and connecting do nothing.
 */
#include "Network/TCPSocketComp.h"

#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/Console.h"
#include "zaxel/StreamFields.h"

TCPSocketComp::~TCPSocketComp() {
  mReceived.clear();
  NetworkZaxel* network = NetworkZaxel::Instance();
  // Without the claim the number may belong to another component, so its port must not be touched.
  if (!network || !mHoldsPort) return;
  if (mListening) network->StopListening(PortNumber);
  CloseAll();
  // The closing calls above still name this port, so it is given up last.
  network->RemoveTCPPort(PortNumber);
}

template <class A>
void TCPSocketComp::Fields(A& a) {
  a("PortNumber", PortNumber);
  a("ReceiveCallback", ReceiveCallback);
  a("AcceptingCallback", AcceptingCallback);
  a("ConnectingCallback", ConnectingCallback);
}

void TCPSocketComp::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void TCPSocketComp::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void TCPSocketComp::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void TCPSocketComp::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void TCPSocketComp::SetOwner(Cog* owner) {
  mOwner = owner;
  NetworkZaxel* network = NetworkZaxel::Instance();
  // A further call while the port is held changes the owner and keeps the claim.
  if (!network || mHoldsPort) return;
  mHoldsPort = network->AddTCPPort(PortNumber, this);
  if (!mHoldsPort) GetConsole() << "Attempted to Create Multiple TCP Connections on same Port";
}

void TCPSocketComp::SetPort(int port) {
  if (port == PortNumber) return;
  NetworkZaxel* network = NetworkZaxel::Instance();
  // The old number must be given back before PortNumber is overwritten below.
  if (network && mHoldsPort) network->RemoveTCPPort(PortNumber);
  mHoldsPort = false;
  // Listening does not carry over to the new port; Listen has to be called again.
  mListening = false;
  mNoPending = true;
  mConnections.clear();
  PortNumber = port;
  if (!network) return;
  mHoldsPort = network->AddTCPPort(PortNumber, this);
  GetConsole() << "TCP Port Change - All sockets removed";
}

void TCPSocketComp::Listen() {
  NetworkZaxel* network = NetworkZaxel::Instance();
  if (mListening || !network || !mHoldsPort) return;
  network->StartListening(PortNumber);
  mListening = true;
}

bool TCPSocketComp::Connect(const SocketAddress& server) {
  NetworkZaxel* network = NetworkZaxel::Instance();
  if (!network || !mHoldsPort) return false;
  network->CloseTCPPort(PortNumber);
  // Clearing the flag lets a later Listen start again, since it returns early while the flag is
  // set.
  mListening = false;
  mNoPending = true;
  return network->ConnectTCP(PortNumber, server);
}

// A newer accept replaces the pending one, whose connection is closed.
void TCPSocketComp::OnAccepted(const SocketAddress& peer) {
  if (!mNoPending && AddressKey(mPendingAddress) != AddressKey(peer)) {
    CloseUnlessBound(AddressKey(mPendingAddress));
  }
  mPendingAddress = peer;
  // The slot is filled before the callback runs, so the owner can answer with BindPending from
  // inside it.
  mNoPending = false;
  if (mOwner) mOwner->CallFunction(AcceptingCallback);
}

void TCPSocketComp::BindPending(bool accept, uint32_t id) {
  if (mNoPending) return;
  NetworkZaxel* network = NetworkZaxel::Instance();
  mNoPending = true;
  if (!accept) {
    CloseUnlessBound(AddressKey(mPendingAddress));
    return;
  }
  auto existing = mConnections.find(id);
  if (existing != mConnections.end()) {
    GetConsole() << "Mapping New TCP Connection over existing Connection!";
    uint32_t replaced = AddressKey(existing->second);
    mConnections.erase(existing);
    // If id 3 moves from address A to B, A is closed unless another id still maps to it. Binding
    // the same address again must not close it, because it is put back just below.
    if (replaced != AddressKey(mPendingAddress)) CloseUnlessBound(replaced);
  }
  mConnections[id] = mPendingAddress;
  if (network) network->StartTCPReceive(mPendingAddress);
}

void TCPSocketComp::CloseUnlessBound(uint32_t address) {
  for (const auto& [id, connection] : mConnections) {
    if (AddressKey(connection) == address) return;
  }
  if (NetworkZaxel* network = NetworkZaxel::Instance()) {
    network->CloseTCPConnection(PortNumber, address);
  }
}

void TCPSocketComp::SetConnection(uint32_t id, const SocketAddress& address) {
  mConnections[id] = address;
}

void TCPSocketComp::RemoveConnection(uint32_t id) {
  auto found = mConnections.find(id);
  if (found == mConnections.end()) return;
  uint32_t address = AddressKey(found->second);
  // Erased first, or CloseUnlessBound would find this very entry and keep the connection open.
  // With two ids on one address, only the second removal closes it.
  mConnections.erase(found);
  CloseUnlessBound(address);
}

void TCPSocketComp::CloseAll() {
  // A pending address that is also bound stays open here and is closed by the loop when its last
  // id goes.
  if (!mNoPending) {
    mNoPending = true;
    CloseUnlessBound(AddressKey(mPendingAddress));
  }
  while (!mConnections.empty()) RemoveConnection(mConnections.begin()->first);
}

void TCPSocketComp::OnLost(const SocketAddress& address) {
  // Stays -1 when the lost address was never bound, for instance while still pending; the owner is
  // told of the loss with that value.
  int32_t id = -1;
  for (const auto& [connectionId, connection] : mConnections) {
    if (AddressKey(connection) == AddressKey(address)) {
      id = static_cast<int32_t>(connectionId);
      break;
    }
  }
  if (!mNoPending && AddressKey(mPendingAddress) == AddressKey(address)) mNoPending = true;
  RemoveConnection(static_cast<uint32_t>(id));
  if (!mOwner) return;
  Param block(id);
  mOwner->CallFunction("TCPConnectionLost", block);
}

// Messages pile up behind earlier ones until ClearReceived empties the list.
void TCPSocketComp::TakeMessages(const MessageList& messages) {
  mReceived.insert(mReceived.end(), messages.begin(), messages.end());
}
