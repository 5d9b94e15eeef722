/*
 * Implements the base unit: its setup, orders, swarm, combat and network state. Init links the
 * components to each other and Create then fills in the numbers that come with the spawn record.
 * Orders replace the unit's current action, which does the timed work. Changes to the swarm go
 * through AddBoids and KillBoids, which also tell the game, so the player's count follows. Damage
 * is recorded on the unit component and arrives here summed by attacker in TakeDamage, which turns
 * it into lost boids and finally into Die.
 */
#include "logic/units/Base.h"

#include <algorithm>
#include <numeric>

#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/UnitActions.h"
#include "logic/units/UnitPacket.h"
#include "logic/units/UnitParts.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<Base> sRegistrar("Base");

namespace {

// One row of the sound table: nickname is the key that Play is given, and file is what NamedFiles
// reports. Rows that do not loop carry -1 as loopDuration.
struct SoundInfo {
  const char* nickname;
  const char* file;
  int32_t priority;
  bool looping;
  float loopDuration;
};

constexpr SoundInfo kSounds[] = {
    {"Explode", ".//SFX//Explosion2.ogg", 200, false, -1.0f},
    {"Hover", ".//SFX//HoverFade.ogg", 10, true, 3.0f},
    {"Gather", ".//SFX//Swirl.ogg", 25, false, -1.0f},
    {"Building", ".//SFX//Production Line Looping.ogg", 25, false, -1.0f},
    {"Transfering", ".//SFX//Control1Sec.ogg", 10, false, -1.0f},
    {"Repairing", ".//SFX//Ability2.ogg", 10, false, -1.0f},
    {"Consume", ".//SFX//Consume.ogg", 50, false, -1.0f},
    {"Attack", ".//SFX//LaserBig.ogg", 25, false, -1.0f},
    {"Attack2", ".//SFX//LaserPulse.ogg", 26, false, -1.0f},
};

constexpr float kBaseDamage = 5.0f;
// The shot clock runs ten shots a second; a boid aiming this well fires.
constexpr float kShotRate = 10.0f;
constexpr float kAimedDot = 0.8f;
constexpr float kShotAmount = 0.25f;
constexpr float kShotSpeed = 100.0f;
constexpr float kShotLife = 0.31f;
// The explosion of a dying base: points round it within the radius, each
// with that many particles flying off at the speed.
constexpr int kRingPoints = 100;
constexpr float kRingRadius = 20.0f;
// Over 100 points this asks for 10000 sparks, and the smoke count below for 5000 more particles.
constexpr int kRingSparks = 100;
constexpr float kRingSparkSpeed = 20.0f;
constexpr int kRingSmoke = 50;
constexpr float kRingSmokeSpeed = 10.0f;

GameController* Game() {
  LogicZaxel* logic = LogicZaxel::Instance();
  return logic ? logic->mGame : nullptr;
}

}  // namespace

// One record serves the bases of all players, so damage left over from a hit on one base shortens
// the next boid's life on another, and their shots draw on the same clock.
Base::SharedCombat& Base::Shared() {
  static SharedCombat shared;
  return shared;
}

// More components are registered here than Fields streams. Those left out, such as the unit
// component, get their state from Init and Create instead.
void Base::Register(CogClass& type) {
  type.AddComponent<&Base::mMass>(MassComponent::kCompID);
  type.AddComponent<&Base::mCollider>(Collider::kCompID);
  type.AddComponent<&Base::mBounds>(BoundingVolume::kCompID);
  type.AddComponent<&Base::mInfo>(BasicGraphicInfo::kCompID);
  type.AddComponent<&Base::mQuadTree>(QuadTreeComp::kCompID);
  type.AddComponent<&Base::mNetUpdate>(NetUpdateComp::kCompID);
  type.AddComponent<&Base::mModel>(Model::kCompID);
  type.AddComponent<&Base::mAttachable>(Attachable::kCompID);
  type.AddComponent<&Base::mFlock>(FlockController::kCompID);
  type.AddComponent<&Base::mBoidRender>(BoidRender::kCompID);
  type.AddComponent<&Base::mDeadBoids>(DeadBoidComp::kCompID);
  type.AddComponent<&Base::mSound>(SoundPlayer3D::kCompID);
  type.AddComponent<&Base::mParticles>(ParticleSystem::kCompID);
  type.AddComponent<&Base::mSelect>(SelectComp::kCompID);
  type.AddComponent<&Base::mUnit>(UnitComp::kCompID);

  type.AddFunction("OnSelect", &Base::OnSelect);
  type.AddFunction("OnDeselect", &Base::OnDeselect);
  type.AddFunction("ConsumeResponse", &Base::ConsumeResponse);
  type.AddFunction("Create", &Base::Create);
  type.AddFunction("Stop", &Base::Stop);
  type.AddFunction("Upgrade", &Base::Upgrade);
  type.AddFunction("BuildNextQueen", &Base::BuildNextQueen);
  type.AddFunction("BuildEmergencyQueen", &Base::BuildEmergencyQueen);
  type.AddFunction("TakeDamage", &Base::TakeDamageFrom);
  type.AddFunction("DoDamage", &Base::DoDamageTo);
  type.AddFunction("Update", &Base::UpdateByName);
  type.AddFunction("AddBoids", &Base::AddBoids);
  type.AddFunction("KillBoids", &Base::KillBoids);
  type.AddFunction("KillAllBoids", &Base::KillAllBoids);
}

void Base::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void Base::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void Base::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void Base::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void Base::Init(uint32_t) {
  mSelect.kind = SelectComp::kBase;
  mUnit.SetUnitInterface(this);
  mUnit.SetAction(std::make_unique<IdleAction>());
  mUnit.SetFlock(&mFlock);
  mUnit.SetSoundPlayer(&mSound);
  mFlock.SetState("swarm", kSwarm);
  // The group is created before the next line gives it a state; the swarm group is used without a
  // CreateGroup here.
  mFlock.CreateGroup(kFormation);
  mFlock.SetState("form", kFormation);
  for (const SoundInfo& sound : kSounds) {
    mSound.AddSound(sound.nickname, sound.file, sound.priority, -1, sound.looping, sound.loopDuration, false,
                    true, -1.0f);
  }
  FitBoundsToModel(mModel, mBounds, mQuadTree);
  // The collider skips its first test: the base stands where it was put.
  mFlags |= kAtRest;
  mNetUpdate.SetNetUpdate(this);
  // Protected from the start; BuildQueenAction lowers this while it works and raises it again on
  // exit.
  mUnit.mInvulnerable = true;
  mUnit.mTransferRate = 0.0f;
}

void Base::Create(SpawnInfo record) {
  // The unit component is not streamed, so these values come from constants and the record each
  // time a base is made.
  mUnit.mSpeed = 0.0f;
  mUnit.mMaxBoids = kMaxBoids;
  mUnit.mUnitClass = UnitComp::kBaseClass;
  mUnit.mDamage = kBaseDamage;
  mUnit.mValue = record.value;
  mSelect.player = record.player;
  mSelect.ObjectName = "Base";
  PlayAnimationOnce(mModel, kMadeAnimation);
}

// ---- orders ----

void Base::Stop() {
  mUnit.Release();
  mUnit.SetAction(std::make_unique<IdleAction>());
}

void Base::Upgrade(uint32_t upgrade) {
  // The cast can turn a huge number negative, 4294967295 into -1 for instance;
  // UpgradeAction::Enter tests both ends of the range before it uses the index.
  mUnit.SetAction(std::make_unique<UpgradeAction>(static_cast<int32_t>(upgrade)));
}

// The type of queen is not passed on: the action takes it from the front of the player's queue and
// goes idle when that is empty. The animation starts before that is known.
void Base::BuildNextQueen() {
  PlayAnimationOnce(mModel, kBuildAnimation);
  mUnit.SetAction(std::make_unique<BuildQueenAction>(BuildQueenAction::kNextQueenTime));
}

void Base::BuildEmergencyQueen() {
  PlayAnimationOnce(mModel, kBuildAnimation);
  mUnit.mInvulnerable = false;
  mSound.Play("Building");
  mUnit.SetAction(std::make_unique<BuildQueenAction>(BuildQueenAction::kEmergencyQueenTime));
}

// ---- boids ----

void Base::ReportBoids(const char* function, int32_t count) {
  Param block(static_cast<int32_t>(mSelect.player), count);
  CoreEngine::Instance()->CallFunction("Game", function, block);
}

// Adds exactly n boids; mMaxBoids is not consulted here, so a limit is the caller's concern.
void Base::AddBoids(int32_t n) {
  if (n <= 0) return;
  ReportBoids("AddPlayerBoids", n);
  mFlock.AddBoids(n, kSwarm);
}

void Base::KillBoids(int32_t n) {
  // Clamped before the report, so the game hears only of boids really lost: with 3 left and n at
  // 10 it is told 3.
  n = std::min(n, mFlock.GetNumBoids());
  if (n <= 0) return;
  ReportBoids("KillPlayerBoids", n);
  mFlock.KillBoids(n);
}

// Works through KillBoids so that the losses are reported. It does not call Die, so emptying the
// swarm this way sets off no explosion.
void Base::KillAllBoids() {
  mUnit.Release();
  while (!mFlock.GetBoidList().empty()) KillBoids(mFlock.GetNumBoids());
}

// ---- combat ----

void Base::DoDamage(float damage, UnitComp* target) {
  SharedCombat& shared = Shared();
  shared.shotClock += LogicFrameTime() * kShotRate;
  ParticleEmitter* shots = mParticles.GetEmitter(kShotEmitter);
  for (Boid* boid : mFlock.GetBoidList()) {
    // Each shot costs 1 on the clock. At 2.5 with four boids aiming, the first leaves 1.5 and the
    // second 0.5, and the other two hold fire.
    if (boid->aimDot < kAimedDot || shared.shotClock <= 1.0f) continue;
    shared.shotClock -= 1.0f;
    if (shots) {
      shots->Emit(kShotAmount, boid->position - boid->heading * 0.1f, boid->heading * kShotSpeed, kShotLife);
    }
  }
  if (RandomInt(0, 1) == 1) {
    mSound.Play("Attack");
  } else if (RandomInt(0, 20) == 0) {
    mSound.Play("Attack2");
  }
  // The damage does not depend on how many shots were emitted above; those are only the visible
  // part.
  if (target) target->AddDamage(damage, GetID());
}

void Base::TakeDamage(DamageMap damage) {
  // A dying base stays for its delay, and without this test a late hit would explode it again.
  if (mUnit.mDying) return;
  float total = std::accumulate(damage.begin(), damage.end(), 0.0f,
                                [](float sum, const auto& entry) { return sum + entry.second; });
  // Written as a negation so that a NaN sum is turned away too, not only zero or less.
  if (!(total > 0.0f)) return;
  SharedCombat& shared = Shared();
  // damageCarry is what the next boid can still take. With it at 5 and a total of 12, two boids
  // die using 10, and the remaining 2 lower it to 3. A total equal to the carry kills the boid.
  // When no boid is left the loop ends and the base dies.
  while (mFlock.GetNumBoids() > 0) {
    if (total < shared.damageCarry) {
      shared.damageCarry -= total;
      return;
    }
    total -= shared.damageCarry;
    shared.damageCarry = kBoidHealth;
    KillBoids(1);
  }
  Die();
}

// Only records the hit, with the arguments in the order AddDamage wants; no boid is lost at this
// point.
void Base::TakeDamageFrom(uint32_t attacker, float amount) { mUnit.AddDamage(amount, attacker); }

void Base::DoDamageTo(float amount, uint32_t target) {
  Cog* cog = CoreEngine::Instance()->GetCogControl().AccessCog(target);
  // The id may no longer name a cog, or name one without a unit component; the call then does
  // nothing.
  auto* unit = cog ? static_cast<UnitComp*>(cog->GetComponent(UnitComp::kCompID)) : nullptr;
  if (unit) DoDamage(amount, unit);
}

void Base::Die() {
  mUnit.Die(kDeathDelay);
  mInfo.Hide();
  EmitExplosion(mParticles, kSparkEmitter, Position, kRingPoints, kRingRadius, kRingSparks, kRingSparkSpeed);
  EmitExplosion(mParticles, kSmokeEmitter, Position, kRingPoints, kRingRadius, kRingSmoke, kRingSmokeSpeed);
  BlastAt(Position);
}

void Base::ConsumeResponse(Vector3 point) { EmitBurst(mParticles, kBurstEmitter, kSparkEmitter, point); }

// ---- selection and info ----

void Base::OnSelect(uint32_t player) {
  GameController* game = Game();
  // The owner is asked whether the selecting player is friendly. Without a game the enemy
  // highlight is used.
  const bool friendly = game && game->GetPlayer(mSelect.player).IsFriendly(static_cast<int32_t>(player));
  mModel.Select(friendly ? kFriendHighlight : kEnemyHighlight);
}

void Base::OnDeselect(uint32_t) { mModel.Deselect(); }

std::string Base::GetInfoText() {
  GameController* game = Game();
  const PlayerInfo* owner = game ? &game->GetPlayer(mSelect.player) : nullptr;
  return "Player: " + (owner ? owner->name : std::string()) +
         "\nNanites: " + std::to_string(mFlock.GetNumBoids()) +
         "\nStatus: " + (mUnit.mInvulnerable ? "Invulnerable" : "Vulnerable") +
         "\nBuild account: " + std::to_string(owner ? owner->account : 0);
}

// ---- network ----

NetBuffer Base::GetNetUpdate() {
  WriteUnitPacket(mPacket, *this, mFlock.GetNumBoids());
  return mPacket;
}

void Base::SetNetUpdate(NetBuffer& packet) {
  UnitPlacement placement;
  int32_t boids = 0;
  // A packet that cannot be read changes neither placement nor swarm.
  if (!ReadUnitPacket(packet, placement, boids)) return;
  ApplyPlacement(*this, placement);
  // A difference of one either way is left alone.
  const int32_t difference = boids - mFlock.GetNumBoids();
  // With 10 boids here, a packet saying 13 adds 3, one saying 7 kills 3, and 9 or 11 changes
  // nothing. Both calls report to the game as any other gain or loss does.
  if (difference > 1) AddBoids(difference);
  if (difference < -1) KillBoids(-difference);
}

std::vector<std::string> Base::NamedFiles() {
  std::vector<std::string> files;
  // Taken from the table Init uses, so a sound added there is listed here as well.
  for (const SoundInfo& sound : kSounds) files.emplace_back(sound.file);
  return files;
}
