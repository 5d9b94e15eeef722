#pragma once
// The Network Controller: the cog through which the game plays on a local
// network. A server advertises itself every 5 seconds and accepts TCP
// connections (which only mark who is present); a client listens for
// adverts, connects to the first fitting server and receives its player id.
// Both then exchange named functions (message 50), object updates (75, 85)
// and connection information (250) reliably, ping each other and resend
// what is unconfirmed every 5 seconds. Network events reach the game as
// named functions called locally on the channel "Game".
//
// What other machines send is checked before it is used: game messages are
// taken only from peers, connection information only by a client from the
// server it connected to, and named functions only when the game has
// allowed them for the way they travelled (NetworkZaxel::GetNetFunctions).
// On the server each client's calls and update requests are taken only
// within a budget of its own (below).

#include <cstdint>
#include <map>
#include <string>

#include "Network/NetMessage.h"
#include "Network/TCPSocketComp.h"
#include "Network/UDPSocketComp.h"
#include "zaxel/Cog.h"
#include "zaxel/Timer.h"

class NetAdvertise;

class NetController : public CogOf<NetController, PlainCog> {
 public:
  static constexpr float kAdvertInterval = 5.0f;
  static constexpr float kPingInterval = 5.0f;
  static constexpr float kDefaultSearchTimeout = 10.0f;
  static constexpr int kResendsPerPass = 5;
  // Between those passes, what is overdue goes again every second: five
  // resends in five seconds cannot keep up with a stream of reliable
  // messages (the object updates go every frame) once datagrams are lost,
  // and a peer that falls behind for 30 s is dropped as silent.
  static constexpr float kBacklogInterval = 1.0f;
  static constexpr int kBacklogResendsPerPass = 64;

  // The call budget of a client on the server: its named functions and
  // update requests (messages 50 and 75) are taken from a token bucket
  // that refills kCallRefillPerSecond a second up to kCallCapacity. A
  // human's fastest burst is about 30 in a second (a selecting click is 3
  // messages, an order 1). The server relays or answers each to every
  // client, so a client sending faster would make every other peer's
  // reliable stream as fast. Over the budget a message is dropped unheard;
  // the drops of each client are reported once a window, and a client with
  // drops in kCallWindowsToRemove windows in a row is removed as a lost
  // connection is.
  //
  // Under loss, a resend that fills a gap delivers at once what waited
  // behind it (up to NetworkZaxel::kOutOfOrderWindow messages). While a
  // client's messages wait so, its bucket holds that many more than its
  // capacity: what it sent within its budget is not cut for having come
  // late, and a client that holds nothing keeps the capacity of a burst.
  //
  // Several clients each at their budget can still send the other peers,
  // through the server, more than one of them drains when its datagrams
  // are lost. A client that keeps pushing past its budget is removed after
  // kCallWindowsToRemove windows, which bounds how long it can do so.
  static constexpr float kCallRefillPerSecond = 20.0f;
  static constexpr float kCallCapacity = 60.0f;
  static constexpr float kCallWindow = 1.0f;
  static constexpr int kCallWindowsToRemove = 10;

  NetController();
  ~NetController() override;

  static void Register(CogClass& type);
  std::string GetName() const override { return "Network Controller"; }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The streamed members, in stream order (zaxel/StreamFields.h).
  template <class A>
  void Fields(A& a);
  // Loads the advertiser from the advert file.
  void Init(uint32_t value) override;
  // Called by the network module at the end of its update.
  void Update() override;

  // ---- called by the game ----
  void StartServer(int32_t ownId);
  void StartSearch(float timeout);
  void StopSearch() { mSearching = false; }
  void StopAdvertising() { mAdvertising = false; }
  void AcceptConnection(int32_t id);
  void RejectConnection(int32_t id);
  void SendConnectionInfo(int32_t id);
  void SendFunction(const std::string& channel, const std::string& function, const Param& block,
                    bool toServer);
  void SendFunctionTo(const std::string& channel, const std::string& function, const Param& block,
                      int32_t id);
  void RequestNetUpdate(uint32_t id);
  void SendNetUpdate(uint32_t id);
  // Server: closes that player's connection and forgets its peer, without
  // the lost-connection path (the game has removed the player itself).
  void DropConnection(int32_t id);
  void Reset();
  bool IsConnected() const { return mConnected; }
  // The peer (player) whose named function is being run; 0 while no call
  // from another machine is.
  int32_t GetCallSender() const { return mCallSender; }
  float GetSearchClock() const { return mSearchClock; }
  float GetSearchTimeout() const { return mSearchTimeout; }

  bool Connect(uint32_t serverKey);
  void TryFoundServers();
  void SendNetUpdateReply(const NetBuffer& update, uint32_t id);

  // ---- named functions ----
  void RecvCallback();
  void AcceptCallback();
  void ConnectCallback();
  void TCPConnectionLost(int32_t id);
  // Called by the network module when the machine at the address stopped
  // acknowledging, and on the server for a client that stayed over its call
  // budget: every id it had is lost as if its connection had closed.
  void OnPeerLost(uint32_t address);

  // ---- inspection and seams for tests ----
  bool IsServer() const { return mServer; }
  bool IsSearching() const { return mSearching; }
  bool IsAdvertising() const { return mAdvertising; }
  int32_t GetOwnID() const { return mOwnID; }
  int32_t GetServerID() const { return mServerID; }
  UDPSocketComp& GetUDP() { return mUDP; }
  TCPSocketComp& GetTCP() { return mTCP; }
  NetAdvertise* GetAdvertiser() const;
  // Runs the next calls as if that peer had sent them (0: local).
  void SetCallSender(int32_t sender) { mCallSender = sender; }
  // The counter of the stopwatch that times the updates.
  void SetFrameCounter(CounterSource counter) { mFrameStopwatch = Timer(counter); }

 private:
  void HandleMessage(NetMessage& message);
  void HandleFunctionCall(NetMessage& message);
  void HandleConnectionInfo(NetMessage& message);
  void HandleUpdateRequest(NetMessage& message);
  void HandleObjectUpdate(NetMessage& message);
  bool IsFromServer(const NetMessage& message) const;
  // Server: takes one message of a client's call budget; false when the
  // budget is spent (the drop is counted).
  bool TakeCallBudget(uint32_t address);
  // Refills the budgets, and at the end of each window reports the drops
  // and removes the clients over their budget for too long.
  void UpdateCallBudgets(float dt);
  void RemovePlayerConnection(int32_t id);
  bool BuildFunctionPayload(const std::string& channel, const std::string& function,
                            const Param& block, NetBuffer& payload) const;

  UDPSocketComp mUDP;
  TCPSocketComp mTCP;
  Timer mFrameStopwatch;
  bool mServer = false;
  bool mConnected = false;
  bool mPingNow = false;
  bool mAdvertising = false;
  bool mSearching = false;
  float mSearchClock = 0.0f;
  float mSearchTimeout = kDefaultSearchTimeout;
  std::string NetAd_XMLFile = "Data/NetAd.xml";
  int32_t mServerID = -1;
  int32_t mOwnID = -1;
  CogHandle mAdvertiser;
  float mAdvertCountdown = kAdvertInterval;
  float mPingCountdown = kPingInterval;
  float mBacklogCountdown = kBacklogInterval;
  // The server this client's TCP connect reached: the only sender whose
  // connection information it takes.
  bool mHasServerAddress = false;
  uint32_t mServerAddress = 0;
  int32_t mCallSender = 0;
  struct CallBudget {
    float tokens = kCallCapacity;
    uint32_t dropped = 0;  // in the current window
    int windowsWithDrops = 0;
  };
  // By the client's IPv4 address.
  std::map<uint32_t, CallBudget> mCallBudgets;
  float mCallWindowCountdown = kCallWindow;
};
