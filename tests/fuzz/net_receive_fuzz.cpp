// Arbitrary datagrams into the network's receive path (the socket's checks,
// reliable delivery, the port lists) and the Network Controller's and the
// advertiser's handling, over the fake socket layer. Built twice: as a
// server with two clients, and as a client that has found and reached its
// server (NET_FUZZ_CLIENT).
//
// Input: records of [sender (1 byte)] [local port (1 byte)] [length (2 bytes,
// little-endian)] [datagram]. After each input the module's tables must be
// back within their bounds.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "Network/HostSocket.h"
#include "Network/NetAdvertise.h"
#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "network/support/FakeSocketLayer.h"
#include "support/StubModules.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/XMLLoader.h"

namespace {

constexpr int kGamePort = 5551;
constexpr int kDiscoveryPort = 5553;
constexpr int kUnclaimedPort = 6000;
const char* const kSenders[] = {"10.0.0.2", "10.0.0.3", "10.0.0.9", "127.0.0.1"};
const int kLocalPorts[] = {kGamePort, kDiscoveryPort, kUnclaimedPort};

int64_t gNanoseconds = 0;
int64_t FuzzClock() { return gNanoseconds; }

struct Record64 {
  uint8_t bytes[64];
};

// Handlers of the parameter forms the game uses, on the channels calls reach.
class FuzzReceiver : public CogOf<FuzzReceiver, PlainCog> {
 public:
  static void Register(CogClass& type) {
    type.AddFunction("FuzzNone", &FuzzReceiver::None);
    type.AddFunction("FuzzInt", &FuzzReceiver::Int);
    type.AddFunction("FuzzTwo", &FuzzReceiver::Two);
    type.AddFunction("FuzzText", &FuzzReceiver::Text);
    type.AddFunction("FuzzPoint", &FuzzReceiver::Point);
    type.AddFunction("FuzzRecord", &FuzzReceiver::Record);
    type.AddFunction("FuzzReset", &FuzzReceiver::ResetNetwork);
    type.AddFunction("FuzzEcho", &FuzzReceiver::Echo);
  }
  void Init(uint32_t) override {
    for (const char* channel : {"Game", "Input", "Console"})
      CoreEngine::Instance()->Subscribe(channel, this);
  }
  void None() {}
  void Int(int32_t) {}
  void Two(int32_t, bool) {}
  void Text(bool, std::string text) {
    if (text.size() > 19) std::abort();
  }
  void Point(Vector3) {}
  void Record(Record64) {}
  void ResetNetwork() { NetworkZaxel::Instance()->GetNetController()->Reset(); }
  // A reliable call back to the other side: what inputs make the module send
  // waits unconfirmed while they leave it unacknowledged.
  void Echo() {
    NetController* controller = NetworkZaxel::Instance()->GetNetController();
    controller->SendFunction("Game", "FuzzNone", Param(), !controller->IsServer());
  }
};
CogTypeRegistrar<FuzzReceiver> sReceiver("FuzzReceiver");

struct World {
  World() : core(nullptr, &factories) {
    sockets.SetLongestWait(std::chrono::microseconds(200));
    core.StartCore();
    NetworkZaxel& network = *NetworkZaxel::Instance();
    network.SetClock(&FuzzClock);
    NetFunctionList& list = network.GetNetFunctions();
    for (const char* function :
         {"FuzzNone", "FuzzInt", "FuzzTwo", "FuzzText", "FuzzPoint", "FuzzRecord", "FuzzReset", "FuzzEcho"}) {
      list.Allow("Game", function, NetDirection::kBoth);
    }
    list.Allow("Console", "quit", NetDirection::kBoth);
    MakeController();
    core.GetCogControl().CreateAndSetup("FuzzReceiver");
    for (int port : kLocalPorts) {
      auto socket = std::make_unique<HostSocket>(false, &network);
      socket->Bind(MakeSocketAddress(winsock::INADDR_ANY, port));
      feeders.push_back(std::move(socket));
    }
  }

  void MakeController() {
    std::string advertFile = (std::filesystem::temp_directory_path() /
                              ("fuzz_net_advert_" + std::to_string(getpid()) + ".xml"))
                                 .string();
    std::ofstream(advertFile)
        << "<?xml version=\"1.0\"?><Stream><cog CogID=\"NetAdvertise\">"
           "<comp name=\"mAdThread\" CompID=\"70\" Version=\"0\">"
           "<int name=\"PortNumber\">5553</int><bool name=\"SendAtStart\">false</bool>"
           "<bool name=\"RecvAtStart\">false</bool><bool name=\"ConnectedSocket\">true</bool>"
           "<string name=\"ReceiveCallback\">RecvCallback</string></comp></cog></Stream>";
    controller = static_cast<NetController*>(core.GetCogControl().CreateCog("NetController"));
    XMLReader reader;
    reader.OpenBuffer(
        std::string("<?xml version=\"1.0\"?><Stream><string name=\"NetAd_XMLFile\">") + advertFile +
            "</string><comp name=\"mUDP\" CompID=\"70\" Version=\"0\"><int "
            "name=\"PortNumber\">5551</int>"
            "<bool name=\"SendAtStart\">false</bool><bool name=\"RecvAtStart\">false</bool>"
            "<bool name=\"ConnectedSocket\">true</bool><string "
            "name=\"ReceiveCallback\">RecvCallback</string></comp>"
            "<comp name=\"mTCP\" CompID=\"71\" Version=\"0\"><int name=\"PortNumber\">5552</int>"
            "<string name=\"ReceiveCallback\"></string><string "
            "name=\"AcceptingCallback\">AcceptCallback</string>"
            "<string name=\"ConnectingCallback\"></string></comp></Stream>",
        "fuzz controller");
    controller->ReadXML(reader);
    controller->Setup(0);
    controller->SetFrameCounter(&FuzzClock);
  }

  // The roles are made anew for every input, so inputs do not depend on
  // the ones before.
  void SetUpRole() {
    controller->Reset();
    NetAdvertise* advertiser = controller->GetAdvertiser();
    advertiser->ClearFoundServers();
#ifdef NET_FUZZ_CLIENT
    controller->StartSearch(NetController::kDefaultSearchTimeout);
    NetworkZaxel& network = *NetworkZaxel::Instance();
    NetMessage advert;
    advert.mSystem = 0;
    advert.mId = kNetAdvert;
    advert.mPayload.AppendU32(kGamePort);
    advert.mPayload.AppendU32(kGamePort + 1);  // the presence port
    advert.mSize = 8;
    advert.mSource = MakeSocketAddress("10.0.0.2", kDiscoveryPort);
    network.AddRecvMessage(advert, false);
    network.Update();
#else
    controller->StartServer(1);
    controller->GetUDP().AddPeer(2, MakeSocketAddress("10.0.0.2", kGamePort));
    controller->GetUDP().AddPeer(3, MakeSocketAddress("10.0.0.3", kGamePort));
    controller->GetAdvertiser()->ReceiveOn();
#endif
    sockets.TakeSent();
  }

  // Every peer's lists full is the most the module may hold after an input,
  // beside its small tables.
  static constexpr size_t kMaxPeers = 3;
  static constexpr size_t kMaxHeldBytes =
      kMaxPeers * (sizeof(PeerRecord) +
                   (NetworkZaxel::kMaxUnconfirmed + NetworkZaxel::kOutOfOrderWindow) * sizeof(NetMessage)) +
      64 * 1024;
  // The sockets of the ports the controller and the advertiser claim.
  static constexpr size_t kMaxOpenSockets = 16;

  void CheckBounds() {
    NetworkZaxel& network = *NetworkZaxel::Instance();
    bool within = network.QueuedMessageCount() == 0 && network.PeerCount() <= kMaxPeers &&
                  network.RoundTripCount() <= kMaxPeers && network.HeldBytes() <= kMaxHeldBytes &&
                  sockets.SocketCount() <= kMaxOpenSockets &&
                  controller->GetAdvertiser()->GetFoundServers().size() <= NetAdvertise::kMaxFoundServers;
    for (const char* sender : kSenders) {
      const PeerRecord* record = network.FindPeer(AddressKey(MakeSocketAddress(sender, 0)));
      if (!record) continue;
      if (record->outOfOrder.size() > static_cast<size_t>(NetworkZaxel::kOutOfOrderWindow) ||
          record->unconfirmed.size() > NetworkZaxel::kMaxUnconfirmed) {
        within = false;
      }
    }
    if (!within) std::abort();
  }

  test::FakeSocketLayer sockets;
  ModuleFactories factories = [] {
    ModuleFactories modules = test::StubModules();
    modules.network = &CreateNetworkZaxel;
    return modules;
  }();
  CoreEngine core;
  NetController* controller = nullptr;
  std::vector<std::unique_ptr<HostSocket>> feeders;
};

World* gWorld = nullptr;

// Runs at exit before the statics the world's socket threads use are gone.
void EndWorld() {
  delete gWorld;
  gWorld = nullptr;
}

World& TheWorld() {
  if (!gWorld) {
    gWorld = new World();
    std::atexit(&EndWorld);
  }
  return *gWorld;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& world = TheWorld();
  world.SetUpRole();
  NetworkZaxel& network = *NetworkZaxel::Instance();
  size_t position = 0;
  while (position + 4 <= size) {
    uint8_t sender = data[position];
    uint8_t port = data[position + 1];
    size_t length = data[position + 2] | (static_cast<size_t>(data[position + 3]) << 8);
    position += 4;
    if (length > size - position) length = size - position;
    HostSocket& feeder = *world.feeders[port % world.feeders.size()];
    SocketAddress from = MakeSocketAddress(kSenders[sender % 4], 40000 + (sender >> 2));
    world.sockets.Inject(feeder.GetSocket(),
                         std::string(reinterpret_cast<const char*>(data + position), length), from);
    feeder.ReceiveOnce();
    position += length;
    if ((sender & 0x80) != 0) {
      gNanoseconds += 1500 * 1000000LL;
      network.Update();
    }
  }
  network.Update();
  network.Update();
  world.sockets.TakeSent();
  world.CheckBounds();
  return 0;
}
