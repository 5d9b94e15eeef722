// The game controller's creation and removal of the units of a match. Only
// a single-player game or the server decides ("Create", "Remove"); every
// machine carries it out ("NetCreate", "NetRemove"), the clients under the
// ids the server announces.

#include <cmath>

#include "ai/FlockController.h"
#include "graphics/GraphicsZaxel.h"
#include "graphics/ParticleSystem.h"
#include "graphics/Terrain.h"
#include "logic/GameController.h"
#include "logic/LevelData.h"
#include "logic/LogicZaxel.h"
#include "logic/input/InputController.h"
#include "logic/screens/MenuController.h"
#include "logic/units/CreepSpawn.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "physics/HeightMap.h"
#include "physics/QuadTree.h"
#include "physics/QuadTreeComp.h"
#include "zaxel/Console.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/XMLLoader.h"

namespace {

constexpr int32_t kMaxBoidsPerRecord = 10000;
// Creation records other machines send name a player up to this; others are
// refused. Bounds the players' table.
constexpr int32_t kMaxPlayer = 8;
constexpr int32_t kDefaultQueenBoids = 50;
constexpr float kHover = 25.0f;
constexpr int32_t kFlattenMode = 2;
constexpr float kFlattenRadius = 2.5f;

struct KindInfo {
  const char* typeName;
  const char* dataFile;
  int32_t defaultValue;  // 0: the value stays as it is
  float lift;            // height above the ground
};

constexpr KindInfo kKinds[SpawnInfo::kKindCount] = {
    {"Queen", "Data/BaseQueen.xml", 50, kHover},    {"Base", "Data/BaseBase.xml", 75, 0.0f},
    {"Resource", "Data/RockRez.xml", 1, 0.0f},      {"BasePoint", "Data/BasePoint.xml", 0, 0.0f},
    {"ResSpawner", "Data/ResSpawner.xml", 0, 0.0f}, {"CreepSpawn", "Data/CreepSpawn.xml", 1, kHover},
};

constexpr const char* kQueenFiles[] = {"Data/QueenAgr.xml", "Data/QueenDef.xml", "Data/QueenInt.xml"};

LogicZaxel& Logic() { return *LogicZaxel::Instance(); }
CogControl& Cogs() { return CoreEngine::Instance()->GetCogControl(); }

// The file's first "cog" element into the cog; a file without one changes
// nothing.
void ReadCogFile(Cog* cog, const std::string& file) {
  XMLReader reader;
  reader.Open(file);
  if (reader.BeginElement(nullptr) && reader.ElementName() == "cog") {
    cog->ReadXML(reader);
    reader.EndElement("cog");
  }
  reader.Close();
}

template <class T>
T* ComponentOf(Cog* cog, uint32_t compId) {
  return cog ? static_cast<T*>(cog->GetComponent(compId)) : nullptr;
}

void TintParticles(ParticleSystem& particles, const Color& colour) {
  ParticleEmitter* emitter = particles.GetEmitter(0);
  if (!emitter) return;
  emitter->SetColor(colour);
  if (emitter->ColorChangers.empty()) return;
  Color faded = colour;
  faded.a = 0.0f;
  emitter->ColorChangers.front().RandColor = {faded, faded};
}

void PaintGround(const Vector3& position) {
  GraphicsZaxel* graphics = GraphicsZaxel::Instance();
  if (Terrain* terrain = graphics ? graphics->GetTerrain() : nullptr) {
    terrain->Paint(kFlattenMode, position, kFlattenRadius);
  }
}

}  // namespace

void GameController::Create(const SpawnInfo& record) {
  if (Logic().mMultiplayer && !Logic().mServer) return;
  mLastCreated = 0;
  NetCreate(record, 0);
  // The record as resolved here (types and colours drawn once), so every
  // machine makes the same unit.
  if (Logic().mMultiplayer && mLastCreated != 0) SendToClients("NetCreate", Param(mLastRecord, mLastCreated));
}

bool GameController::CheckRecord(const char* function, const SpawnInfo& record) const {
  if (record.kind < 0 || record.kind >= SpawnInfo::kKindCount) {
    return Refuse(function, "kind " + std::to_string(record.kind));
  }
  if (record.player < 0 || record.player > kMaxPlayer) {
    return Refuse(function, "player " + std::to_string(record.player));
  }
  if (record.boids < 0 || record.boids > kMaxBoidsPerRecord) {
    return Refuse(function, "boids " + std::to_string(record.boids));
  }
  if (!record.IsFinite()) return Refuse(function, "a value that is not a number");
  return true;
}

// The id n is wanted for a new cog. A unit of the match that holds it goes
// (it leaves every table now, so nothing removes the new cog later); any
// other cog keeps it and the new one is refused.
bool GameController::ClearIdFor(uint32_t id) {
  Cog* holder = Cogs().AccessCog(id);
  if (!holder) return true;
  bool isUnit = mUnits.count(id) != 0 || mResSpawners.count(id) != 0;
  for (const auto& [number, player] : mPlayers) isUnit = isUnit || player.units.count(id) != 0;
  for (const CogHandle& spawn : mCreepSpawns) isUnit = isUnit || spawn.GetID() == id;
  if (!isUnit) {
    return Refuse("NetCreate", "id " + std::to_string(id) + " is held by " + holder->GetTypeName());
  }
  GetConsole().AddLine("Created Cog Already Exists");
  ForgetUnit(id);
  Cogs().DestroyCogAndFreeID(holder);
  return true;
}

void GameController::NetCreate(const SpawnInfo& received, uint32_t id) {
  if (!CheckRecord("NetCreate", received)) return;
  const bool announced = CallSender() != 0;
  // The server numbers from the usual range; the reserved one is this
  // machine's own.
  if (announced && (id < CogControl::kFirstID || id >= CogControl::kFirstReservedID)) {
    Refuse("NetCreate", "id " + std::to_string(id));
    return;
  }
  if (id != 0 && !ClearIdFor(id)) return;
  if (id == 0) {
    id = Cogs().NewID();
  } else {
    Cogs().KeepIDsAbove(id);
  }
  SpawnInfo record = received;
  const float ground = HeightMap::GetHeight(record.position.x, record.position.z);
  record.position.y = std::max(record.position.y, ground);
  const KindInfo& kind = kKinds[record.kind];
  if (record.value == 0 && kind.defaultValue != 0) record.value = kind.defaultValue;
  if (record.kind == SpawnInfo::kQueen) {
    if (record.boids == 0) record.boids = kDefaultQueenBoids;
    if (record.variant > 2) record.variant = RandomInt(0, 2);
  } else if (record.kind == SpawnInfo::kResource && record.variant == -1) {
    record.variant = RandomInt(0, 3);
  }

  Cog* cog = Cogs().CreateCog(id, kind.typeName, 0);
  std::string dataFile = kind.dataFile;
  if (record.kind == SpawnInfo::kQueen) {
    ReadCogFile(cog, dataFile);
    dataFile = record.variant >= 0 && record.variant <= 2 ? kQueenFiles[record.variant] : "";
  }
  if (record.kind == SpawnInfo::kBase || record.kind == SpawnInfo::kResSpawner) PaintGround(record.position);
  if (record.kind == SpawnInfo::kResSpawner) mResSpawners[id] = CogHandle(cog);
  if (record.kind != SpawnInfo::kResource) record.position.y = ground + kind.lift;
  if (record.kind == SpawnInfo::kResource) {
    auto spawner = mResSpawners.find(static_cast<uint32_t>(record.link));
    if (record.link >= 0 && spawner != mResSpawners.end()) {
      Param block(id);
      if (Cog* owner = spawner->second.Get()) owner->CallFunction("AddRes", block);
    }
  }
  if (!dataFile.empty()) ReadCogFile(cog, dataFile);
  cog->Setup(0);
  EnterUnit(cog, record, id);
  // A client's loading chose no queen: its own arrive later, from the
  // server. The first one is chosen and looked at, as the server's loading
  // does with its own.
  if (announced && record.kind == SpawnInfo::kQueen && record.player == mLocalPlayer && !GetQueen(1)) {
    InputController* input = Logic().mInput;
    if (input && !input->GetSelection()) input->ChooseQueen(0);
  }
  // A creep of a wave: its spawn point counts and guides it. Any other
  // neutral record's link is -1 or a resource spawner's id.
  if (record.player == 0 && record.link >= 0 && record.link < static_cast<int32_t>(mCreepSpawns.size())) {
    if (auto* spawn = dynamic_cast<CreepSpawn*>(mCreepSpawns[static_cast<size_t>(record.link)].Get())) {
      spawn->AddCreep(id, record.kind);
    }
  }
}

void GameController::EnterUnit(Cog* cog, SpawnInfo& record, uint32_t id) {
  if (PositionalCog* placed = cog->GetPositional()) {
    placed->Position = record.position;
    placed->Velocity = record.velocity;
    placed->Orientation = record.orientation;
  }
  Param create(record);
  cog->CallFunction("Create", create);
  if (auto* entry = ComponentOf<QuadTreeComp>(cog, QuadTreeComp::kCompID)) QuadTree::Move(entry);
  mLastCreated = id;
  if (auto* flock = ComponentOf<FlockController>(cog, FlockController::kCompID)) {
    flock->AddBoids(record.boids, 0);
    if (record.player != 0) GetPlayer(record.player).boids += record.boids;
    if (auto* particles = ComponentOf<ParticleSystem>(cog, ParticleSystem::kCompID)) {
      TintParticles(*particles, GetPlayer(record.player).colour);
    }
  }
  if (auto* unit = ComponentOf<UnitComp>(cog, UnitComp::kCompID)) {
    GetPlayer(record.player).AddUnit(unit, id);
  } else {
    record.player = 0;
  }
  if (auto* select = ComponentOf<SelectComp>(cog, SelectComp::kCompID)) {
    select->player = record.player;
    mUnits[id] = select;
  }
  mLastRecord = record;
}

void GameController::Spawn(std::string keyword) {
  if (!GetLevel()) return;
  InputController* input = Logic().mInput;
  const Vector3 point = input ? input->Position : Vector3();
  Create(SpawnRecordFor(keyword, point, mLocalPlayer));
}

void GameController::Remove(uint32_t id) {
  if (Logic().mMultiplayer && !Logic().mServer) return;
  if (Logic().mMultiplayer && mNetUpdatePos == id) mNetUpdatePos = 0;
  NetRemove(id);
  if (Logic().mMultiplayer) SendToClients("NetRemove", Param(id));
}

void GameController::NetRemove(uint32_t id) {
  // Counted out once: a second removal before the cog is gone changes nothing.
  if (mPendingRemoval.count(id)) return;
  const bool known = mUnits.count(id) != 0;
  bool counted = false;
  ForgetSelection(id);
  if (known) DetachUnit(id);
  for (auto& [number, player] : mPlayers) counted = player.RemoveUnit(id) || counted;
  if (known || counted) mPendingRemoval.insert(id);
}

void GameController::ForgetSelection(uint32_t id) {
  InputController* input = Logic().mInput;
  if (input && input->mSelection.GetID() == id) input->Deselect();
}

void GameController::DetachUnit(uint32_t id) {
  auto found = mUnits.find(id);
  if (found == mUnits.end()) return;
  SelectComp* select = found->second;
  if (select->kind == SelectComp::kQueen && select->player == mLocalPlayer) {
    if (MenuController* menu = Logic().mMenu) menu->HideLastQueenSlot();
  }
  if (select->kind == SelectComp::kResource) {
    for (const auto& [spawnerId, spawner] : mResSpawners) {
      Param block(id);
      if (Cog* owner = spawner.Get()) owner->CallFunction("RemoveRes", block);
    }
  }
  if (select->kind == SelectComp::kResourceSpawner) mResSpawners.erase(id);
  // The boids go with the unit.
  auto* flock = ComponentOf<FlockController>(select->GetOwner(), FlockController::kCompID);
  if (flock && flock->GetNumBoids() > 0 && select->player != 0) {
    KillPlayerBoids(select->player, flock->GetNumBoids());
  }
  mUnits.erase(id);
}

void GameController::ForgetUnit(uint32_t id) {
  ForgetSelection(id);
  DetachUnit(id);
  for (auto& [number, player] : mPlayers) {
    if (player.RemoveUnit(id)) player.units.erase(id);
  }
  mResSpawners.erase(id);
  mPendingRemoval.erase(id);
  std::erase_if(mCreepSpawns, [id](const CogHandle& spawn) { return spawn.GetID() == id; });
}

std::vector<std::string> GameController::UnitFiles() {
  std::vector<std::string> files;
  for (const KindInfo& kind : kKinds) files.emplace_back(kind.dataFile);
  files.insert(files.end(), std::begin(kQueenFiles), std::end(kQueenFiles));
  return files;
}
