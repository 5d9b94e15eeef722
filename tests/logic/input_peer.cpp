// A test machine of a network match with the real IO module. The play,
// named by INPUT_PEER_PLAY, is one of three; INPUT_PEER_HOSTILE=1 makes a
// client the hostile one of its play.
//
// "orders" (the default), two machines: the client is played by its input
// script (ZAXEL_INPUT_SCRIPT), which waits for the console's lines: in the
// lobby it types a chat line, and the server starts the match once the line
// has reached its "Menu"; after "Match ready" (kSettleFrames after the
// level is complete) it selects the queen and right-clicks the ground.
// After its "still" line the client forges calls the server must refuse or
// keep from its units: "NetDeselect" of its queen and "NetSelect" of the
// server's queen for its own player, an "Attack" on its queen, and a "Move"
// for player 1.
//
// "slots", the server and three clients: the server starts the match once
// slot 4 is taken. The hostile client, as soon as it has joined, steps its
// queen as a player does, then forges records of its slot: slot 2's colour
// and start, colours and starts off the table, and last its slot open.
//
// "flood", the server and two clients: the server starts the match once
// slot 3 is taken. The hostile client, once its level is complete, sends
// kFloodCalls "NetDoAction" "Stop" for itself, kFloodPerSecond a second
// (in small bursts, never far ahead of the server's acknowledgement). Every machine reports a player's
// flood once it has been quiet for kQuietSeconds; then the other client
// gives its next order, "Stop" for itself.
//
// Probes on "Input", "Menu" and "Game" count the "NetDoAction" calls (by
// player) and the "NetText" calls that reach this machine, and keep the
// first base each player's "NetCreate" makes. Lines of the report FILE,
// each written once:
//
//   click <NetDoAction count>     (client, orders) at the frame the right
//                                 button went down
//   order <x> <y> <z>             (orders) the first order's point
//   still <frames> <unit lines>   (orders) once every queen stood still
//                                 (or 30 s passed)
//   after <unit lines>            (server, orders) after the forged calls
//   queen <type>                  (hostile client, slots) its queen once
//                                 stepped
//   slots <slot lines>            (server, slots) once the level is complete
//   base <x> <y> <z>              (client, slots) its base's NetCreate place,
//   start <x> <y> <z>             and its slot's start place in the level
//   flood <player> <count> <seconds>  (flood) the player's NetDoAction
//                                 calls here and the seconds from the first
//                                 to the last
//   unit lines: "<id> <kind> <player> <x> <y> <z>;"
//   slot lines: "<slot> <state> <colour> <start> <queen>;"
//
// SIGTERM ends it.
//
//   input_peer server|client FILE

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "Network/NamedMutexLock.h"
#include "io/IOZaxel.h"
#include "logic/LevelData.h"
#include "logic/PeerProgram.h"
#include "logic/input/ActionRecord.h"
#include "logic/input/InputController.h"
#include "zaxel/Platform.h"

namespace {

constexpr int kSettleFrames = 40;
// Still: every queen moved less than this for kStillFrames frames.
constexpr float kStillDistance = 0.01f;
constexpr int kStillFrames = 40;
constexpr int kMostFrames = 600;  // 30 s of the 1/20 s test clock
constexpr int kAfterFrames = 100;

using Clock = std::chrono::steady_clock;

// A player's "NetDoAction" calls that reached this machine.
struct Actions {
  int count = 0;
  Clock::time_point first, last;
};

class PeerProbe : public CogOf<PeerProbe, PlainCog> {
 public:
  // Each player's first calls are logged, the rest only counted.
  static constexpr int kLoggedPerPlayer = 20;

  static void Register(CogClass& type) {
    type.AddFunction("NetDoneLoading", &PeerProbe::NetDoneLoading);
    type.AddFunction("NetCreate", &PeerProbe::NetCreate);
    type.AddFunction("NetDoAction", &PeerProbe::NetDoAction);
    type.AddFunction("NetText", &PeerProbe::NetText);
  }
  void Init(uint32_t) override {
    CoreEngine::Instance()->Subscribe("Game", this);
    CoreEngine::Instance()->Subscribe("Input", this);
    CoreEngine::Instance()->Subscribe("Menu", this);
  }
  void NetDoneLoading() { done = true; }
  void NetCreate(SpawnInfo record, uint32_t) {
    if (record.kind == SpawnInfo::kBase) bases.try_emplace(record.player, record.position);
  }
  void NetDoAction(ActionRecord record, std::string name) {
    if (actions++ == 0) first = record;
    Actions& player = byPlayer[static_cast<int32_t>(record.player)];
    player.last = Clock::now();
    if (player.count++ == 0) player.first = player.last;
    if (player.count <= kLoggedPerPlayer) {
      GetConsole().AddLine("Probe NetDoAction " + name + " from player " + std::to_string(record.player));
    }
  }
  void NetText(std::string text) {
    ++texts;
    GetConsole().AddLine("Probe NetText " + text);
  }
  bool done = false;
  int actions = 0;
  int texts = 0;
  ActionRecord first = ActionRecord::None(0);
  std::map<int32_t, Actions> byPlayer;
  std::map<int32_t, Vector3> bases;
};
CogTypeRegistrar<PeerProbe> sProbe("PeerProbe");

using peer::Game;

Vector3 PositionOf(SelectComp* select) {
  PositionalCog* cog = select->GetOwner()->GetPositional();
  return cog ? cog->Position : Vector3(0, 0, 0);
}

std::string UnitLines() {
  std::ostringstream out;
  for (const auto& [id, select] : Game().GetUnits()) {
    Vector3 p = PositionOf(select);
    out << " " << id << " " << select->kind << " " << select->player << " " << p.x << " " << p.y << " " << p.z
        << ";";
  }
  return out.str();
}

// Counts the frames every queen has stood still.
class Stillness {
 public:
  bool Step() {
    bool still = true;
    std::map<uint32_t, Vector3> now;
    for (const auto& [id, select] : Game().GetUnits()) {
      if (select->kind != SelectComp::kQueen) continue;
      now[id] = PositionOf(select);
      auto last = mLast.find(id);
      if (last == mLast.end()) {
        still = false;
        continue;
      }
      Vector3 d = now[id] - last->second;
      if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) >= kStillDistance) still = false;
    }
    mLast = now;
    mStill = still ? mStill + 1 : 0;
    ++mFrames;
    return mStill >= kStillFrames || mFrames >= kMostFrames;
  }
  int Frames() const { return mFrames; }

 private:
  std::map<uint32_t, Vector3> mLast;
  int mStill = 0;
  int mFrames = 0;
};

SelectComp* QueenOf(int32_t player) {
  for (const auto& [id, select] : Game().GetUnits()) {
    if (select->kind == SelectComp::kQueen && select->player == player) return select;
  }
  return nullptr;
}

uint32_t QueenId(int32_t player) {
  SelectComp* queen = QueenOf(player);
  return queen ? queen->GetOwner()->GetID() : 0;
}

void Forge() {
  NetController* net = NetworkZaxel::Instance()->GetNetController();
  const uint32_t mine = QueenId(2), theirs = QueenId(1);
  Param deselect(uint32_t{2}, mine);
  net->SendFunction("Input", "NetDeselect", deselect, true);
  Param select(uint32_t{2}, theirs);
  net->SendFunction("Input", "NetSelect", select, true);
  Param attack(ActionRecord::WithTarget(2, mine), std::string("Attack"));
  net->SendFunction("Input", "NetDoAction", attack, true);
  Param move(ActionRecord::WithPoint(1, PositionOf(QueenOf(2))), std::string("Move"));
  net->SendFunction("Input", "NetDoAction", move, true);
  GetConsole().AddLine("Forged calls sent");
}

// Records of the client's own slot that only the server may make: slot 2's
// colour and start, colours and starts off the table, and the slot given up
// while the client stays.
void ForgeSlots(int32_t own) {
  NetController* net = NetworkZaxel::Instance()->GetNetController();
  const SlotInfo::Packed records[] = {
      {own, SlotInfo::kHuman, 2, 2, 0},
      {own, SlotInfo::kHuman, -5, 999, 0},
      {own, SlotInfo::kHuman, INT_MAX, INT_MIN, 0},
      {own, SlotInfo::kOpen, own, own, 0},
  };
  for (const SlotInfo::Packed& record : records) {
    Param block(record, std::string("Forged"));
    net->SendFunction("Game", "SetPlayerInfo", block, true);
  }
  GetConsole().AddLine("Forged slots sent");
}

std::string SlotLines() {
  std::ostringstream out;
  for (int32_t i = GameController::kFirstSlot; i <= GameController::kLastSlot; ++i) {
    const SlotInfo& slot = Game().GetSlots()[i];
    out << " " << slot.slot << " " << slot.state << " " << slot.colour << " " << slot.start << " "
        << slot.queen << ";";
  }
  return out.str();
}

std::string PlaceText(const Vector3& p) {
  std::ostringstream out;
  out << p.x << " " << p.y << " " << p.z;
  return out.str();
}

// The parts of a play: the machine, its probe and its report.
struct Peer {
  CoreEngine& core;
  PeerProbe& probe;
  std::ofstream& report;
  bool server;
  bool hostile;

  void Report(const std::string& line) { report << line << "\n" << std::flush; }
  NetController& Net() { return *NetworkZaxel::Instance()->GetNetController(); }
  int32_t Own() const { return Game().GetLocalPlayer(); }
};

void PlayOrders(Peer& peer) {
  enum class Stage { kLobby, kLoading, kSettling, kPlaying, kStill, kDone };
  Stage stage = Stage::kLobby;
  int wait = 0;
  bool clicked = false;
  bool ordered = false;
  Stillness stillness;
  PeerProbe& probe = peer.probe;
  const bool server = peer.server;
  peer::RunFrames(peer.core, [&] {
    switch (stage) {
      case Stage::kLobby:
        if (server && probe.texts > 0 && Game().GetSlots()[2].state == SlotInfo::kHuman) {
          peer.core.CallFunction("Game", "StartGame");
          stage = Stage::kLoading;
        }
        if (!server && Game().GetUnits().size() > 0) stage = Stage::kLoading;
        break;
      case Stage::kLoading:
        if (server ? Game().GetUnits().size() > 0 : probe.done) stage = Stage::kSettling;
        break;
      case Stage::kSettling:
        if (++wait >= kSettleFrames) {
          GetConsole().AddLine("Match ready");
          stage = Stage::kPlaying;
        }
        break;
      case Stage::kPlaying:
        if (!server && !clicked && (IOZaxel::Instance()->GetMouseButtons()[1] & 0x80) != 0) {
          peer.Report("click " + std::to_string(probe.actions));
          clicked = true;
        }
        if (!ordered && probe.actions > 0) {
          peer.Report("order " + PlaceText(probe.first.GetPoint()));
          ordered = true;
        }
        if (ordered && stillness.Step()) {
          peer.Report("still " + std::to_string(stillness.Frames()) + UnitLines());
          if (!server) Forge();
          wait = 0;
          stage = Stage::kStill;
        }
        break;
      case Stage::kStill:
        // The server counts the order and the two forged ones.
        if (server && probe.actions >= 3 && ++wait >= kAfterFrames) {
          peer.Report("after" + UnitLines());
          stage = Stage::kDone;
        }
        break;
      default:
        break;
    }
  });
}

// Waits in the lobby until the slot is taken (the server then starts the
// match), then for the level to be complete and kSettleFrames more; true
// once that is done.
class MatchStart {
 public:
  MatchStart(Peer& peer, int32_t lastSlot) : mPeer(peer), mLastSlot(lastSlot) {}
  bool Step() {
    if (!mStarted) {
      if (mPeer.server && Game().GetSlots()[mLastSlot].state == SlotInfo::kHuman) {
        mPeer.core.CallFunction("Game", "StartGame");
        mStarted = true;
      }
      if (!mPeer.server && Game().GetUnits().size() > 0) mStarted = true;
      return false;
    }
    const bool complete = mPeer.server ? Game().GetUnits().size() > 0 : mPeer.probe.done;
    if (complete && mSettled < kSettleFrames) ++mSettled;
    return mSettled >= kSettleFrames;
  }

 private:
  Peer& mPeer;
  int32_t mLastSlot;
  bool mStarted = false;
  int mSettled = 0;
};

void PlaySlots(Peer& peer) {
  MatchStart start(peer, 4);
  bool forged = false;
  bool reported = false;
  peer::RunFrames(peer.core, [&] {
    if (peer.hostile && !forged && peer.Own() > 1) {
      Param row(peer.Own() - 1);
      peer.core.CallFunction("Game", "StartQueen", row);
      peer.Report("queen " + std::to_string(Game().GetSlots()[peer.Own()].queen));
      ForgeSlots(peer.Own());
      forged = true;
    }
    if (reported || !start.Step()) return;
    reported = true;
    if (peer.server) {
      peer.Report("slots" + SlotLines());
      return;
    }
    auto base = peer.probe.bases.find(peer.Own());
    LevelData* level = Game().GetLevel();
    const size_t own = static_cast<size_t>(peer.Own());
    if (base == peer.probe.bases.end() || !level || level->mStartNodes.size() < own) {
      peer.Report("base none");
      return;
    }
    peer.Report("base " + PlaceText(base->second));
    peer.Report("start " + PlaceText(level->mStartNodes[own - 1]));
  });
}

constexpr int kFloodCalls = 10000;
constexpr double kFloodPerSecond = 2500.0;
// What is due goes in small bursts, each followed by a ping whose answer
// (given on the server's receiving thread) brings the server's
// acknowledgement at once, and never more than kFloodInFlight ahead of it:
// the server's socket never holds more of the flood than it takes, so no
// datagram is lost. The bursts go for up to kFloodFrameMs a frame.
constexpr int kFloodBurst = 25;
constexpr int kFloodPauseMs = 2;
constexpr int kFloodFrameMs = 400;
constexpr int32_t kFloodInFlight = 100;
constexpr double kQuietSeconds = 3.0;
// At least this many calls of one player make a flood.
constexpr int kFloodSize = 50;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sends the flood, paced; true once all is sent.
class Flood {
 public:
  bool Step(Peer& peer) {
    if (mSent >= kFloodCalls) return true;
    if (mSent == 0) mStart = Clock::now();
    NetController& net = peer.Net();
    const auto server = net.GetUDP().GetPeers().find(static_cast<uint32_t>(net.GetServerID()));
    if (server == net.GetUDP().GetPeers().end()) return false;
    const uint32_t address = AddressKey(server->second);
    Param stop(ActionRecord::None(peer.Own()), std::string("Stop"));
    const Clock::time_point frame = Clock::now();
    while (mSent < kFloodCalls && SecondsSince(frame) * 1000.0 < kFloodFrameMs) {
      const int due = std::min(kFloodCalls, static_cast<int>(kFloodPerSecond * SecondsSince(mStart)) + 1);
      for (int i = 0; i < kFloodBurst && mSent < due && InFlight(address) < kFloodInFlight; ++i, ++mSent) {
        net.SendFunction("Input", "NetDoAction", stop, true);
      }
      net.GetUDP().Ping(server->second);
      win32::Sleep(kFloodPauseMs);
    }
    if (mSent < kFloodCalls) return false;
    GetConsole().AddLine("Flood sent in " + std::to_string(SecondsSince(mStart)) + " s");
    return true;
  }

 private:
  // Sent to the server and not yet acknowledged: the answers to the pings
  // come on the receiving thread, while this frame goes on.
  static int32_t InFlight(uint32_t address) {
    NamedMutexLock lock(kRecvMutexName);
    const PeerRecord* record = NetworkZaxel::Instance()->FindPeer(address);
    return record ? record->lastSent - record->peerAck : 0;
  }

  int mSent = 0;
  Clock::time_point mStart;
};

void PlayFlood(Peer& peer) {
  MatchStart start(peer, 3);
  Flood flood;
  bool flooding = false;
  bool reported = false;
  peer::RunFrames(peer.core, [&] {
    if (!flooding) flooding = start.Step() && peer.hostile;
    if (flooding) flood.Step(peer);
    if (reported) return;
    for (const auto& [player, actions] : peer.probe.byPlayer) {
      const double quiet = SecondsSince(actions.last);
      if (actions.count < kFloodSize || quiet < kQuietSeconds) continue;
      const double seconds = std::chrono::duration<double>(actions.last - actions.first).count();
      peer.Report("flood " + std::to_string(player) + " " + std::to_string(actions.count) + " " +
                  std::to_string(seconds));
      reported = true;
      if (!peer.server && !peer.hostile) {
        Param stop(ActionRecord::None(peer.Own()), std::string("Stop"));
        peer.Net().SendFunction("Input", "NetDoAction", stop, true);
        GetConsole().AddLine("Order sent");
      }
      break;
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  bool server = false;
  if (!peer::ReadCommandLine(argc, argv, "input_peer", server)) return 2;
  std::ofstream report(argv[2]);
  const char* play = std::getenv("INPUT_PEER_PLAY");
  const char* hostile = std::getenv("INPUT_PEER_HOSTILE");

  // The real shell: the script's cursor and the IO module's need its window.
  std::unique_ptr<Platform> platform(CreatePlatform());
  ModuleFactories factories = test::MatchModules();
  factories.io = &CreateIOZaxel;
  CoreEngine core(platform.get(), &factories);
  core.StartCore();
  core.ReadGenesisStream();
  platform->ShowMainWindow();
  AIZaxel::Instance()->RunBots = false;
  auto* probe = static_cast<PeerProbe*>(core.GetCogControl().CreateAndSetup("PeerProbe"));

  peer::JoinMatch(core, server);
  Peer peer{core, *probe, report, server, hostile && std::string(hostile) == "1"};
  const std::string name = play ? play : "orders";
  if (name == "slots") {
    PlaySlots(peer);
  } else if (name == "flood") {
    PlayFlood(peer);
  } else {
    PlayOrders(peer);
  }
  return 0;
}
