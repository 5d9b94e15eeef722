/*
 * Broadcasts a server's two game ports and collects the adverts of other machines in a table keyed
 * by IPv4 address. Advertise writes the UDP port, the TCP port and any extra bytes in that order,
 * and RecvCallback reads them back in the same order. The table only grows or refreshes here; its
 * user empties it with ClearFoundServers.
 */
#include "Network/NetAdvertise.h"

#include "Network/NamedMutexLock.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<NetAdvertise> sRegistrar("NetAdvertise");

void NetAdvertise::Register(CogClass& type) {
  type.AddComponent<&NetAdvertise::mAdThread>(UDPSocketComp::kCompID);
  type.AddFunction("RecvCallback", &NetAdvertise::RecvCallback);
}

template <class A>
void NetAdvertise::Fields(A& a) {
  a("mAdThread", mAdThread);
}

void NetAdvertise::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }
void NetAdvertise::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }
void NetAdvertise::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }
void NetAdvertise::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void NetAdvertise::SetAdvertisedPorts(uint32_t udpPort, uint32_t tcpPort) {
  mAdvertisedUDPPort = udpPort;
  mAdvertisedTCPPort = tcpPort;
}

void NetAdvertise::Advertise() {
  NetBuffer payload;
  payload.AppendU32(mAdvertisedUDPPort);
  payload.AppendU32(mAdvertisedTCPPort);
  payload.AppendBytes(mExtraBytes.Data(), mExtraBytes.Length());
  mAdThread.Send(payload, MakeSocketAddress(winsock::INADDR_BROADCAST, 0), false, kNetAdvert);
}

// A socket on the discovery port hears its own broadcasts: those are
// skipped, as are adverts too short for the two ports or with a port outside
// 1..65535.
void NetAdvertise::RecvCallback() {
  // Held through ReleaseReceived, so the received list cannot change between the walk and its
  // release.
  NamedMutexLock lock(kRecvMutexName);
  NetworkZaxel* network = NetworkZaxel::Instance();
  for (auto message = mAdThread.Begin(); message != mAdThread.End(); ++message) {
    if (message->mId != kNetAdvert) continue;
    if (network && network->IsOwnDatagram(*message)) continue;
    NetBuffer& payload = message->mPayload;
    ServerInfo info;
    if (!payload.ReadU32(info.udpPort) || !payload.ReadU32(info.tcpPort)) continue;
    if (!IsValidPort(info.udpPort) || !IsValidPort(info.tcpPort)) continue;
    uint32_t key = AddressKey(message->mSource);
    // A full table still refreshes senders it knows: with 64 entries, an advert from a 65th
    // address is skipped, while one from a listed address replaces its entry.
    if (!mFoundServers.count(key) && mFoundServers.size() >= kMaxFoundServers) continue;
    info.address = message->mSource;
    // Both ports have been read by now, so this takes only the bytes after the first eight.
    info.rest = payload.Rest();
    mFoundServers[key] = info;
  }
  mAdThread.ReleaseReceived();
}
