#pragma once
// The network module: starts the socket library, registers the network
// component types and owns every socket. Socket components claim local
// ports here; received messages are filed under the port that received them
// and handed to the component's owner once per frame, on the main thread.
// The module also keeps the reliability state of every peer, the registry
// of objects that exchange network updates and the Network Controller.
//
// Threads: receiving threads call AddRecvMessage (with "Adding Recv Message"
// held), accept threads add pending accepts (with "AcceptMutex" held);
// everything else runs on the main thread, which takes "Adding Recv
// Message" for every operation on the tables.

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Network/HostSocket.h"
#include "Network/NetFunctionList.h"
#include "Network/NetMessage.h"
#include "zaxel/Timer.h"
#include "zaxel/Zaxel.h"

class NetController;
class NetUpdateComp;
class TCPSocketComp;
class UDPSocketComp;

// The reliability state of one remote machine. Both lists are bounded:
// unconfirmed by NetworkZaxel::kMaxUnconfirmed and kUnconfirmedAgeLimitMs,
// out of order by NetworkZaxel::kOutOfOrderWindow.
struct PeerRecord {
  int32_t newestTime = -1;             // the largest mTime taken from this peer
  int32_t lastInOrder = -1;            // last reliable number delivered in order; sent back as mAck
  int32_t lastSent = -1;               // number of the last reliable message sent to the peer
  int32_t peerAck = -1;                // the highest mAck taken from the peer
  std::deque<NetMessage> unconfirmed;  // sent, not yet acknowledged, ascending mSeq
  std::vector<NetMessage> outOfOrder;  // arrived ahead of a gap, ascending mSeq
};

using MessageList = std::list<NetMessage>;

class NetworkZaxel : public Zaxel, public SocketSink {
 public:
  static constexpr float kDefaultLossRate = 0.25f;
  static constexpr uint32_t kResendAgeMs = 1000;

  // What other machines send grows these tables; each has its bound here.
  //
  // A peer whose oldest unconfirmed message was first sent longer ago than
  // this, or that has more than kMaxUnconfirmed unconfirmed, has stopped
  // acknowledging: it is lost as a closed connection is and its record is
  // released. Bounds each peer's unconfirmed list.
  static constexpr uint32_t kUnconfirmedAgeLimitMs = 30000;
  static constexpr size_t kMaxUnconfirmed = 4096;
  // Those ages count a longer gap between two updates as this much: such a
  // gap is this machine's own stall (a level loading, say), while which its
  // peers were neither pinged nor heard.
  static constexpr uint32_t kLongestCountedGapMs = 1000;
  // Reliable messages further ahead of the last delivered one than this are
  // dropped (the sender resends them). Bounds each peer's out-of-order list.
  static constexpr int32_t kOutOfOrderWindow = 256;
  // Messages one port holds between two updates. A peer's reliable message
  // that finds the port full is not taken (the sender resends it); anything
  // else is dropped. Bounds each port's received list.
  static constexpr size_t kMaxQueuedPerPort = 4096;
  // Of those, the most from machines that are not peers.
  static constexpr size_t kMaxQueuedFromStrangers = 1024;
  // Accepted connections waiting for the main thread; more are closed.
  // Bounds the pending accepts.
  static constexpr size_t kMaxPendingAccepts = 64;
  // The other tables: the round trips hold one entry per machine that has
  // been a peer (answers from others are ignored); the lost connections one
  // per connection, whose thread reports its close once and ends; the
  // connections one per machine, replaced when the same machine connects
  // again; the sockets' send queues are sent at once.

  NetworkZaxel();
  ~NetworkZaxel() override;

  static NetworkZaxel* Instance();

  // ---- module slots ----
  void Start() override;
  void ShutDown() override;
  void RegisterTypes() override;
  void Update() override;
  void Reset() override {}
  const char* GetTypeName() const override { return "NetworkZaxel"; }

  bool InitWinsock(uint8_t major, uint8_t minor);
  NetController* GetNetController();
  NetController* FindNetController() const { return mNetCont; }
  void SetNetController(NetController* controller) { mNetCont = controller; }

  // ---- ports ----
  bool AddUDPPort(int port, UDPSocketComp* owner, bool receive);
  void OpenUDPPort(int port, bool receive);
  bool RemoveUDPPort(int port);
  bool AddTCPPort(int port, TCPSocketComp* owner);
  void RemoveTCPPort(int port);
  void CloseTCPPort(int port);
  void CloseTCPConnection(int port, uint32_t address);
  void StartListening(int port);
  void StopListening(int port);
  void OnAccepted(winsock::SOCKET socket, const SocketAddress& address);
  void StartTCPReceive(const SocketAddress& address);
  bool ConnectTCP(int port, SocketAddress address);
  void OnTCPLost(const SocketAddress& address);
  void DispatchToPort(const NetMessage& message, bool fromTCP);

  // ---- reliability and ping ----
  PeerRecord* AddPeer(const SocketAddress& address);
  void RemovePeer(const SocketAddress& address);
  bool SendUDP(NetMessage& message);
  void AddRecvMessage(NetMessage& message, bool fromTCP) override;
  void Resend(const SocketAddress& address, int maximum);
  void SendPing(const SocketAddress& address);
  void AnswerPing(const NetMessage& ping);
  void OnPingAnswer(const NetMessage& answer);
  void SetPacketLoss(uint8_t on, float rate);
  bool IsPacketLossOn() const { return mLossOn != 0; }
  // Records that the peer's reliable message of that number has been
  // delivered in order (one that came before the peer had a record).
  void SetDeliveredInOrder(const SocketAddress& address, int32_t seq);
  // The peer's reliable messages waiting ahead of a gap; 0 without a record.
  size_t HeldCount(uint32_t address) const;
  static std::string PeerStats(const PeerRecord& record);

  // ---- object updates ----
  void AddNetUpdate(NetUpdateComp* component);
  void RemoveNetUpdate(NetUpdateComp* component);
  NetBuffer GetNetUpdate(uint32_t id);
  void ApplyNetUpdate(NetBuffer& packet, uint32_t id);
  bool HasNetUpdate(uint32_t id) const { return mNetUpdates.count(id) != 0; }

  // ---- named functions other machines may call ----
  NetFunctionList& GetNetFunctions() { return mNetFunctions; }

  // Whether a received datagram came from one of this program's own UDP
  // sending sockets (a broadcast comes back to its sender).
  bool IsOwnDatagram(const NetMessage& message) const;

  // ---- seams for tests ----
  // The network clock's counter; the clock starts again at 0.
  void SetClock(CounterSource counter);
  // The draw of the loss simulation, 0 to 1.
  void SetRandomSource(float (*draw)());

  // ---- inspection ----
  const PeerRecord* FindPeer(uint32_t address) const;
  // The last round trip to the address in milliseconds; 0 when never measured.
  uint32_t GetRoundTrip(uint32_t address);
  size_t RoundTripCount() const { return mRoundTrips.size(); }
  bool HasUDPPort(int port) const { return mUDPPorts.count(port) != 0; }
  bool HasTCPPort(int port) const { return mTCPPorts.count(port) != 0; }
  size_t ConnectionCount(int port) const;
  size_t PeerCount() const { return mPeers.size(); }
  size_t QueuedMessageCount() const;
  // The bytes of the messages and entries the module holds: peers' lists,
  // received lists, send queues and the smaller tables.
  size_t HeldBytes() const;
  HostSocket* GetReceivingSocket(int port);
  HostSocket* GetSendingSocket(int port);

 private:
  struct UDPPortEntry {
    UDPSocketComp* owner = nullptr;
    std::unique_ptr<HostSocket> sending;
    std::unique_ptr<HostSocket> receiving;
    MessageList received;
    size_t fromStrangers = 0;
  };
  struct TCPPortEntry {
    TCPSocketComp* owner = nullptr;
    std::unique_ptr<HostSocket> listening;
    MessageList received;
    std::map<uint32_t, std::unique_ptr<HostSocket>> connections;
  };

  // SocketSink
  void AddLostConnection(const SocketAddress& address) override;
  void AddPendingAccept(winsock::SOCKET socket, const SocketAddress& address) override;

  void DeliverUDPPorts();
  void DeliverTCPPorts();
  void TrimUnconfirmed();
  void AdvanceRunningClock();
  // Releases every peer that stopped acknowledging and tells the controller.
  void DropSilentPeers();
  bool PortHasRoom(const NetMessage& message) const;
  std::vector<std::string> PeerScreenTexts();
  void DeliverReliable(PeerRecord& record, NetMessage& message);
  void HoldOutOfOrder(PeerRecord& record, const NetMessage& message);
  void TakeAcknowledgement(PeerRecord& record, int32_t ack, bool raiseOnly);
  // Queues the message on the port's sending socket (at the head when
  // asked) and sends the queue; false when the port is not claimed.
  bool SendThroughPort(const NetMessage& message, bool atFront);
  uint32_t Now() const;
  uint32_t SampleNow();
  void StopAllThreads();
  void FileConnection(TCPPortEntry& entry, uint32_t address, std::unique_ptr<HostSocket> socket);

  std::map<uint32_t, NetUpdateComp*> mNetUpdates;
  uint8_t mLossOn = 0;
  float mLossRate = kDefaultLossRate;
  NetController* mNetCont = nullptr;
  std::vector<SocketAddress> mLostConnections;
  std::map<uint32_t, PeerRecord> mPeers;
  std::map<int, UDPPortEntry> mUDPPorts;
  std::map<int, TCPPortEntry> mTCPPorts;
  Timer mClock;
  // The network clock with each gap between two updates cut to
  // kLongestCountedGapMs; unconfirmed messages are stamped and aged on it.
  uint32_t mRunningMs = 0;
  uint32_t mLastUpdateMs = 0;
  std::map<uint32_t, uint32_t> mRoundTrips;
  std::vector<std::pair<winsock::SOCKET, SocketAddress>> mPendingAccepts;
  NetFunctionList mNetFunctions;
  float (*mRandomDraw)();
  int mWinsockStarts = 0;
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreateNetworkZaxel();
