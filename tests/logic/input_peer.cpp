// A test machine of a two-player match with the real IO module: the client
// is played by its input script (ZAXEL_INPUT_SCRIPT), which waits for the
// console's lines: in the lobby it types a chat line, and the server starts
// the match once the line has reached its "Menu"; after "Match ready"
// (kSettleFrames after the level is complete) it selects the queen and
// right-clicks the ground.
//
// Probes on "Input" and "Menu" count the "NetDoAction" and "NetText" calls
// that reach this machine. Lines of the report FILE, each written once:
//
//   click <NetDoAction count>     (client) at the frame the right button
//                                 went down
//   order <x> <y> <z>                                 the first order's point
//   still <frames> <unit lines>                       once every queen stood
//                                                     still (or 30 s passed)
//   after <unit lines>                                (server) after the
//                                                     forged calls came
//   unit lines: "<id> <kind> <player> <x> <y> <z>;"
//
// After its "still" line the client forges calls the server must refuse or
// keep from its units: "NetDeselect" of its queen and "NetSelect" of the
// server's queen for its own player, an "Attack" on its queen, and a "Move"
// for player 1. SIGTERM ends it.
//
//   input_peer server|client FILE

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "io/IOZaxel.h"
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

class PeerProbe : public CogOf<PeerProbe, PlainCog> {
 public:
  static void Register(CogClass& type) {
    type.AddFunction("NetDoneLoading", &PeerProbe::NetDoneLoading);
    type.AddFunction("NetDoAction", &PeerProbe::NetDoAction);
    type.AddFunction("NetText", &PeerProbe::NetText);
  }
  void Init(uint32_t) override {
    CoreEngine::Instance()->Subscribe("Game", this);
    CoreEngine::Instance()->Subscribe("Input", this);
    CoreEngine::Instance()->Subscribe("Menu", this);
  }
  void NetDoneLoading() { done = true; }
  void NetDoAction(ActionRecord record, std::string name) {
    if (actions++ == 0) first = record;
    GetConsole().AddLine("Probe NetDoAction " + name);
  }
  void NetText(std::string text) {
    ++texts;
    GetConsole().AddLine("Probe NetText " + text);
  }
  bool done = false;
  int actions = 0;
  int texts = 0;
  ActionRecord first = ActionRecord::None(0);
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
    out << " " << id << " " << select->kind << " " << select->player << " " << p.x << " " << p.y << " "
        << p.z << ";";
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

}  // namespace

int main(int argc, char** argv) {
  bool server = false;
  if (!peer::ReadCommandLine(argc, argv, "input_peer", server)) return 2;
  std::ofstream report(argv[2]);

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
  enum class Stage { kLobby, kLoading, kSettling, kPlaying, kStill, kDone };
  Stage stage = Stage::kLobby;
  int wait = 0;
  bool clicked = false;
  bool ordered = false;
  Stillness stillness;
  peer::RunFrames(core, [&] {
    switch (stage) {
      case Stage::kLobby:
        if (server && probe->texts > 0 && Game().GetSlots()[2].state == SlotInfo::kHuman) {
          core.CallFunction("Game", "StartGame");
          stage = Stage::kLoading;
        }
        if (!server && Game().GetUnits().size() > 0) stage = Stage::kLoading;
        break;
      case Stage::kLoading:
        if (server ? Game().GetUnits().size() > 0 : probe->done) stage = Stage::kSettling;
        break;
      case Stage::kSettling:
        if (++wait >= kSettleFrames) {
          GetConsole().AddLine("Match ready");
          stage = Stage::kPlaying;
        }
        break;
      case Stage::kPlaying:
        if (!server && !clicked && (IOZaxel::Instance()->GetMouseButtons()[1] & 0x80) != 0) {
          report << "click " << probe->actions << "\n" << std::flush;
          clicked = true;
        }
        if (!ordered && probe->actions > 0) {
          const Vector3 p = probe->first.GetPoint();
          report << "order " << p.x << " " << p.y << " " << p.z << "\n" << std::flush;
          ordered = true;
        }
        if (ordered && stillness.Step()) {
          report << "still " << stillness.Frames() << UnitLines() << "\n" << std::flush;
          if (!server) Forge();
          wait = 0;
          stage = Stage::kStill;
        }
        break;
      case Stage::kStill:
        // The server counts the order and the two forged ones.
        if (server && probe->actions >= 3 && ++wait >= kAfterFrames) {
          report << "after" << UnitLines() << "\n" << std::flush;
          stage = Stage::kDone;
        }
        break;
      default:
        break;
    }
  });
  return 0;
}
