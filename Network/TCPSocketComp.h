#pragma once
// The "TCP Socket" component (71): one local TCP port, listening for and
// accepting connections, one outgoing connection, the connections by player
// id and the report of a closed one. The connections carry presence only.

#include <cstdint>
#include <map>
#include <string>

#include "Network/NetMessage.h"
#include "Network/NetworkZaxel.h"
#include "zaxel/Component.h"

class TCPSocketComp : public Component {
 public:
  static constexpr uint32_t kCompID = 71;
  static constexpr int kDefaultPort = 5552;

  TCPSocketComp() = default;
  ~TCPSocketComp() override;
  TCPSocketComp(const TCPSocketComp&) = delete;
  TCPSocketComp& operator=(const TCPSocketComp&) = delete;

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Claims the port.
  void SetOwner(Cog* owner) override;
  const char* GetTypeName() const override { return "TCP Socket"; }

  void SetPort(int port);
  void Listen();
  bool Connect(const SocketAddress& server);
  void OnAccepted(const SocketAddress& peer);
  void BindPending(bool accept, uint32_t id);
  void SetConnection(uint32_t id, const SocketAddress& address);
  void RemoveConnection(uint32_t id);
  void CloseAll();
  void OnLost(const SocketAddress& address);
  void TakeMessages(const MessageList& messages);
  void ClearReceived() { mReceived.clear(); }

  int GetPort() const { return PortNumber; }
  bool HasPending() const { return !mNoPending; }
  const SocketAddress& GetPendingAddress() const { return mPendingAddress; }
  const std::map<uint32_t, SocketAddress>& GetConnections() const { return mConnections; }
  const MessageList& GetReceived() const { return mReceived; }
  const std::string& GetReceiveCallback() const { return ReceiveCallback; }
  bool HoldsPort() const { return mHoldsPort; }

 private:
  // Closes the module's socket for the address unless a bound id still uses it.
  void CloseUnlessBound(uint32_t address);

  std::string ReceiveCallback;
  std::string AcceptingCallback;
  std::string ConnectingCallback;
  bool mNoPending = true;
  SocketAddress mPendingAddress = MakeSocketAddress(0u, 0);
  std::map<uint32_t, SocketAddress> mConnections;
  MessageList mReceived;
  int32_t PortNumber = kDefaultPort;
  bool mListening = false;
  bool mHoldsPort = false;
};
