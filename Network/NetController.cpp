/*
 * Drives a network session, as server or client, from one Update per frame. A server advertises
 * its ports, accepts or rejects connections and gives each accepted peer an id; a client searches
 * the advertiser's table and connects to a server whose UDP port matches its own. Function calls
 * and object updates then travel over UDP, while the loss of a TCP connection tells the controller
 * that a peer has gone. Events reach the game as named functions on the "Game" channel.
 */
#include "Network/NetController.h"

#include <fstream>
#include <vector>

#include "Network/NetAdvertise.h"
#include "Network/NetworkZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<NetController> sRegistrar("NetController");

namespace {

void CallOnGame(const char* function) {
  // Without a core the call is dropped silently.
  if (CoreEngine* core = CoreEngine::Instance()) core->CallFunction("Game", function);
}

void CallOnGame(const char* function, Param& block) {
  if (CoreEngine* core = CoreEngine::Instance()) core->CallFunction("Game", function, block);
}

}  // namespace

void NetController::Register(CogClass& type) {
  type.AddComponent<&NetController::mUDP>(UDPSocketComp::kCompID);
  type.AddComponent<&NetController::mTCP>(TCPSocketComp::kCompID);
  type.AddFunction("RecvCallback", &NetController::RecvCallback);
  type.AddFunction("AcceptCallback", &NetController::AcceptCallback);
  type.AddFunction("ConnectCallback", &NetController::ConnectCallback);
  type.AddFunction("TCPConnectionLost", &NetController::TCPConnectionLost);
}

// A controller made while another is registered (a default one written out
// by the developer's export, say) leaves the registered one in place.
NetController::NetController() {
  NetworkZaxel* network = NetworkZaxel::Instance();
  if (network && !network->FindNetController()) network->SetNetController(this);
}

NetController::~NetController() {
  NetworkZaxel* network = NetworkZaxel::Instance();
  // Only the registered controller clears the entry, so destroying a spare one leaves the active
  // one registered.
  if (network && network->FindNetController() == this) network->SetNetController(nullptr);
}

template <class A>
void NetController::Fields(A& a) {
  a("NetAd_XMLFile", NetAd_XMLFile);
  a("mUDP", mUDP);
  a("mTCP", mTCP);
}

void NetController::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }
void NetController::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }
void NetController::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }
void NetController::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void NetController::Init(uint32_t) {
  CoreEngine* core = CoreEngine::Instance();
  // Without a readable file there is no advertiser; each use of it checks for null, so the rest of
  // the controller still runs.
  if (!core || NetAd_XMLFile.empty() || !std::ifstream(NetAd_XMLFile).good()) {
    GetConsole() << "Network advert file not found: " + NetAd_XMLFile;
    return;
  }
  // A loader of its own: this may run while the core's loader is reading the
  // stream that made the controller.
  CogStreamLoader loader;
  XMLReader reader;
  reader.Open(NetAd_XMLFile);
  Cog* cog = loader.ReadElement(reader);
  reader.Close();
  // A cog of another type is not taken, and mAdvertiser stays as it was.
  if (dynamic_cast<NetAdvertise*>(cog)) mAdvertiser = CogHandle(cog);
}

NetAdvertise* NetController::GetAdvertiser() const {
  return dynamic_cast<NetAdvertise*>(mAdvertiser.Get());
}

void NetController::Update() {
  mFrameStopwatch.Update();
  float dt = static_cast<float>(mFrameStopwatch.GetDelta());
  // Counts down even while nothing is advertised, so a server started after a long idle time sends
  // its first advert on the next Update.
  mAdvertCountdown -= dt;
  if (mAdvertising && mAdvertCountdown <= 0.0f) {
    mAdvertCountdown = kAdvertInterval;
    if (NetAdvertise* advertiser = GetAdvertiser()) advertiser->Advertise();
  }
  if (mSearching) {
    TryFoundServers();
    // The clock is compared before this frame's dt is added: with a time-out of 5 and a clock at
    // exactly 5, the search lasts one more frame.
    if (mSearchClock > mSearchTimeout && !mConnected) {
      mSearching = false;
      CallOnGame("NoServerFound");
    }
    mSearchClock += dt;
  }
  if (mConnected) {
    mPingCountdown -= dt;
    // The flag is set further down, after a resend pass, so the ping round goes out one frame
    // later and not together with the resends.
    if (mPingNow) {
      mUDP.PingAll();
      mPingNow = false;
    }
    mBacklogCountdown -= dt;
    if (mPingCountdown <= 0.0f) {
      mUDP.ResendAll(kResendsPerPass);
      mPingCountdown = kPingInterval;
      mPingNow = true;
    }
    // This countdown is separate from the ping's, so both resend passes can fall in the same
    // frame.
    if (mBacklogCountdown <= 0.0f) {
      mUDP.ResendAll(kBacklogResendsPerPass);
      mBacklogCountdown = kBacklogInterval;
    }
  }
  if (mServer) UpdateCallBudgets(dt);
}

void NetController::StartServer(int32_t ownId) {
  // The server's own id doubles as the server id, which SendConnectionInfo passes on to the peers.
  mServerID = ownId;
  mOwnID = ownId;
  mServer = true;
  if (NetAdvertise* advertiser = GetAdvertiser()) {
    // The ports are copied once, here; a later port change is not advertised until
    // SetAdvertisedPorts is called again.
    advertiser->SetAdvertisedPorts(static_cast<uint32_t>(mUDP.GetPort()),
                                   static_cast<uint32_t>(mTCP.GetPort()));
  }
  mAdvertising = true;
  mTCP.Listen();
  mUDP.SetReceive(true);
}

void NetController::StartSearch(float timeout) {
  mServer = false;
  if (NetAdvertise* advertiser = GetAdvertiser()) advertiser->ReceiveOn();
  // Restarting a search gives it the full time-out again.
  mSearchClock = 0.0f;
  mSearchTimeout = timeout;
  mSearching = true;
}

void NetController::TryFoundServers() {
  NetAdvertise* advertiser = GetAdvertiser();
  if (!advertiser) return;
  for (const auto& [key, info] : advertiser->GetFoundServers()) {
    // Servers on another UDP port are passed over; the first match in ascending key order is
    // tried.
    if (info.udpPort != static_cast<uint32_t>(mUDP.GetPort())) continue;
    if (Connect(key)) CallFunction("ConnectCallback");
    // Ends the walk after one attempt, successful or not. It also means that the iterator is not
    // used again after ConnectCallback has run game code.
    break;
  }
  // The table is emptied on each pass, so a server that was not reached is tried again only after
  // a new advert from it.
  advertiser->ClearFoundServers();
}

bool NetController::Connect(uint32_t serverKey) {
  NetAdvertise* advertiser = GetAdvertiser();
  if (!advertiser || mConnected) return false;
  auto found = advertiser->GetFoundServers().find(serverKey);
  if (found == advertiser->GetFoundServers().end()) return false;
  ServerInfo server = found->second;
  // NetAdvertise::RecvCallback stored only ports from 1 to 65535, so the casts lose nothing.
  mUDP.SetPort(static_cast<int>(server.udpPort));
  mTCP.SetPort(static_cast<int>(server.tcpPort));
  // The server sends UDP messages as soon as it accepts the connection, so receiving is turned on
  // before the TCP connect.
  mUDP.SetReceive(true);
  if (!mTCP.Connect(server.address)) return false;
  mHasServerAddress = true;
  mServerAddress = AddressKey(server.address);
  return true;
}

void NetController::ConnectCallback() {
  if (NetAdvertise* advertiser = GetAdvertiser()) advertiser->ReceiveOff();
  mSearching = false;
  // The game is told last, when the search is already off and the advertiser no longer listens.
  CallOnGame("NowConnected");
}

void NetController::AcceptCallback() { CallOnGame("NewConnection"); }

void NetController::AcceptConnection(int32_t id) {
  // Does nothing without a waiting connection, so no peer is added for it.
  if (!mTCP.HasPending()) return;
  SocketAddress address = mTCP.GetPendingAddress();
  mTCP.BindPending(true, static_cast<uint32_t>(id));
  // Adds the peer before SendConnectionInfo, which addresses it by id alone.
  mUDP.AddPeer(static_cast<uint32_t>(id), address);
  mUDP.Ping(address);
  mConnected = true;
  SendConnectionInfo(id);
}

void NetController::RejectConnection(int32_t id) {
  mTCP.BindPending(false, static_cast<uint32_t>(id));
}

void NetController::SendConnectionInfo(int32_t id) {
  NetBuffer payload;
  // The peer's id goes first and the server's second, eight bytes in all.
  payload.AppendI32(id);
  payload.AppendI32(mServerID);
  mUDP.SendTo(payload, static_cast<uint32_t>(id), true, kNetConnectionInfo);
}

bool NetController::BuildFunctionPayload(const std::string& channel, const std::string& function,
                                         const Param& block, NetBuffer& payload) const {
  // Summed in 64 bits so that a huge DataSize cannot wrap round and pass the check. The layout is
  // channel, NUL, function, NUL, parameter count, data size, data: "Game" and "NewConnection" with
  // 4 data bytes take 5 + 14 + 8 + 4 = 31.
  uint64_t size = channel.size() + 1 + function.size() + 1 + 8 + uint64_t{block.DataSize};
  if (size > NetMessage::kMaxPayload) return false;
  const uint8_t nul = 0;
  return payload.AppendBytes(channel.data(), static_cast<uint32_t>(channel.size())) &&
         payload.AppendBytes(&nul, 1) &&
         payload.AppendBytes(function.data(), static_cast<uint32_t>(function.size())) &&
         payload.AppendBytes(&nul, 1) && payload.AppendU32(block.NumParams) &&
         payload.AppendU32(block.DataSize) && payload.AppendBytes(block.data, block.DataSize);
}

void NetController::SendFunction(const std::string& channel, const std::string& function,
                                 const Param& block, bool toServer) {
  NetBuffer payload;
  // A call too large for one message is dropped whole, with no report to the caller.
  if (!BuildFunctionPayload(channel, function, block, payload)) return;
  if (toServer) {
    mUDP.SendTo(payload, static_cast<uint32_t>(mServerID), true, kNetFunctionCall);
  } else {
    mUDP.SendToAll(payload, true, kNetFunctionCall);
  }
}

void NetController::SendFunctionTo(const std::string& channel, const std::string& function,
                                   const Param& block, int32_t id) {
  NetBuffer payload;
  if (!BuildFunctionPayload(channel, function, block, payload)) return;
  mUDP.SendTo(payload, static_cast<uint32_t>(id), true, kNetFunctionCall);
}

void NetController::RequestNetUpdate(uint32_t id) {
  // Only clients ask; the server is the one that answers, through SendNetUpdate.
  if (mServer) return;
  NetBuffer payload;
  payload.AppendU32(id);
  mUDP.SendTo(payload, static_cast<uint32_t>(mServerID), true, kNetUpdateRequest);
}

void NetController::SendNetUpdate(uint32_t id) {
  NetworkZaxel* network = NetworkZaxel::Instance();
  if (!mServer || !network) return;
  SendNetUpdateReply(network->GetNetUpdate(id), id);
}

void NetController::SendNetUpdateReply(const NetBuffer& update, uint32_t id) {
  if (!mServer) return;
  NetBuffer payload;
  // The id takes 4 of the buffer's 512 bytes, so an update longer than 508 bytes is not sent at
  // all.
  if (!payload.AppendU32(id) || !payload.AppendBytes(update.Data(), update.Length())) return;
  // The update goes to all peers, not only to one that asked for it.
  mUDP.SendToAll(payload, true, kNetObjectUpdate);
}

// Ends the session but keeps the advertiser, so a new search or server can start without another
// Init.
void NetController::Reset() {
  mOwnID = -1;
  mServerID = -1;
  mConnected = false;
  mAdvertising = false;
  mSearching = false;
  mHasServerAddress = false;
  mServerAddress = 0;
  mUDP.RemoveAllPeers();
  mTCP.CloseAll();
  mUDP.ReleaseReceived();
  mTCP.ClearReceived();
  mCallBudgets.clear();
}

void NetController::TCPConnectionLost(int32_t id) {
  // Losing the server is reported as "NetDisconnect". On a client, any other id does nothing; on
  // the server it removes that player.
  if (id == mServerID) {
    Param block(id);
    CallOnGame("NetDisconnect", block);
  } else if (mServer) {
    RemovePlayerConnection(id);
  }
}

// The steps a closed connection takes (TCPSocketComp::OnLost): its
// connection goes, then the lost-connection path. Its ids go too (and with
// the last of them the machine's record, unless the module has released it
// already): what it still sends is then a stranger's, never again filed as
// a peer's. The ids are gathered first: the game's handlers may change the
// peers.
void NetController::OnPeerLost(uint32_t address) {
  std::vector<uint32_t> ids;
  for (const auto& [id, peer] : mUDP.GetPeers()) {
    // One machine can hold several ids: if 3 and 7 share the address, both are removed.
    if (AddressKey(peer) == address) ids.push_back(id);
  }
  for (uint32_t id : ids) {
    // Both removals come before the game hears of the loss, so its handlers no longer find this
    // peer. On the server, DropConnection then repeats them for the same id, so they have to
    // accept an id that is already gone.
    mUDP.RemovePeer(id);
    mTCP.RemoveConnection(id);
    TCPConnectionLost(static_cast<int32_t>(id));
  }
}

void NetController::RemovePlayerConnection(int32_t id) {
  Param block(id);
  // The game is told first, while DropConnection has yet to run.
  CallOnGame("RemovePlayer", block);
  DropConnection(id);
}

void NetController::DropConnection(int32_t id) {
  // On a client this does nothing.
  if (!mServer) return;
  mTCP.RemoveConnection(static_cast<uint32_t>(id));
  mUDP.RemovePeer(static_cast<uint32_t>(id));
}
