#pragma once
// Server discovery: the "NetAdvertise" cog owns the UDP socket on the
// discovery port. On the server it broadcasts the advert (message 150: the
// UDP and TCP game ports) when the Network Controller tells it to; on a
// searching client it collects the adverts it hears into a table of found
// servers, which the controller walks.

#include <cstdint>
#include <map>

#include "Network/NetBuffer.h"
#include "Network/UDPSocketComp.h"
#include "zaxel/Cog.h"

struct ServerInfo {
  uint32_t udpPort = 0;
  uint32_t tcpPort = 0;
  SocketAddress address;  // the server's address with the local discovery port
  NetBuffer rest;         // the advert's bytes after the two ports; kept, not read
};

class NetAdvertise : public CogOf<NetAdvertise, PlainCog> {
 public:
  // Distinct senders the table keeps between two walks of the controller.
  static constexpr size_t kMaxFoundServers = 64;

  static void Register(CogClass& type);
  std::string GetName() const override { return "Net Advertise"; }

  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);

  void Advertise();
  void ReceiveOn() { mAdThread.SetReceive(true); }
  void ReceiveOff() { mAdThread.SetReceive(false); }
  // The named function "RecvCallback".
  void RecvCallback();

  void SetAdvertisedPorts(uint32_t udpPort, uint32_t tcpPort);
  // Keyed by the server's IPv4 address, ordered as the peer table.
  const std::map<uint32_t, ServerInfo>& GetFoundServers() const { return mFoundServers; }
  void ClearFoundServers() { mFoundServers.clear(); }
  UDPSocketComp& GetSocket() { return mAdThread; }

 private:
  UDPSocketComp mAdThread;
  uint32_t mAdvertisedUDPPort = 0;
  uint32_t mAdvertisedTCPPort = 0;
  NetBuffer mExtraBytes;
  std::map<uint32_t, ServerInfo> mFoundServers;
};
