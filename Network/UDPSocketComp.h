#pragma once
// The "UDP Socket" component (70): one local UDP port, the peers this cog
// talks to by player id, sends (reliable or not) to one peer or to all, pings
// and resends, and the messages the port received. The owner's named
// function ReceiveCallback is called during the network module's update
// whenever the port received messages; it reads them between Begin and End.

#include <cstdint>
#include <map>
#include <string>

#include "Network/NetMessage.h"
#include "Network/NetworkZaxel.h"
#include "zaxel/Component.h"

class UDPSocketComp : public Component {
 public:
  static constexpr uint32_t kCompID = 70;
  static constexpr int kDefaultPort = 5551;

  UDPSocketComp() = default;
  ~UDPSocketComp() override;
  UDPSocketComp(const UDPSocketComp&) = delete;
  UDPSocketComp& operator=(const UDPSocketComp&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Claims the port.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "UDP Socket"; }

  void SetReceive(bool receive);
  void SetPort(int port);
  void AddPeer(uint32_t id, const SocketAddress& address);
  void RemovePeer(uint32_t id);
  void RemoveAllPeers();
  void Send(const NetBuffer& payload, SocketAddress address, bool reliable, int32_t id);
  void SendTo(const NetBuffer& payload, uint32_t id, bool reliable, int32_t messageId);
  void SendToAll(const NetBuffer& payload, bool reliable, int32_t messageId);
  void Ping(SocketAddress address);
  void PingAll();
  void ResendAll(int maximum);

  MessageList::iterator Begin();
  MessageList::iterator End();
  bool HasReceived() const { return mReceived != nullptr; }
  void SetReceivedList(MessageList* list) { mReceived = list; }
  void ReleaseReceived();

  const std::string& GetReceiveCallback() const { return ReceiveCallback; }
  int GetPort() const { return PortNumber; }
  bool IsReceiving() const { return RecvAtStart; }
  bool HoldsPort() const { return mHoldsPort; }
  const std::map<uint32_t, SocketAddress>& GetPeers() const { return mPeers; }
  // Whether a peer has this IPv4 address; its id in *id.
  bool FindPeerByAddress(uint32_t address, uint32_t* id = nullptr) const;

 private:
  std::string ReceiveCallback;
  std::map<uint32_t, SocketAddress> mPeers;
  int32_t PortNumber = kDefaultPort;
  bool ConnectedSocket = true;
  MessageList* mReceived = nullptr;
  bool SendAtStart = false;
  bool RecvAtStart = false;
  bool mHoldsPort = false;
};
