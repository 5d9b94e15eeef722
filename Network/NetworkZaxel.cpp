/*
 * Runs the network module's life cycle and its work per frame. Start opens the socket library, and
 * ShutDown stops the threads, frees the ports and closes the library. In between, Update holds the
 * receive mutex while it handles lost and accepted connections, hands queued messages to the port
 * owners and then clears acknowledged messages and silent peers. The console texts and the
 * controller's own update follow once the mutex is released. The accept mutex is only taken inside
 * the receive mutex here, and that order must be kept.
 */
#include "Network/NetworkZaxel.h"

#include <algorithm>

#include "Network/NamedMutexLock.h"
#include "Network/NetController.h"
#include "Network/NetUpdateComp.h"
#include "Network/TCPSocketComp.h"
#include "Network/UDPSocketComp.h"
#include "zaxel/Assert.h"
#include "zaxel/Cog.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/ZaxelMath.h"

namespace {

// Set by CreateNetworkZaxel, not by the constructor, so a module built directly does not become
// the instance.
NetworkZaxel* gInstance = nullptr;

constexpr uint8_t kWinsockMajor = 2;
constexpr uint8_t kWinsockMinor = 0;

float DrawLoss() { return RandomFloat(0.0f, 1.0f); }

}  // namespace

NetworkZaxel::NetworkZaxel() : mRandomDraw(&DrawLoss) {}

NetworkZaxel::~NetworkZaxel() {
  // Runs before gInstance is cleared, so code called during the shutdown can still reach the
  // module through Instance.
  ShutDown();
  if (gInstance == this) gInstance = nullptr;
}

NetworkZaxel* NetworkZaxel::Instance() { return gInstance; }

Zaxel* CreateNetworkZaxel() {
  gInstance = new NetworkZaxel();
  return gInstance;
}

NetController* NetworkZaxel::GetNetController() {
  // The assertion reports a missing controller; FindNetController returns the same pointer without
  // that check, for callers that can do without one.
  if (mNetCont == nullptr) Assert("(mNetCont != NULL)", "NetworkZaxel", 0, "NetZaxel");
  return mNetCont;
}

void NetworkZaxel::Start() {
  if (!InitWinsock(kWinsockMajor, kWinsockMinor)) {
    GetConsole() << "Error Initializing Winsock - Networking may Fault";
  }
}

bool NetworkZaxel::InitWinsock(uint8_t major, uint8_t minor) {
  winsock::WSADATA data;
  if (winsock::WSAStartup(winsock::MAKEWORD(major, minor), &data) != 0) {
    GetConsole() << "WSAStartup Failed";
    return false;
  }
  // WSAStartup can succeed with a version other than the one requested. The library is open by
  // then, so this path needs its own WSACleanup and is not counted in mWinsockStarts.
  if (winsock::LOBYTE(data.wVersion) != major || winsock::HIBYTE(data.wVersion) != minor) {
    Console& console = GetConsole();
    console << "Winsock Version ";
    console << static_cast<int>(major);
    console << ".";
    console << static_cast<int>(minor);
    console << " not supported on this machine.";
    winsock::WSACleanup();
    return false;
  }
  // Counts successful starts only, as each needs exactly one WSACleanup in ShutDown.
  ++mWinsockStarts;
  return true;
}

// May run twice, once by a direct call and again from the destructor: the second pass finds empty
// tables and a start count of 0.
void NetworkZaxel::ShutDown() {
  {
    NamedMutexLock lock(kRecvMutexName);
    // Every thread is told first, so that their waits overlap.
    StopAllThreads();
    for (auto& [port, entry] : mTCPPorts) {
      entry.listening.reset();
      entry.connections.clear();
    }
    mTCPPorts.clear();
    for (auto& [port, entry] : mUDPPorts) {
      entry.receiving.reset();
      entry.sending.reset();
    }
    mUDPPorts.clear();
    {
      NamedMutexLock acceptLock(kAcceptMutexName);
      // Pending accepts are bare handles that no HostSocket owns yet, so they must be closed by
      // hand.
      for (auto& [socket, address] : mPendingAccepts) winsock::closesocket(socket);
      mPendingAccepts.clear();
    }
    mLostConnections.clear();
  }
  // Last, because the sockets above still need the library while they close.
  for (; mWinsockStarts > 0; --mWinsockStarts) winsock::WSACleanup();
}

void NetworkZaxel::StopAllThreads() {
  for (auto& [port, entry] : mTCPPorts) {
    // A claimed TCP port may have no listening socket.
    if (entry.listening) entry.listening->RequestStop();
    for (auto& [address, connection] : entry.connections) connection->RequestStop();
  }
  for (auto& [port, entry] : mUDPPorts) entry.receiving->RequestStop();
}

void NetworkZaxel::RegisterTypes() {
  // The registry receives pointers to these creators; being static, they outlive this call.
  static ComponentCreatorOf<UDPSocketComp> sUDPSocket;
  static ComponentCreatorOf<TCPSocketComp> sTCPSocket;
  static ComponentCreatorOf<NetUpdateComp> sNetUpdate;
  CoreEngine* core = CoreEngine::Instance();
  if (!core) return;
  CompControl& registry = core->GetCompControl();
  registry.RegisterComp(UDPSocketComp::kCompID, &sUDPSocket);
  registry.RegisterComp(TCPSocketComp::kCompID, &sTCPSocket);
  registry.RegisterComp(NetUpdateComp::kCompID, &sNetUpdate);
}

void NetworkZaxel::Update() {
  std::vector<std::string> screenTexts;
  {
    NamedMutexLock lock(kRecvMutexName);
    AdvanceRunningClock();
    while (!mLostConnections.empty()) {
      // Copied and erased before the call, so the loop advances whatever OnTCPLost does to the
      // list.
      SocketAddress lost = mLostConnections.front();
      mLostConnections.erase(mLostConnections.begin());
      OnTCPLost(lost);
    }
    std::vector<std::pair<winsock::SOCKET, SocketAddress>> accepts;
    {
      NamedMutexLock acceptLock(kAcceptMutexName);
      // Swapping empties the shared list at once, so accept threads are held up only for the swap
      // and not while the connections are filed.
      accepts.swap(mPendingAccepts);
    }
    for (auto& [socket, address] : accepts) OnAccepted(socket, address);
    DeliverUDPPorts();
    DeliverTCPPorts();
    // Must come before DropSilentPeers, which judges a peer by the age of its oldest unconfirmed
    // message and by their number: one already acknowledged would count against it.
    TrimUnconfirmed();
    DropSilentPeers();
    // Read under the lock: receiving threads change the records.
    screenTexts = PeerScreenTexts();
  }
  Console& console = GetConsole();
  for (const std::string& text : screenTexts) console.AddScreenText(text);
  // Outside the lock, so receiving threads can go on filing messages while the controller works.
  if (mNetCont) mNetCont->Update();
}

// An owner's callback may claim or release ports, or destroy the component
// whose callback runs: the walk takes each port's messages out before the
// call and looks the port up again afterwards.
void NetworkZaxel::DeliverUDPPorts() {
  // The port numbers are collected first because a callback that claims or releases a port would
  // change the map during the walk.
  std::vector<int> ports;
  for (const auto& [port, entry] : mUDPPorts) {
    if (!entry.received.empty()) ports.push_back(port);
  }
  for (int port : ports) {
    auto entry = mUDPPorts.find(port);
    if (entry == mUDPPorts.end() || entry->second.received.empty()) continue;
    MessageList delivery;
    delivery.swap(entry->second.received);
    // Goes back to 0 together with the list it counts, or strangers' messages already delivered
    // would use up their share of the port.
    entry->second.fromStrangers = 0;
    UDPSocketComp* owner = entry->second.owner;
    // The owner only borrows this local list, so the pointer is good during the callback alone.
    // Messages the callback leaves in it are gone afterwards.
    owner->SetReceivedList(&delivery);
    if (Cog* cog = owner->GetOwner()) cog->CallFunction(owner->GetReceiveCallback());
    auto after = mUDPPorts.find(port);
    // Cleared only if the port still belongs to the same component; otherwise the owner may have
    // been destroyed and must not be touched.
    if (after != mUDPPorts.end() && after->second.owner == owner) owner->SetReceivedList(nullptr);
  }
}

void NetworkZaxel::DeliverTCPPorts() {
  std::vector<int> ports;
  for (const auto& [port, entry] : mTCPPorts) {
    if (!entry.received.empty()) ports.push_back(port);
  }
  for (int port : ports) {
    auto entry = mTCPPorts.find(port);
    if (entry == mTCPPorts.end() || entry->second.received.empty()) continue;
    MessageList delivery;
    delivery.swap(entry->second.received);
    TCPSocketComp* owner = entry->second.owner;
    // The component takes the messages here instead of borrowing a list, so nothing has to be
    // reset after the callback and the port is not looked up again.
    owner->TakeMessages(delivery);
    if (Cog* cog = owner->GetOwner()) cog->CallFunction(owner->GetReceiveCallback());
  }
}

void NetworkZaxel::TrimUnconfirmed() {
  for (auto& [address, record] : mPeers) {
    // An acknowledgement covers every number up to its own, and the list ascends: with 5, 6, 7 and
    // 8 waiting and peerAck 7, only 8 stays. Receiving threads just raise peerAck; the entries are
    // removed here.
    while (!record.unconfirmed.empty() && record.unconfirmed.front().mSeq <= record.peerAck) {
      record.unconfirmed.pop_front();
    }
  }
}

std::vector<std::string> NetworkZaxel::PeerScreenTexts() {
  std::vector<std::string> texts;
  for (const auto& [address, record] : mPeers) {
    // GetRoundTrip takes the receive mutex that Update already holds, so the lock must admit its
    // own thread again.
    texts.push_back("Ping: " + std::to_string(GetRoundTrip(address)) + PeerStats(record));
  }
  return texts;
}

std::string NetworkZaxel::PeerStats(const PeerRecord& record) {
  return " Unconfirmed: " + std::to_string(record.unconfirmed.size()) +
         " Out of Order: " + std::to_string(record.outOfOrder.size());
}

void NetworkZaxel::SetClock(CounterSource counter) {
  NamedMutexLock lock(kRecvMutexName);
  mClock = Timer(counter);
  // The new clock starts at 0. With an old mark of 8000, a first reading of 16 would wrap to a
  // huge gap and count as the full limit. mRunningMs is kept, so the stamps of waiting messages
  // still compare.
  mLastUpdateMs = 0;
}

void NetworkZaxel::AdvanceRunningClock() {
  uint32_t now = SampleNow();
  // A gap of 16 ms adds 16, one of 4000 adds only 1000. The unsigned difference stays right when
  // the millisecond count wraps past its maximum.
  mRunningMs += std::min(now - mLastUpdateMs, kLongestCountedGapMs);
  mLastUpdateMs = now;
}

void NetworkZaxel::SetRandomSource(float (*draw)()) {
  NamedMutexLock lock(kRecvMutexName);
  mRandomDraw = draw ? draw : &DrawLoss;
}

// The time of the last sample, without reading the counter; SampleNow refreshes it first.
uint32_t NetworkZaxel::Now() const { return static_cast<uint32_t>(mClock.mElapsedMs); }

uint32_t NetworkZaxel::SampleNow() {
  mClock.Update();
  return Now();
}

const PeerRecord* NetworkZaxel::FindPeer(uint32_t address) const {
  auto found = mPeers.find(address);
  // The pointer holds until that peer is removed, since adding others does not move map entries.
  return found == mPeers.end() ? nullptr : &found->second;
}

uint32_t NetworkZaxel::GetRoundTrip(uint32_t address) {
  NamedMutexLock lock(kRecvMutexName);
  // Indexing stores a 0 for an address not yet measured, which is why this method cannot be const.
  return mRoundTrips[address];
}

size_t NetworkZaxel::ConnectionCount(int port) const {
  auto found = mTCPPorts.find(port);
  return found == mTCPPorts.end() ? 0 : found->second.connections.size();
}

size_t NetworkZaxel::QueuedMessageCount() const {
  size_t count = 0;
  for (const auto& [port, entry] : mUDPPorts) count += entry.received.size();
  for (const auto& [port, entry] : mTCPPorts) count += entry.received.size();
  return count;
}

size_t NetworkZaxel::HeldBytes() const {
  NamedMutexLock lock(kRecvMutexName);
  size_t messages = 0;
  for (const auto& [address, record] : mPeers) {
    // Capacity, not size, for the vector: it keeps its memory after messages are erased.
    messages += record.unconfirmed.size() + record.outOfOrder.capacity();
  }
  for (const auto& [port, entry] : mUDPPorts) {
    messages += entry.received.size() + entry.sending->QueuedCount();
  }
  for (const auto& [port, entry] : mTCPPorts) {
    messages += entry.received.size();
    for (const auto& [address, connection] : entry.connections) {
      messages += connection->QueuedCount();
    }
  }
  size_t accepts = 0;
  {
    NamedMutexLock acceptLock(kAcceptMutexName);
    accepts = mPendingAccepts.capacity();
  }
  // Each message counts at its full struct size, whatever its payload; the containers' own
  // overhead is left out.
  return messages * sizeof(NetMessage) + mPeers.size() * sizeof(PeerRecord) +
         mRoundTrips.size() * sizeof(std::pair<uint32_t, uint32_t>) +
         mLostConnections.capacity() * sizeof(SocketAddress) +
         accepts * sizeof(std::pair<winsock::SOCKET, SocketAddress>);
}

HostSocket* NetworkZaxel::GetReceivingSocket(int port) {
  auto found = mUDPPorts.find(port);
  // The port entry keeps ownership, so the pointer must not be used after the port is released.
  return found == mUDPPorts.end() ? nullptr : found->second.receiving.get();
}

HostSocket* NetworkZaxel::GetSendingSocket(int port) {
  auto found = mUDPPorts.find(port);
  return found == mUDPPorts.end() ? nullptr : found->second.sending.get();
}
