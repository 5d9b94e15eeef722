#pragma once
// What the peer programs of the network tests (logic_peer, units_peer,
// bots_peer, input_peer) share: their command line, the engine modules
// they run, the way into a two-machine match (the server serves at once,
// a client searches patiently) and the frame loop that SIGTERM ends.

#include <csignal>
#include <cstdio>
#include <string>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "ai/AIZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/Gatherable.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "physics/PhysicsZaxel.h"
#include "platform/win32/Win32.h"
#include "support/MatchModules.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"

namespace peer {

inline volatile std::sig_atomic_t gQuit = 0;

// "PROGRAM server|client FILE": the role into server; false (after the
// usage line) for any other command line. From then on SIGTERM ends the
// frame loop.
inline bool ReadCommandLine(int argc, char** argv, const char* program, bool& server) {
  if (argc != 3 || (std::string(argv[1]) != "server" && std::string(argv[1]) != "client")) {
    std::fprintf(stderr, "usage: %s server|client FILE\n", program);
    return false;
  }
  server = std::string(argv[1]) == "server";
  std::signal(SIGTERM, [](int) { gQuit = 1; });
  return true;
}

inline GameController& Game() { return *LogicZaxel::Instance()->mGame; }

// A patient player: on a loaded machine the first advert may come later
// than the game's ten seconds, after which the client would serve.
constexpr float kPatientSearch = 240.0f;

// Into the multiplayer set-up: the server serves ("Serving" in its log),
// a client searches for it.
inline void JoinMatch(CoreEngine& core, bool server) {
  core.CallFunction("Game", "MultiPlayer");
  if (server) {
    core.CallFunction("Game", "NoServerFound");
    GetConsole().AddLine("Serving");
  } else {
    NetworkZaxel::Instance()->GetNetController()->StartSearch(kPatientSearch);
  }
}

// Frames until SIGTERM: before() ahead of each frame, after() behind it.
template <class Before, class After>
void RunFrames(CoreEngine& core, Before before, After after) {
  while (!gQuit) {
    win32::PumpMessage();
    before();
    core.RunFrame();
    after();
    win32::Sleep(2);
  }
}

template <class After>
void RunFrames(CoreEngine& core, After after) {
  auto nothing = [] {};
  RunFrames(core, nothing, after);
}

// A queen's class (from 0), a resource's colour, -1 for other kinds.
inline int32_t VariantOf(Cog* cog, int32_t kind) {
  if (kind == SelectComp::kQueen) {
    return static_cast<UnitComp*>(cog->GetComponent(UnitComp::kCompID))->mUnitClass - 1;
  }
  if (kind == SelectComp::kResource) {
    return static_cast<Gatherable*>(cog->GetComponent(Gatherable::kCompID))->colour;
  }
  return -1;
}

}  // namespace peer
