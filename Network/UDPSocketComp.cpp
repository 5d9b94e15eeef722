/*
 * Sends messages from one claimed local UDP port and keeps a map from player ids to peer
 * addresses. SendToAll goes through SendTo to Send, which puts this component's port on the
 * address and hands the finished message to the network module. Peers are registered with that
 * module by address, so ids that share an address share one record, withdrawn with the last of
 * them. While ConnectedSocket is false, peers are neither added nor removed and sending by id does
 * nothing. Received messages stay in a list that the component only points to.
 */
#include "Network/UDPSocketComp.h"

#include "zaxel/BinaryStream.h"
#include "zaxel/Console.h"
#include "zaxel/StreamFields.h"

namespace {

// Begin and End must return iterators of the same container to be comparable. With no received
// list both use this one, so a loop between them runs zero times.
MessageList& NoMessages() {
  static MessageList empty;
  return empty;
}

}  // namespace

UDPSocketComp::~UDPSocketComp() {
  ReleaseReceived();
  RemoveAllPeers();
  NetworkZaxel* network = NetworkZaxel::Instance();
  if (network && mHoldsPort) network->RemoveUDPPort(PortNumber);
}

template <class A>
void UDPSocketComp::Fields(A& a) {
  a("PortNumber", PortNumber);
  a("SendAtStart", SendAtStart);
  a("RecvAtStart", RecvAtStart);
  a("ConnectedSocket", ConnectedSocket);
  a("ReceiveCallback", ReceiveCallback);
}

void UDPSocketComp::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void UDPSocketComp::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void UDPSocketComp::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void UDPSocketComp::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void UDPSocketComp::SetOwner(Cog* owner) {
  mOwner = owner;
  NetworkZaxel* network = NetworkZaxel::Instance();
  if (!network || mHoldsPort) return;
  mHoldsPort = network->AddUDPPort(PortNumber, this, RecvAtStart);
  if (!mHoldsPort) GetConsole() << "Attemped to create Socket on used Port";
}

void UDPSocketComp::SetReceive(bool receive) {
  if (receive == RecvAtStart) return;
  // Stored even when no port is held, because a later claim passes this value to AddUDPPort.
  RecvAtStart = receive;
  NetworkZaxel* network = NetworkZaxel::Instance();
  if (network && mHoldsPort) network->OpenUDPPort(PortNumber, receive);
}

void UDPSocketComp::SetPort(int port) {
  if (port == PortNumber) return;
  NetworkZaxel* network = NetworkZaxel::Instance();
  if (network && mHoldsPort) network->RemoveUDPPort(PortNumber);
  mHoldsPort = false;
  PortNumber = port;
  if (!network) return;
  mHoldsPort = network->AddUDPPort(PortNumber, this, RecvAtStart);
  // PortNumber keeps the new value after a failed claim, but Send and Ping do nothing until a
  // claim succeeds.
  if (!mHoldsPort) GetConsole() << "Attemped to create Socket on used Port";
}

void UDPSocketComp::AddPeer(uint32_t id, const SocketAddress& address) {
  if (!ConnectedSocket) return;
  NetworkZaxel* network = NetworkZaxel::Instance();
  auto existing = mPeers.find(id);
  // The record of a machine that this id named before goes, unless another id names it too.
  if (existing != mPeers.end() && AddressKey(existing->second) != AddressKey(address)) {
    // An id that is added again with its present address skips this, so its record is not
    // withdrawn and made anew.
    RemovePeer(id);
  }
  mPeers[id] = address;
  if (network) network->AddPeer(address);
}

void UDPSocketComp::RemovePeer(uint32_t id) {
  if (!ConnectedSocket) return;
  auto found = mPeers.find(id);
  if (found == mPeers.end()) return;
  uint32_t address = AddressKey(found->second);
  mPeers.erase(found);
  // The entry is already erased, so a match here means that another id uses the address and the
  // record has to stay.
  if (FindPeerByAddress(address)) return;
  if (NetworkZaxel* network = NetworkZaxel::Instance()) {
    network->RemovePeer(MakeSocketAddress(address, 0));
  }
}

// The loop has to test ConnectedSocket as well: while it is false RemovePeer returns without
// erasing, and the map would never become empty.
void UDPSocketComp::RemoveAllPeers() {
  while (ConnectedSocket && !mPeers.empty()) RemovePeer(mPeers.begin()->first);
}

// Ids are searched in ascending order, so the lowest one wins when several share the address.
// Without a match *id is left unchanged.
bool UDPSocketComp::FindPeerByAddress(uint32_t address, uint32_t* id) const {
  for (const auto& [peerId, peerAddress] : mPeers) {
    if (AddressKey(peerAddress) != address) continue;
    if (id) *id = peerId;
    return true;
  }
  return false;
}

// Both ends of a conversation use the same port number: the message goes to
// this component's port at the given address.
void UDPSocketComp::Send(const NetBuffer& payload, SocketAddress address, bool reliable,
                         int32_t id) {
  NetworkZaxel* network = NetworkZaxel::Instance();
  if (!network || !mHoldsPort) return;
  NetMessage message;
  // A payload that cannot be appended drops the whole message; nothing is sent.
  if (!message.AppendBuffer(payload)) return;
  ::SetPort(address, PortNumber);
  // The address was passed by value, so setting its port leaves the caller's copy, such as the
  // entry in mPeers, as it was.
  message.mAddress = address;
  message.mId = id;
  message.mReliable = reliable ? 1 : 0;
  message.mSystem = 0;
  network->SendUDP(message);
}

void UDPSocketComp::SendTo(const NetBuffer& payload, uint32_t id, bool reliable,
                           int32_t messageId) {
  if (!ConnectedSocket) return;
  auto found = mPeers.find(id);
  // An unknown id is ignored without a report.
  if (found != mPeers.end()) Send(payload, found->second, reliable, messageId);
}

void UDPSocketComp::SendToAll(const NetBuffer& payload, bool reliable, int32_t messageId) {
  for (const auto& [id, address] : mPeers) SendTo(payload, id, reliable, messageId);
}

void UDPSocketComp::Ping(SocketAddress address) {
  NetworkZaxel* network = NetworkZaxel::Instance();
  if (!network || !mHoldsPort) return;
  ::SetPort(address, PortNumber);
  network->SendPing(address);
}

void UDPSocketComp::PingAll() {
  for (const auto& [id, address] : mPeers) Ping(address);
}

// The maximum applies to each peer and not to the total: with 3 peers and a maximum of 5, three
// calls are made with 5 each.
void UDPSocketComp::ResendAll(int maximum) {
  NetworkZaxel* network = NetworkZaxel::Instance();
  if (!ConnectedSocket || !network) return;
  for (const auto& [id, address] : mPeers) network->Resend(address, maximum);
}

MessageList::iterator UDPSocketComp::Begin() {
  return mReceived ? mReceived->begin() : NoMessages().begin();
}

MessageList::iterator UDPSocketComp::End() {
  return mReceived ? mReceived->end() : NoMessages().end();
}

void UDPSocketComp::ReleaseReceived() {
  if (!mReceived) return;
  // The list is emptied but not deleted, as it belongs to whoever passed it to SetReceivedList. It
  // must therefore still exist when the destructor calls this.
  mReceived->clear();
  mReceived = nullptr;
}
