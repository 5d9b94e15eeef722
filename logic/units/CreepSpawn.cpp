/*
 * Keeps a spawn point stocked with creeps up to a value budget and steers the queens among them.
 * Create stores the budget and gets the point its index; CreepRecord puts that index into a record
 * as its link, SendCreate hands the record to the game's "Create" function, and the new cog's id
 * comes in through AddCreep. Update looks the ids up again, adds up what still exists, guides the
 * queens and sends a wave for the shortfall. The sets hold ids and not pointers, so a creep may
 * vanish between two steps.
 */
#include "logic/units/CreepSpawn.h"

#include <algorithm>
#include <memory>

#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/Gatherable.h"
#include "logic/units/UnitActions.h"
#include "logic/units/UnitComp.h"
#include "logic/units/UnitPacket.h"
#include "logic/units/UnitParts.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<CreepSpawn> sRegistrar("CreepSpawn");

namespace {

constexpr float kDelayVariance = 10.0f;
// Creeps appear within this distance of the point.
constexpr float kWaveRadius = 40.0f;
constexpr int32_t kLeaderValue = 20;
constexpr int32_t kLeaderMinBoids = 15;
constexpr int32_t kLeaderMaxBoids = 25;
constexpr int32_t kMostResources = 4;
constexpr int32_t kMostResourceValue = 25;
constexpr int32_t kSmallQueen = 25;
constexpr int32_t kLargeQueen = 75;
constexpr int32_t kLastQueen = 20;
constexpr int32_t kValueVariance = 5;
// A creep idles within this squared horizontal distance of its spawn point
// (about 70.7 units) and is sent back within kHomeRadius of it.
constexpr float kHomeRange = 5000.0f;
constexpr float kHomeRadius = 35.0f;
constexpr float kChaseRange = 5000.0f;

CogControl& Cogs() { return CoreEngine::Instance()->GetCogControl(); }

void SendCreate(const SpawnInfo& record) {
  Param block(record);
  CoreEngine::Instance()->CallFunction("Game", "Create", block);
}

}  // namespace

// The first delay falls between 110 and 130 seconds, so points made together do not all fall due
// at once; after a wave the plain 120 applies.
CreepSpawn::CreepSpawn() : SpawnDelay(kWaveDelay + RandomFloat(-kDelayVariance, kDelayVariance)) {}

void CreepSpawn::Register(CogClass& type) {
  type.AddComponent<&CreepSpawn::mNetUpdate>(NetUpdateComp::kCompID);
  type.AddFunction("Create", &CreepSpawn::Create);
}

void CreepSpawn::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void CreepSpawn::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void CreepSpawn::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void CreepSpawn::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void CreepSpawn::Init(uint32_t) { mNetUpdate.SetNetUpdate(this); }

void CreepSpawn::Create(SpawnInfo record) {
  CreepValue = record.value;
  LogicZaxel* logic = LogicZaxel::Instance();
  if (logic && logic->mGame) SpawnID = logic->mGame->AddCreepSpawn(this);
}

// A second report of the same id changes nothing, as a set holds it once and its worth is counted
// once.
void CreepSpawn::AddCreep(uint32_t id, int32_t kind) {
  if (kind == SpawnInfo::kQueen) mQueens.insert(id);
  if (kind == SpawnInfo::kResource) mResources.insert(id);
}

void CreepSpawn::Update() {
  int32_t alive = 0;
  for (auto id = mQueens.begin(); id != mQueens.end();) {
    Cog* cog = Cogs().AccessCog(*id);
    auto* unit = cog ? static_cast<UnitComp*>(cog->GetComponent(UnitComp::kCompID)) : nullptr;
    if (!unit) {
      id = mQueens.erase(id);
      continue;
    }
    alive += unit->mValue;
    Guide(*unit);
    ++id;
  }
  for (auto id = mResources.begin(); id != mResources.end();) {
    Cog* cog = Cogs().AccessCog(*id);
    auto* gather = cog ? static_cast<Gatherable*>(cog->GetComponent(Gatherable::kCompID)) : nullptr;
    if (!gather) {
      id = mResources.erase(id);
      continue;
    }
    alive += gather->Worth;
    ++id;
  }
  // Half the budget, rounded down: with 200 the delay runs while the creeps are worth 99 or less.
  // From 100 up it pauses where it stands and does not start over.
  if (alive >= CreepValue / 2) return;
  SpawnDelay -= LogicFrameTime();
  if (SpawnDelay > 0.0f) return;
  SendWave(CreepValue - alive);
  SpawnDelay = kWaveDelay;
}

SpawnInfo CreepSpawn::CreepRecord(int32_t kind) const {
  SpawnInfo record;
  record.kind = kind;
  record.player = 0;
  record.link = SpawnID;
  record.position = Position + RandomUnitVector() * kWaveRadius;
  return record;
}

// Spends the budget in order. With CreepValue 200 and a budget of 140, the leader takes 20 and
// leaves 120, two resources at 25 leave 70, a queen worth 47 leaves 23, and a last queen of 20
// boids ends the wave.
void CreepSpawn::SendWave(int32_t budget) {
  // A leader first.
  SpawnInfo leader = CreepRecord(SpawnInfo::kQueen);
  leader.variant = RandomInt(0, 2);
  leader.boids = RandomInt(kLeaderMinBoids, kLeaderMaxBoids);
  leader.value = kLeaderValue;
  SendCreate(leader);
  budget -= kLeaderValue;
  if (budget <= 0) return;
  // Some resources to fight over.
  const int32_t resources = RandomInt(0, kMostResources);
  // Measured on the full CreepValue, not on what is left to spend: 100 gives 20 per resource, and
  // from 125 up it stays at 25.
  const int32_t resourceValue = std::min(CreepValue / 5, kMostResourceValue);
  for (int32_t i = 0; i < resources && budget > 0; ++i) {
    SpawnInfo resource = CreepRecord(SpawnInfo::kResource);
    resource.value = resourceValue;
    SendCreate(resource);
    budget -= resourceValue;
  }
  // Queens until the budget is spent.
  while (budget > 0) {
    SpawnInfo queen = CreepRecord(SpawnInfo::kQueen);
    queen.variant = RandomInt(0, 2);
    int32_t size = kLastQueen;
    if (budget > kLargeQueen) {
      size = RandomInt(kSmallQueen, kLargeQueen);
    } else if (budget > kSmallQueen) {
      size = RandomInt(kSmallQueen, budget);
    } else {
      // A rest of 25 or less buys one last queen. Zeroing the budget ends the loop whatever her
      // value; 23 less a value of 18 would otherwise leave 5 and buy another.
      budget = 0;
    }
    queen.boids = size;
    // The value strays from the size by up to 5 either way. It stays at 15 or more, so the budget
    // shrinks with each queen and the loop comes to an end.
    queen.value = size - RandomInt(-kValueVariance, kValueVariance);
    SendCreate(queen);
    budget -= queen.value;
  }
}

void CreepSpawn::Guide(UnitComp& unit) {
  const UnitAction* running = unit.mAction.get();
  // An idle creep that strayed goes home.
  if (running && running->GetType() == UnitAction::kIdle && !unit.OwnerWithinRangeXZ(Position, kHomeRange)) {
    unit.SetAction(std::make_unique<MoveAction>(Position + RandomUnitVector() * kHomeRadius));
  }
  if (running && running->GetType() == UnitAction::kAttack) return;
  // An attacked one turns on its first attacker that is still there.
  std::erase_if(unit.mAssailants, [](uint32_t id) { return ActionTargetUnit(id) == nullptr; });
  if (unit.mAssailants.empty()) return;
  // BeginAttack of the attacking unit appends to this list and its EndAttack removes the entry, so
  // the front is the attacker that has been at it longest.
  const uint32_t attacker = unit.mAssailants.front();
  unit.SetAction(std::make_unique<ApproachAction>(true, ActionTargetCog(attacker),
                                                  std::make_unique<AttackAction>(ActionTargetUnit(attacker)),
                                                  kChaseRange));
}

NetBuffer CreepSpawn::GetNetUpdate() {
  WritePlacementPacket(mPacket, *this);
  return mPacket;
}

void CreepSpawn::SetNetUpdate(NetBuffer& packet) {
  UnitPlacement motion;
  if (ReadPlacementPacket(packet, motion)) ApplyPlacement(*this, motion);
}
