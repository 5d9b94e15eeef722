// The queen's side of combat and its boid bookkeeping: the damage it deals
// and takes, the Intelligent queen's boid stealing, the defensive orb,
// boid bursts and the queen's death. Every change of the boid count is
// reported to the game controller, which keeps each player's total.

#include <algorithm>
#include <cmath>
#include <vector>

#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "logic/units/Queen.h"
#include "logic/units/UnitParts.h"
#include "zaxel/CoreEngine.h"

namespace {

// Shots for each boid in a second: EmitShots multiplies it by the boid count and the frame time.
constexpr float kShotRate = 5.0f;
constexpr float kAimedDot = 0.8f;
constexpr float kShotAmount = 0.25f;
constexpr float kShotBack = 0.1f;
constexpr float kShotSpeed = 50.0f;
constexpr float kShotSpread = 5.0f;
// This is 1 / kShotSpeed, so a shot lives about as long as it needs to reach its aim: a distance
// of 30 gives 0.6 seconds, and 0.6 * 50 is 30 again. Change the two together.
constexpr float kShotLifePerUnit = 0.02f;
constexpr float kAgressiveFactor = 4.0f;
constexpr float kStealRate = 0.75f;
constexpr float kStealDamageFactor = 0.25f;
constexpr float kReflection = 0.25f;
constexpr float kDefensiveReflection = 6.0f;
constexpr float kReflectedStealRate = 0.25f;
constexpr float kOrbDrainRate = 2.0f;
constexpr int kExplosionCentres = 100;
constexpr int kExplosionSparks = 100;
constexpr int kExplosionSmoke = 50;
constexpr float kExplosionRadius = 10.0f;
constexpr float kExplosionSparkSpeed = 10.0f;
constexpr float kExplosionSmokeSpeed = 5.0f;
constexpr float kLeftoverSpeed = 10.0f;

float FrameTime() {
  LogicZaxel* logic = LogicZaxel::Instance();
  return logic ? logic->mFrameTime : 0.0f;
}

void CallGame(const char* function, Param& block) {
  CoreEngine::Instance()->CallFunction("Game", function, block);
}

// Every boid of the flock, group after group, each from the front.
std::vector<Boid*> Snapshot(FlockController& flock) {
  std::vector<Boid*> boids;
  boids.reserve(static_cast<size_t>(flock.GetNumBoids()));
  for (auto& [number, group] : flock.GetGroups()) {
    int taken = 0;
    for (Boid* boid : group.boids) {
      // Never takes more than the group's own count, even if its list is longer.
      if (taken++ >= group.count) break;
      boids.push_back(boid);
    }
  }
  return boids;
}

}  // namespace

void Queen::ReportBoids(const char* function, int32_t count) {
  Param block(mSelect.player, count);
  CallGame(function, block);
}

BoidList& Queen::GroupBoids(int group) {
  mFlock.GetGroupInfo(group);  // makes the group when it is missing
  return mFlock.GetGroups().at(group).boids;
}

void Queen::Burst(const Vector3& position) { EmitBurst(mParticles, kBurstEmitter, kSparkEmitter, position); }

// A thrown resource calls this by name on the cog it hits and passes its own position, so the
// burst appears at the point of contact.
void Queen::ConsumeResponse(Vector3 point) { Burst(point); }

// ---- dealing damage ----

void Queen::DoDamage(float damage, UnitComp* target) {
  if (!target || mFlock.GetNumBoids() == 0) return;
  EmitShots(FrameTime());
  PlayAttackSound();
  // Runs before the damage is recorded and may already move boids from the target's flock to this
  // one.
  const float dealt = ApplyTypeRules(damage, *target, Shared().stealDoDamage);
  // Recorded under this queen's id, so a queen that is hit can find the attacker and reflect part
  // of the damage.
  target->AddDamage(dealt, GetID());
}

void Queen::Attack(float damage, UnitComp* target) {
  if (!target || mFlock.GetNumBoids() == 0) return;
  PlayAttackSound();
  const float dealt = ApplyTypeRules(damage, *target, Shared().stealAttack);
  if (mUnit.mAction && mUnit.mAction->GetType() == UnitAction::kSuicide) {
    // The hurled boids that have passed the target, found before any dies
    // (a kill shifts the positions after it), killed from the back.
    BoidList& attackers = GroupBoids(kAttackers);
    std::vector<int> passed;
    int position = 0;
    for (const Boid* boid : attackers) {
      if (boid->aimDot <= 0.0f) passed.push_back(position);
      ++position;
    }
    for (auto at = passed.rbegin(); at != passed.rend(); ++at) {
      Boid* boid = *std::next(attackers.begin(), *at);
      boid->heading = -boid->heading;
      KillSingleBoid(*at, kAttackers);
    }
  }
  // Recorded under id 0, which TakeDamage counts in full but never reflects.
  target->AddDamage(dealt, 0);
}

void Queen::EmitShots(float frameTime) {
  const int32_t count = mFlock.GetNumBoids();
  ParticleEmitter* shots = mParticles.GetEmitter(kShotEmitter);
  const std::vector<Boid*> boids = Snapshot(mFlock);
  if (boids.empty()) return;
  // The frame's shots, at most one for each boid on average: 40 boids at 1/60 second give 3.33.
  float budget = std::min(static_cast<float>(count) * frameTime * kShotRate, static_cast<float>(count));
  for (int32_t i = 0; i < count; ++i) {
    // Boids are drawn with replacement, so one may fire twice in a frame and another not at all. A
    // draw that is not aimed uses up a try but none of the budget.
    const Boid* boid = boids[static_cast<size_t>(RandomInt(0, static_cast<int>(boids.size()) - 1))];
    if (boid->aimDot < kAimedDot) continue;
    // A shot needs more than 1 left in the budget: 3.33 falls to 2.33, 1.33 and 0.33, which makes
    // three shots.
    if (budget <= 1.0f) break;
    budget -= 1.0f;
    if (!shots) continue;
    const Vector3 spread = boid->heading.Cross(RandomUnitVector()) * kShotSpread;
    shots->Emit(kShotAmount, boid->position - boid->heading * kShotBack, boid->heading * kShotSpeed + spread,
                boid->aimDistance * kShotLifePerUnit);
  }
}

void Queen::PlayAttackSound() {
  // Half of the calls play "Attack". Of the other half one in 21 plays "Attack2", and the rest
  // stay silent.
  if (RandomInt(0, 1) != 0) {
    mSound.Play("Attack");
  } else if (RandomInt(0, 20) == 0) {
    mSound.Play("Attack2");
  }
}

float Queen::ApplyTypeRules(float damage, UnitComp& target, float& steal) {
  // With a damage of 8 the Agressive queen deals 32. The Intelligent one deals 2 and adds 6 to the
  // steal sum, unless the target is Intelligent too, which takes the plain 8. The Defensive queen
  // has no rule here and deals 8.
  switch (mQueenType) {
    case kAgressive:
      return damage * kAgressiveFactor;
    case kIntelligent:
      if (target.mUnitClass == UnitComp::kIntelligentClass) return damage;
      steal += damage * kStealRate;
      if (steal >= 1.0f) {
        // Capped by the room left in this flock. With no room the sum is 0 or less, and StealBoids
        // then moves nothing.
        steal = std::min(steal, static_cast<float>(mUnit.mMaxBoids - mFlock.GetNumBoids()));
        if (target.mHasFlock && target.mFlockController) StealBoids(*target.mFlockController, steal);
        steal = 0.0f;
      }
      return damage * kStealDamageFactor;
    default:
      return damage;
  }
}

void Queen::StealBoids(FlockController& from, float& steal) {
  if (&from == &mFlock) return;
  const int32_t before = mFlock.GetNumBoids();
  // The group numbers are copied first, so the loop does not depend on the map staying unchanged
  // while boids are transferred out of it.
  std::vector<int> groups;
  for (const auto& [number, group] : from.GetGroups()) groups.push_back(number);
  for (int number : groups) {
    if (steal <= 0.0f) break;
    const int count = from.GetGroupCount(number);
    // A group smaller than the sum is taken whole, and the next one supplies the rest. With a sum
    // of 5.5 and groups of 3 and 10, 3 boids come from the first and 2 from the second; the last
    // half is dropped.
    if (static_cast<float>(count) < steal) {
      from.TransferBoids(&mFlock, count, kSwarm, number);
      steal -= static_cast<float>(count);
    } else {
      from.TransferBoids(&mFlock, static_cast<int>(steal), kSwarm, number);
      steal = 0.0f;
    }
  }
  steal = 0.0f;
  // Counted from the flock itself, so the reports carry what really arrived and not what was asked
  // for.
  const int32_t stolen = mFlock.GetNumBoids() - before;
  if (stolen <= 0) return;
  Cog* victim = from.GetOwner();
  auto* select = victim ? static_cast<SelectComp*>(victim->GetComponent(SelectComp::kCompID)) : nullptr;
  // The loser's total falls by the same number as this player's rises. A victim without a
  // selection component is booked to player 0.
  Param lost(select ? select->player : 0, stolen);
  CallGame("KillPlayerBoids", lost);
  ReportBoids("AddPlayerBoids", stolen);
}

void Queen::DoDamageTo(float amount, uint32_t target) {
  Cog* cog = CoreEngine::Instance()->GetCogControl().AccessCog(target);
  auto* unit = cog ? static_cast<UnitComp*>(cog->GetComponent(UnitComp::kCompID)) : nullptr;
  // Infinite or NaN amounts stop here, since one of them would spoil the steal sum that later
  // calls build on.
  if (unit && std::isfinite(amount)) DoDamage(amount, unit);
}

// ---- taking damage ----

void Queen::TakeDamageFrom(uint32_t attacker, float amount) {
  if (std::isfinite(amount)) mUnit.AddDamage(amount, attacker);
}

void Queen::TakeDamage(DamageMap damage) {
  CogControl& cogs = CoreEngine::Instance()->GetCogControl();
  float total = 0.0f;
  for (const auto& [attacker, amount] : damage) {
    total += amount;
    // Damage without an attacker, or from one whose cog is gone, still counts in the total but
    // reflects nothing.
    if (attacker == 0) continue;
    Cog* cog = cogs.AccessCog(attacker);
    auto* source = cog ? static_cast<UnitComp*>(cog->GetComponent(UnitComp::kCompID)) : nullptr;
    if (!source) continue;
    // A hit of 8 reflects 2, or 12 from a Defensive queen, which is more than it took.
    float reflected = amount * kReflection;
    if (mQueenType == kDefensive) reflected *= kDefensiveReflection;
    if (mQueenType == kIntelligent && source->mUnitClass != UnitComp::kIntelligentClass &&
        source->mHasFlock && source->mFlockController) {
      float& steal = Shared().stealTakeDamage;
      // A sixteenth of the hit goes into the sum, so hits adding up to 16 earn one boid.
      steal += reflected * kReflectedStealRate;
      if (steal >= 1.0f) StealBoids(*source->mFlockController, steal);
    }
    // Sent back under id 0. With this queen's id, two queens would reflect the same damage to each
    // other again and again.
    source->AddDamage(reflected, 0);
  }
  // An empty map ends here, before the death check.
  if (total <= 0.0f) return;
  float& remainder = Shared().healthRemainder;
  // The remainder is the health left in the boid being worn down; a full boid has 1. From 1, a
  // total of 2.5 kills two boids and leaves a remainder of 0.5, so a later 0.5 kills the next.
  while (mFlock.GetNumBoids() > 0) {
    if (total < remainder) {
      remainder -= total;
      break;
    }
    total -= remainder;
    remainder = 1.0f;
    KillBoids(1);
  }
  if (mFlock.GetNumBoids() == 0) Die();
}

// ---- boids ----

void Queen::AddBoids(int32_t n) {
  if (n <= 0) return;
  ReportBoids("AddPlayerBoids", n);
  mFlock.AddBoids(n, kSwarm);
}

void Queen::KillBoids(int32_t n) {
  n = std::clamp(n, 0, mFlock.GetNumBoids());
  // Nothing to kill: no report and no sound (the orb's drain asks every
  // frame).
  if (n == 0) return;
  // The number drawn stays below the count of living boids, because at least as many live as are
  // still to be killed.
  for (int32_t left = n; left > 0; --left) {
    const int group = mFlock.FindGroupOfBoid(RandomInt(0, left - 1));
    if (group < 0) continue;
    BoidList& boids = GroupBoids(group);
    // The burst comes before the kill, while the boid's position can still be read.
    if (!boids.empty()) Burst(boids.back()->position);
    mFlock.KillLastBoid(group);
  }
  ReportBoids("KillPlayerBoids", n);
  mSound.Play("NaniteExplode");
}

void Queen::KillSingleBoid(int position, int group) {
  BoidList& boids = GroupBoids(group);
  // A position outside the group is ignored, with no report and no sound.
  if (position < 0 || static_cast<size_t>(position) >= boids.size()) return;
  Burst((*std::next(boids.begin(), position))->position);
  mFlock.KillBoid(position, group);
  ReportBoids("KillPlayerBoids", 1);
  mSound.Play("NaniteExplode");
}

void Queen::KillAllBoids() {
  // The covering boids go back to the swarm and their attachments are dropped before the killing
  // starts. KillBoids skips a draw that finds no group, so it is repeated until the flock is
  // empty.
  mFlock.MoveBoids(mFlock.GetGroupCount(kCover), kSwarm, kCover);
  mFlock.DropAllAttach(kCover);
  while (!mFlock.GetBoidList().empty()) KillBoids(mFlock.GetNumBoids());
}

// ---- the defensive orb ----

void Queen::UseDefOrb() {
  // A toggle: the same order raises and drops the orb. Raising it takes more than one boid,
  // because DrainOrb drops it again at one.
  if (mUnit.mInvulnerable) {
    mUnit.mInvulnerable = false;
    mGraphicInfo.Show();
  } else if (mFlock.GetNumBoids() > 1) {
    mUnit.mInvulnerable = true;
    mGraphicInfo.Hide();
  }
}

void Queen::DrainOrb(float frameTime) {
  float& drain = Shared().orbDrain;
  drain += kOrbDrainRate * frameTime;
  // Only whole boids are taken and the fraction waits for later frames. From 0, two frames of 0.25
  // seconds add 0.5 each, and the second costs one boid.
  const float whole = std::floor(drain);
  drain -= whole;
  const int32_t n = std::min(static_cast<int32_t>(whole), mFlock.GetNumBoids());
  if (!mUnit.mInvulnerable) return;
  if (mFlock.GetNumBoids() <= 1) {
    // The orb is known to be up here, so the toggle can only drop it. The last boid is spared.
    UseDefOrb();
  } else {
    KillBoids(n);
  }
}

// ---- death ----

void Queen::Die() {
  // Further damage to an empty flock calls this again. Without the check each hit would credit the
  // kill and leave a resource once more.
  if (mUnit.mDying) return;
  CogControl& cogs = CoreEngine::Instance()->GetCogControl();
  // Works on a copy, so that nothing the called cogs do can disturb the loop. Assailants that are
  // gone get no kill.
  for (uint32_t id : std::vector<uint32_t>(mUnit.mAssailants.begin(), mUnit.mAssailants.end())) {
    if (Cog* assailant = cogs.AccessCog(id)) assailant->CallFunction("AddKill");
  }
  mUnit.Die(kDeathDelay);
  mGraphicInfo.Hide();
  EmitExplosion(mParticles, kSparkEmitter, Position, kExplosionCentres, kExplosionRadius, kExplosionSparks,
                kExplosionSparkSpeed);
  EmitExplosion(mParticles, kSmokeEmitter, Position, kExplosionCentres, kExplosionRadius, kExplosionSmoke,
                kExplosionSmokeSpeed);
  // The queen type serves as the resource's colour, so a Defensive queen (1) leaves the green one.
  SpawnInfo leftover(SpawnInfo::kResource, Position, 0, 0, mQueenType, RandomUnitVector() * kLeftoverSpeed,
                     Orientation);
  leftover.value = mUnit.mValue;
  // No spawner made this resource; a ResSpawner puts its own id here.
  leftover.link = -1;
  Param block(leftover);
  CallGame("Create", block);
  mSound.Play("Explode");
  BlastAt(Position);
}
