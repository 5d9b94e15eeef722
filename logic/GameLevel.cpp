// The game controller's loading of a level: the level cog and its world,
// the players with their bases, resources and first queens, and the
// level's resource spawners.

#include <algorithm>

#include "ai/AIZaxel.h"
#include "ai/FlockState.h"
#include "graphics/GraphicsZaxel.h"
#include "logic/GameController.h"
#include "logic/IntroFlock.h"
#include "logic/LevelData.h"
#include "logic/LogicZaxel.h"
#include "logic/input/InputController.h"
#include "logic/screens/MenuController.h"
#include "logic/units/Base.h"
#include "logic/units/Queen.h"
#include "logic/units/UnitComp.h"
#include "physics/HeightMap.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/XMLLoader.h"

namespace {

// World length of one terrain cell's side. BasePlace multiplies it by the map's cell counts, so a
// map 200 cells wide spans 200 * 2.5 = 500 units.
constexpr float kCellWorldSize = 2.5f;
constexpr float kResourceStart = 15.0f;
constexpr float kResourceStep = 25.0f;
constexpr float kResourceHeight = 50.0f;
constexpr int32_t kResourceBoids = 25;
constexpr int32_t kQueenBoids = 50;
// The y part is zero because NetCreate sets a queen's height itself, from the ground plus the
// kind's lift.
const Vector3 kQueenOffset(25.0f, 0.0f, -50.0f);

LogicZaxel& Logic() { return *LogicZaxel::Instance(); }
CogControl& Cogs() { return CoreEngine::Instance()->GetCogControl(); }

// The clocks and carries every unit of a kind shares live as long as the
// process: a new match (after the menu, a "restart" or in a fresh host)
// starts them at rest, so that it plays as the first match of a process.
void ResetSharedUnitState() {
  Queen::Shared() = Queen::SharedCombat();
  Base::Shared() = Base::SharedCombat();
  UnitComp::RegenClock() = 0.0f;
  AttackFormationState::FormationAngle() = 0.0f;
}

void ShowLoadingScreen() {
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->ShowLoadingScreen();
}

}  // namespace

void GameController::ReadLevelFile(const std::string& file) {
  // The set-up screens read the level again whenever the shown options change. The cog from the
  // first read is kept and read into again; a new one is created only when no level is loaded or
  // its handle no longer resolves. A file without a leading "cog" element leaves mLevel as it was.
  XMLReader reader;
  reader.Open(file);
  if (reader.BeginElement(nullptr) && reader.ElementName() == "cog") {
    Cog* level = mLevelLoaded ? mLevel.Get() : nullptr;
    if (!level) {
      std::string typeName;
      reader.GetAttribute("CogID") >> typeName;
      level = Cogs().CreateCog(typeName, 0);
      mLevelLoaded = true;
    }
    level->ReadXML(reader);
    reader.EndElement("cog");
    mLevel = CogHandle(level);
  } else {
    GetConsole().AddLine("ERROR with level file");
  }
  reader.Close();
}

void GameController::LoadTerrain(const std::string& file) {
  InputController* input = Logic().mInput;
  if (mLevelLoaded && mLevel.IsValid()) {
    // The level cog left by the set-up screens is replaced by a fresh one before Setup and
    // BuildLevel run. The input controller was handed a plain pointer by SetLevel, so it has to
    // drop it together with the cog.
    Cogs().DestroyCog(mLevel.Get());
    if (input) input->ForgetLevel();
    mLevel = CogHandle();
    mLevelLoaded = false;
  }
  ReadLevelFile(file);
  LevelData* level = GetLevel();
  if (!level) return;
  level->Setup(0);
  level->BuildLevel();
  if (input) input->SetLevel(level);
}

void GameController::LoadLevel() {
  // The order matters: shared clocks are reset before the match's units exist, and the terrain
  // comes before the players, whose bases and resources need its start nodes and heights. A client
  // runs the same steps, but Create returns at once there, so its units come from the server.
  CoreEngine* core = CoreEngine::Instance();
  core->GetFrameTimer().SetTimeScale(mSettings.mSpeed);
  mElapsed = 0.0f;
  ResetSharedUnitState();
  Cogs().DestroyCog(mIntroFlock.Get());
  mIntroFlock = CogHandle();
  if (InputController* input = Logic().mInput) input->RefreshCommandButtons();
  GetConsole().AddLine("Loading Level");
  GetConsole().AddLine("Loading Terrain");
  ShowLoadingScreen();
  PlayerInfo& neutral = GetPlayer(0);
  neutral.number = 0;
  neutral.name = "Neutral";
  LoadTerrain(mSettings.mMapFile);
  GetConsole().AddLine("Loading Players");
  ShowLoadingScreen();
  LoadPlayers();
  GetConsole().AddLine("Loading Map Objects");
  ShowLoadingScreen();
  LoadMapObjects();
  // A client stops here with its loading screen still up. The server's NetDoneLoading, sent after
  // the calls that create the level's units, finishes the loading for it.
  if (!Logic().mMultiplayer) {
    FinishLoading();
  } else if (Logic().mServer) {
    SendToClients("NetDoneLoading", Param());
    FinishLoading();
  }
}

void GameController::NetDoneLoading() { FinishLoading(); }

void GameController::FinishLoading() {
  if (MenuController* menu = Logic().mMenu) menu->ResetTutorial();
  GetConsole().AddLine("Level Loaded");
  if (GraphicsZaxel* graphics = GraphicsZaxel::Instance()) graphics->HideLoadingScreen();
}

Vector3 GameController::BasePlace(const SlotInfo& slot) const {
  LevelData* level = GetLevel();
  // Start places count from 1, so start 1 takes mStartNodes[0]. Zero, a negative number or one
  // beyond the list falls through to a random place.
  if (level && slot.start >= 1 && static_cast<size_t>(slot.start) <= level->mStartNodes.size()) {
    return level->mStartNodes[static_cast<size_t>(slot.start) - 1];
  }
  // No such start place: anywhere in the level.
  float width = 0.0f, depth = 0.0f;
  if (level) {
    width = static_cast<float>(level->mTerrain.MapXSize) * kCellWorldSize;
    depth = static_cast<float>(level->mTerrain.MapYSize) * kCellWorldSize;
  }
  Vector3 place(RandomFloat(0.0f, width), 0.0f, RandomFloat(0.0f, depth));
  place.y = HeightMap::GetHeight(place.x, place.z);
  return place;
}

void GameController::LoadPlayers() {
  const float cell = HeightMap::GetCellSizeX();
  const float width = HeightMap::GetWorldWidth();
  for (const SlotInfo& slot : mSlots) {
    if (!slot.IsPlaying()) continue;
    const int32_t p = slot.slot;
    if (mPlayers.count(p)) {
      // This ends the loading of players altogether, so the slots after this one get nothing
      // either.
      GetConsole().AddLine("ERROR - Attempted to Create Existing Player");
      return;
    }
    if (p == 0) {
      GetConsole().AddLine("Attempted to Create Invalid Player #" + std::to_string(p));
      return;
    }
    // The record is filled before the first Create because EnterUnit adds each new unit's boids to
    // record.boids and tints its particles with record.colour.
    PlayerInfo& record = GetPlayer(p);
    record.number = p;
    record.boids = 0;
    std::fill(std::begin(record.resources), std::end(record.resources), 0);
    record.name = slot.name;
    record.colour = PlayerColor(slot.colour);

    const Vector3 base = BasePlace(slot);
    Create(SpawnInfo(SpawnInfo::kBase, base, p, 0, -1));
    // The resources form a random walk: the start lies 15 from the base and each resource up to 25
    // across the ground from the one before. The height is set back to 50 every time, and
    // NetCreate raises it where the ground is higher.
    Vector3 q = base + RandomUnitVector() * kResourceStart;
    for (int32_t i = 0; i < mSettings.mResources; ++i) {
      q += RandomUnitVector() * kResourceStep;
      q.y = kResourceHeight;
      // Clamping q itself makes the walk go on from the edge. The std::max keeps the upper bound
      // from falling below the lower one, which std::clamp does not allow: with width 0 and cell
      // 2.5 it would be -2.5.
      q.x = std::clamp(q.x, cell, std::max(cell, width - cell));
      q.z = std::clamp(q.z, cell, std::max(cell, width - cell));
      Create(SpawnInfo(SpawnInfo::kResource, q, 0, kResourceBoids, RandomInt(0, 3)));
    }
    Create(SpawnInfo(SpawnInfo::kQueen, Vector3(base.x, 0.0f, base.z) + kQueenOffset, p, kQueenBoids,
                     slot.queen));
    InputController* input = Logic().mInput;
    // On a client no queen exists yet at this point; NetCreate makes the choice again when the
    // server's queen arrives.
    if (input && input->mLocalPlayer == p) input->ChooseQueen(0);
    record.bot = slot.state == SlotInfo::kBot;
    if (record.bot) {
      if (AIZaxel* ai = AIZaxel::Instance()) ai->AddBot(p);
    }
  }
}

void GameController::LoadMapObjects() {
  LevelData* level = GetLevel();
  if (!level) return;
  // The loop takes each node by reference, so the ground height is also stored in the level's own
  // list.
  for (Vector3& place : level->mResSpawnNodes) {
    place.y = HeightMap::GetHeight(place.x, place.z);
    Create(SpawnInfo(SpawnInfo::kResSpawner, place, 0, 0, -1));
  }
}
