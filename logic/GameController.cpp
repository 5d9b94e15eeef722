/*
 * Ties the game controller to the rest of the program: it lists the functions other parts call by
 * name, joins the message channels, and releases the level, intro flock and creep spawners on
 * destruction. The set-up, unit and match code share its helpers for player records, unit searches
 * and explosions. Calls to other machines go out through the send helpers, which all pick their
 * connection through Net. For an incoming call, CallSender tells who sent it, FromClient whether
 * it needs checking, and Refuse logs a rejection.
 */
#include "logic/GameController.h"

#include <limits>

#include "Network/NetController.h"
#include "Network/NetworkZaxel.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/Terrain.h"
#include "logic/IntroFlock.h"
#include "logic/LevelData.h"
#include "logic/LogicZaxel.h"
#include "logic/input/InputController.h"
#include "logic/units/CreepSpawn.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "physics/HeightMap.h"
#include "physics/Plosion.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"

static CogTypeRegistrar<GameController> sRegistrar("GameController");

namespace {

// The crater an explosion leaves is this fraction of its radii.
constexpr float kCraterScale = 0.0125f;
// Added to the ground height, so the crater is painted from a point 10 units above the surface.
constexpr float kCraterLift = 10.0f;
constexpr int32_t kCraterMode = 1;

}  // namespace

// The strings are what callers on the channels and on other machines use. Changing one here
// without changing its senders cuts them off, while renaming only the C++ method does not.
void GameController::Register(CogClass& type) {
  type.AddFunction("Create", &GameController::Create);
  type.AddFunction("Spawn", &GameController::Spawn);
  type.AddFunction("Remove", &GameController::Remove);
  type.AddFunction("AddPlayerBoids", &GameController::AddPlayerBoids);
  type.AddFunction("KillPlayerBoids", &GameController::KillPlayerBoids);
  type.AddFunction("NetUpdate", &GameController::NetUpdate);
  type.AddFunction("SinglePlayer", &GameController::SinglePlayer);
  type.AddFunction("StartGame", &GameController::StartGame);
  type.AddFunction("CancelGameConfig", &GameController::CancelGameConfig);
  type.AddFunction("MultiPlayer", &GameController::MultiPlayer);
  type.AddFunction("Exit", &GameController::Exit);
  type.AddFunction("SlotClick", &GameController::SlotClick);
  type.AddFunction("StartQueen", &GameController::StartQueen);
  type.AddFunction("gUp", &GameController::gUp);
  type.AddFunction("gDown", &GameController::gDown);
  type.AddFunction("PromptYes", &GameController::PromptYes);
  type.AddFunction("PromptNo", &GameController::PromptNo);
  type.AddFunction("NoServerFound", &GameController::NoServerFound);
  type.AddFunction("StartNetGame", &GameController::StartNetGame);
  type.AddFunction("NewConnection", &GameController::NewConnection);
  type.AddFunction("NetCreate", &GameController::NetCreate);
  type.AddFunction("NetRemove", &GameController::NetRemove);
  type.AddFunction("SetPlayerInfo", &GameController::SetPlayerInfo);
  type.AddFunction("GetPlayerInfo", &GameController::GetPlayerInfo);
  type.AddFunction("GotConnectionInfo", &GameController::GotConnectionInfo);
  type.AddFunction("NetDoneLoading", &GameController::NetDoneLoading);
  type.AddFunction("GetGameInfo", &GameController::GetGameInfo);
  type.AddFunction("SetMapName", &GameController::SetMapName);
  type.AddFunction("SetMapTiles", &GameController::SetMapTiles);
  type.AddFunction("SetGameOptions", &GameController::SetGameOptions);
  type.AddFunction("RemovePlayer", &GameController::RemovePlayer);
  type.AddFunction("NetDisconnect", &GameController::NetDisconnect);
  type.AddFunction("AttachToRes", &GameController::AttachToRes);
  type.AddFunction("ResetGame", &GameController::ResetGame);
}

// The index equals the slot number, so slot 8 is mSlots[8] with no offset. Entries 0 and 9 keep
// their default values.
GameController::GameController() : mSlots(kSlotCount) {
  for (int32_t i = kFirstSlot; i <= kLastSlot; ++i) {
    mSlots[i] = SlotInfo{i, SlotInfo::kClosed, i, i, SlotInfo::kRandomQueen, " --- "};
  }
}

// Either singleton may already be gone, so each is tested before use. Unsubscribing comes first,
// before the cogs this controller holds are taken down.
GameController::~GameController() {
  CoreEngine* core = CoreEngine::Instance();
  if (core) core->UnsubscribeAll(this);
  LogicZaxel* logic = LogicZaxel::Instance();
  // Cleared only if it points here: a controller that never ran Init must not unhook the one
  // running the match.
  if (logic && logic->mGame == this) logic->mGame = nullptr;
  if (!core) return;
  CogControl& cogs = core->GetCogControl();
  if (mLevelLoaded) {
    cogs.DestroyCog(mLevel.Get());
    // The input controller is told to let go of the level whenever the level's cog is destroyed,
    // as ResetGame also does.
    if (logic && logic->mInput) logic->mInput->ForgetLevel();
  }
  cogs.DestroyCog(mIntroFlock.Get());
  for (const CogHandle& spawn : mCreepSpawns) cogs.DestroyCog(spawn.Get());
}

void GameController::Init(uint32_t) {
  CoreEngine* core = CoreEngine::Instance();
  for (const char* channel : {"Game", "Menu", "Console"}) core->Subscribe(channel, this);
  // Here and not in the constructor: a game controller made only to be
  // written to a file must leave a running game's flags alone.
  if (LogicZaxel* logic = LogicZaxel::Instance()) {
    logic->mGame = this;
    // Every controller starts as a single-player game, so network set-up has to raise these flags
    // after Init.
    logic->mMultiplayer = false;
    logic->mServer = false;
  }
}

// Asking for an unknown number adds a record to mPlayers, which the match's loops then walk. Code
// that only wants to know whether a player exists uses find instead, as GetQueen does. The
// reference stays valid while other players are added, since map entries do not move.
PlayerInfo& GameController::GetPlayer(int32_t player) {
  auto [entry, added] = mPlayers.try_emplace(player);
  if (added) entry->second.number = player;
  return entry->second;
}

void GameController::ControlAllPlayers() {
  // Fetched before the loop so that the local record exists and is walked too. Players who get a
  // record later are not included until this is called again.
  PlayerInfo& local = GetPlayer(mLocalPlayer);
  for (const auto& [number, record] : mPlayers) local.allies.insert(number);
}

// Compares squared distances, which order the same way without a square root: units 3 and 5 away
// compare as 9 and 25. The strict comparison means that on a tie the lower id, met first in the
// map, is kept.
SelectComp* GameController::FindNearestUnit(const Vector3& point, int32_t player, int32_t kind) {
  SelectComp* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const auto& [id, select] : mUnits) {
    if (select->player != player || select->kind != kind) continue;
    // A unit whose owner is missing or has no position cannot be measured and is passed over.
    PositionalCog* owner = select->GetOwner() ? select->GetOwner()->GetPositional() : nullptr;
    if (!owner) continue;
    const float distance = (owner->Position - point).LengthSquared();
    if (distance < best) {
      best = distance;
      nearest = select;
    }
  }
  return nearest;
}

SelectComp* GameController::GetQueen(int32_t n) {
  auto player = mPlayers.find(mLocalPlayer);
  if (player == mPlayers.end() || n < 0) return nullptr;
  for (const auto& [id, unit] : player->second.units) {
    Cog* owner = unit->GetOwner();
    auto* select = owner ? static_cast<SelectComp*>(owner->GetComponent(SelectComp::kCompID)) : nullptr;
    if (!select || select->kind != SelectComp::kQueen) continue;
    // Counts down over queens alone. With n = 1 the first queen sees 1 and leaves 0, and the
    // second sees 0 and is returned.
    if (n-- == 0) return select;
  }
  return nullptr;
}

// The result is the spawner's index at this moment. PruneDestroyed erases dead entries, which
// moves later ones down.
int32_t GameController::AddCreepSpawn(CreepSpawn* spawn) {
  mCreepSpawns.emplace_back(spawn);
  return static_cast<int32_t>(mCreepSpawns.size()) - 1;
}

// The plosion is created in any case; the crater is skipped when there is no graphics module or
// terrain to paint.
void GameController::Explosion(float speed, float startRadius, float endRadius, float strength,
                               const Vector3& position) {
  CreatePlosion(speed, startRadius, endRadius, strength, position);
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  Terrain* terrain = graphics ? graphics->GetTerrain() : nullptr;
  if (!terrain) return;
  // The height comes from the ground and not from the explosion, so a blast high in the air still
  // marks the surface below it.
  const Vector3 crater(position.x, HeightMap::GetHeight(position.x, position.z) + kCraterLift, position.z);
  // Radii of 20 and 60 give (20 + 60) * 0.0125 = 1.
  terrain->Paint(kCraterMode, crater, (startRadius + endRadius) * kCraterScale);
}

// Going through GetPlayer means that a count for an unknown number starts a record for it.
void GameController::AddPlayerBoids(int32_t player, int32_t count) { GetPlayer(player).boids += count; }

void GameController::KillPlayerBoids(int32_t player, int32_t count) { GetPlayer(player).boids -= count; }

// A unit or resource that is gone here (its end crossed the call on the
// way) is nothing to do; an id held by another kind of cog is refused.
void GameController::AttachToRes(uint32_t unit, uint32_t resource) {
  CoreEngine* core = CoreEngine::Instance();
  if (!mUnits.count(unit)) {
    // Tells the two cases apart: a live cog that is not in mUnits is the wrong kind and is
    // reported, while an id with no cog is dropped silently.
    if (core->GetCogControl().AccessCog(unit)) Refuse("AttachToRes", "no unit " + std::to_string(unit));
    return;
  }
  Cog* target = core->GetCogControl().AccessCog(resource);
  if (!target) return;
  if (std::string(target->GetTypeName()) != "Resource") {
    Refuse("AttachToRes", "cog " + std::to_string(resource) + " is no resource");
    return;
  }
  // Only the unit's id is handed over; the resource does the attaching in its own "Attach"
  // function.
  Param block(unit);
  target->CallFunction("Attach", block);
}

void GameController::Exit() { CoreEngine::Instance()->Quit(); }

// Null when there is no cog or it is of another type. Update relies on this to skip the match
// while no level exists.
LevelData* GameController::GetLevel() const { return dynamic_cast<LevelData*>(mLevel.Get()); }

IntroFlock* GameController::GetIntroFlock() const { return dynamic_cast<IntroFlock*>(mIntroFlock.Get()); }

// ---- peers ----

int32_t GameController::CallSender() const {
  NetworkZaxel* network = NetworkZaxel::Instance();
  NetController* net = network ? network->FindNetController() : nullptr;
  // No network gives 0, the same answer as for a local call, so callers need no separate case.
  return net ? net->GetCallSender() : 0;
}

// True only on the server of a network game while it handles another machine's call. Clients and
// single-player games get false.
bool GameController::FromClient() const {
  LogicZaxel* logic = LogicZaxel::Instance();
  return logic->mMultiplayer && logic->mServer && CallSender() != 0;
}

// The constant false lets a check log and fail in one statement, as in return Refuse(...).
bool GameController::Refuse(const char* function, const std::string& reason) const {
  GetConsole().AddLine(std::string("Refused ") + function + " from player " + std::to_string(CallSender()) +
                       ": " + reason);
  return false;
}

// The stored controller wins; otherwise it is looked up on each call and not kept. The result can
// be null, and the send helpers then do nothing.
NetController* GameController::Net() const {
  if (mNetController) return mNetController;
  NetworkZaxel* network = NetworkZaxel::Instance();
  return network ? network->FindNetController() : nullptr;
}

// The last argument of SendFunction sets the direction: false here for the clients, true in
// SendToServer.
void GameController::SendToClients(const char* function, const Param& block) const {
  if (NetController* net = Net()) net->SendFunction("Game", function, block, false);
}

void GameController::SendToServer(const char* function, const Param& block) const {
  if (NetController* net = Net()) net->SendFunction("Game", function, block, true);
}

void GameController::SendToPlayer(int32_t player, const char* function, const Param& block) const {
  if (NetController* net = Net()) net->SendFunctionTo("Game", function, block, player);
}
