// A test machine for the network tests: the engine's core with the real
// network module (the other modules stubbed) and the game's Network
// Controller, run as a server or a client on the loopback test addresses.
// A test cog on "Game" drives it: the server accepts every client and
// greets it; a client searches, connects, says hello and both exchange a
// numbered run of reliable named functions, checking that each arrives
// once and in order. With --keep-sending the server goes on sending N
// reliable messages a frame to every client that said hello. Everything it
// reports goes to the console (ZAXEL_LOG).
//
//   net_peer server|client [--messages N] [--loss] [--keep-sending N] [--stream FILE]
//                          [--fail-after N]
//   net_peer refusal       (sends outside the loopback range; all refused)
//
// SIGTERM ends it cleanly; --fail-after N raises a failed assertion N frames
// after it starts serving or searching, with its socket threads running.

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "platform/win32/Win32.h"
#include "support/StubModules.h"
#include "zaxel/Assert.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/ZaxelMath.h"

namespace {

volatile std::sig_atomic_t gQuit = 0;
void OnTerminate(int) { gQuit = 1; }

struct Options {
  bool server = false;
  bool refusal = false;
  int messages = 0;
  int keepSending = 0;
  bool loss = false;
  std::string stream = "Data/NetController.xml";
  int failAfter = -1;
};
Options gOptions;

void Report(const std::string& line) { GetConsole().AddLine(line); }

void ReportRefusals() {
  Report("Refused non-loopback sends: " + std::to_string(winsock::RefusedSendCount()));
}

NetController* Controller() { return NetworkZaxel::Instance()->GetNetController(); }

class NetPeerCog;
NetPeerCog* gPeer = nullptr;

class NetPeerCog : public CogOf<NetPeerCog, PlainCog> {
 public:
  static void Register(CogClass& type) {
    type.AddFunction("NewConnection", &NetPeerCog::NewConnection);
    type.AddFunction("GotConnectionInfo", &NetPeerCog::GotConnectionInfo);
    type.AddFunction("NoServerFound", &NetPeerCog::NoServerFound);
    type.AddFunction("RemovePlayer", &NetPeerCog::RemovePlayer);
    type.AddFunction("NetDisconnect", &NetPeerCog::NetDisconnect);
    type.AddFunction("NetTestHello", &NetPeerCog::NetTestHello);
    type.AddFunction("NetTestSeq", &NetPeerCog::NetTestSeq);
    type.AddFunction("NetTestTick", &NetPeerCog::NetTestTick);
  }

  void Init(uint32_t) override {
    gPeer = this;
    CoreEngine::Instance()->Subscribe("Game", this);
    if (gOptions.server) {
      Controller()->StartServer(kServerId);
      Report("Serving");
    } else {
      Controller()->StartSearch(NetController::kDefaultSearchTimeout);
      Report("Searching");
    }
  }

  void NewConnection() {
    int32_t id = mNextId++;
    Controller()->AcceptConnection(id);
    Report("Accepted " + std::to_string(id));
    if (gOptions.loss) NetworkZaxel::Instance()->SetPacketLoss(1, NetworkZaxel::kDefaultLossRate);
    SendRun(id);
  }

  void GotConnectionInfo(uint32_t own, uint32_t server) {
    mOwnId = static_cast<int32_t>(own);
    Report("GotConnectionInfo " + std::to_string(own) + " " + std::to_string(server));
    if (gOptions.loss) NetworkZaxel::Instance()->SetPacketLoss(1, NetworkZaxel::kDefaultLossRate);
    Param hello(std::string("hello from ") + std::to_string(own));
    Controller()->SendFunction("Game", "NetTestHello", hello, true);
    SendRun(-1);
    ReportRefusals();
  }

  void NoServerFound() {
    Report("NoServerFound");
    Controller()->StartSearch(NetController::kDefaultSearchTimeout);
  }

  void RemovePlayer(int32_t id) {
    Report("RemovePlayer " + std::to_string(id));
    mClients.erase(id);
    ReportRefusals();
  }

  void NetDisconnect(int32_t id) { Report("NetDisconnect " + std::to_string(id)); }

  // A client that says hello has settled in; the steady sending starts then.
  void NetTestHello(std::string text) {
    Report("Hello: " + text);
    const std::string prefix = "hello from ";
    if (text.rfind(prefix, 0) == 0) mClients.insert(std::atoi(text.c_str() + prefix.size()));
  }

  // Reported at each thousand, so tests see the messages flow.
  void NetTestTick() {
    if (++mTicks % 1000 == 0) Report("Ticks " + std::to_string(mTicks));
  }

  // Once a frame: the --keep-sending messages to every client.
  void KeepSending() {
    for (int32_t client : mClients) {
      for (int i = 0; i < gOptions.keepSending; ++i) {
        Controller()->SendFunctionTo("Game", "NetTestTick", Param(), client);
      }
    }
  }

  void NetTestSeq(int32_t sender, int32_t seq) {
    int32_t& expected = mExpected[sender];
    if (seq != expected) {
      Report("OUT OF ORDER from " + std::to_string(sender) + ": " + std::to_string(seq) +
             " where " + std::to_string(expected) + " was due");
      return;
    }
    if (++expected == gOptions.messages) {
      Report("All " + std::to_string(gOptions.messages) + " from " + std::to_string(sender) +
             " in order");
    }
  }

 private:
  static constexpr int32_t kServerId = 1;

  // The numbered run: a client's to the server, the server's to one client.
  void SendRun(int32_t client) {
    int32_t sender = gOptions.server ? kServerId : mOwnId;
    for (int32_t seq = 0; seq < gOptions.messages; ++seq) {
      Param block(sender, seq);
      if (gOptions.server) {
        Controller()->SendFunctionTo("Game", "NetTestSeq", block, client);
      } else {
        Controller()->SendFunction("Game", "NetTestSeq", block, true);
      }
    }
  }

  int32_t mNextId = 2;
  int32_t mOwnId = -1;
  std::map<int32_t, int32_t> mExpected;
  std::set<int32_t> mClients;
  int64_t mTicks = 0;
};

CogTypeRegistrar<NetPeerCog> sRegistrar("NetPeerCog");

void AllowTestCalls(NetworkZaxel& network) {
  NetFunctionList& list = network.GetNetFunctions();
  list.Allow("Game", "NetTestHello", NetDirection::kToServer);
  list.Allow("Game", "NetTestSeq", NetDirection::kBoth);
  list.Allow("Game", "NetTestTick", NetDirection::kToClients);
}

// Sends to addresses outside 127.0.0.0/8 through the layer; in test mode
// each one is refused.
void TryRefusedSends() {
  winsock::WSADATA data;
  winsock::WSAStartup(winsock::MAKEWORD(2, 0), &data);
  winsock::SOCKET udp = winsock::socket(winsock::AF_INET, winsock::SOCK_DGRAM, 0);
  int32_t on = 1;
  winsock::setsockopt(udp, winsock::SOL_SOCKET, winsock::SO_BROADCAST, &on, sizeof(on));
  for (const char* address : {"10.0.0.1", "255.255.255.255"}) {
    SocketAddress to = MakeSocketAddress(address, 9);
    winsock::sendto(udp, "x", 1, 0, &to, sizeof(to));
  }
  winsock::closesocket(udp);
  winsock::SOCKET tcp = winsock::socket(winsock::AF_INET, winsock::SOCK_STREAM, 0);
  SocketAddress server = MakeSocketAddress("192.168.77.1", 9);
  winsock::connect(tcp, &server, sizeof(server));
  winsock::closesocket(tcp);
  winsock::WSACleanup();
}

bool ReadOptions(int argc, char** argv) {
  if (argc < 2) return false;
  std::string role = argv[1];
  gOptions.server = role == "server";
  gOptions.refusal = role == "refusal";
  if (!gOptions.server && !gOptions.refusal && role != "client") return false;
  for (int i = 2; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--loss") {
      gOptions.loss = true;
    } else if (option == "--messages" && i + 1 < argc) {
      gOptions.messages = std::atoi(argv[++i]);
    } else if (option == "--keep-sending" && i + 1 < argc) {
      gOptions.keepSending = std::atoi(argv[++i]);
    } else if (option == "--stream" && i + 1 < argc) {
      gOptions.stream = argv[++i];
    } else if (option == "--fail-after" && i + 1 < argc) {
      gOptions.failAfter = std::atoi(argv[++i]);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ReadOptions(argc, argv)) {
    std::fprintf(stderr,
                 "usage: net_peer server|client|refusal [--messages N] [--loss] [--keep-sending N] "
                 "[--stream FILE] [--fail-after N]\n");
    return 2;
  }
  if (gOptions.refusal) {
    TryRefusedSends();
    std::printf("Refused non-loopback sends: %llu\n",
                static_cast<unsigned long long>(winsock::RefusedSendCount()));
    return 0;
  }
  std::signal(SIGTERM, OnTerminate);
  SeedRandom(static_cast<unsigned>(getpid()));
  ModuleFactories factories = test::StubModules();
  factories.network = &CreateNetworkZaxel;
  {
    CoreEngine core(nullptr, &factories);
    core.StartCore();
    AllowTestCalls(*NetworkZaxel::Instance());
    core.GetStreamLoader().Load(gOptions.stream);
    core.GetCogControl().CreateAndSetup("NetPeerCog");
    for (int frame = 0; !gQuit && core.IsRunning(); ++frame) {
      if (frame == gOptions.failAfter) {
        Assert("frame != failAfter", "net_peer", __LINE__, "Failing on request");
      }
      core.RunFrame();
      if (gPeer) gPeer->KeepSending();
      win32::Sleep(5);
    }
    ReportRefusals();
  }
  return 0;
}
