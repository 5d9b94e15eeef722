// The two attack states, which aim at an enemy flock: the cog of the
// group's first attach entry and its Flock Controller. An enemy without a
// Flock Controller is skipped.

#include <algorithm>
#include <cmath>

#include "ai/FlockState.h"
#include "logic/units/AbilityInfo.h"
#include "physics/BoundingVolume.h"
#include "physics/HeightMap.h"

namespace {

// Weight given to the two battle seeks in AttackState, well above the 0.5 to 6 of the other
// behaviours here.
constexpr float kBattleSeekWeight = 30.0f;
constexpr float kAimWeight = 1.0f;
constexpr float kSpacingWeightA = 6.0f;
constexpr float kSpacingWeightB = 3.0f;
constexpr float kJitterWeight = 0.5f;
constexpr float kFloorWeightA = 3.0f;
constexpr float kFloorWeightB = 6.0f;
constexpr float kSpacingRadiusSquared = 3.0f;
constexpr float kFloorLimit = 15.0f;
// Below this aim cosine a boid inside the dive distance pulls away.
constexpr float kDiveDot = 0.1f;
constexpr float kMinCloseSquared = 100.0f;
const Vector3 kUp(0.0f, 1.0f, 0.0f);
const Vector3 kFormationFront(1.0f, 0.0f, 0.0f);

// What both attack states aim at.
struct Enemy {
  PositionalCog* cog = nullptr;
  FlockController* flock = nullptr;

  // Sets cog and flock together or leaves both null, so Valid() can test cog alone. An empty
  // attach list, a target that no longer resolves, a cog without a position and a cog without a
  // flock all end as an invalid Enemy.
  explicit Enemy(const FlockInfo& info) {
    if (info.attachList->empty()) return;
    Cog* target = info.attachList->front().target.Get();
    cog = target ? target->GetPositional() : nullptr;
    if (!cog) return;
    flock = dynamic_cast<FlockController*>(cog->GetComponent(FlockController::kCompID));
    if (!flock) cog = nullptr;
  }
  bool Valid() const { return cog != nullptr; }

  // The enemy's group 0 attacks the owner and has boids to aim at.
  bool AttacksUs(uint32_t ownerId) const {
    // Call only on a valid Enemy, as flock is used unchecked. The group is looked up with find, so
    // asking adds no group 0 to the enemy, and only the front attach entry counts.
    if (flock->GetNumBoids() <= 0) return false;
    auto group = flock->GetGroups().find(0);
    if (group == flock->GetGroups().end() || group->second.attach.empty()) return false;
    return group->second.attach.front().target.GetID() == ownerId;
  }

  // max(100, 2 r^2), r the enemy's bounding radius.
  float CloseRadiusSquared() const {
    // A radius of 5 gives 50 and is raised to 100; a radius of 10 gives 200. An enemy without a
    // bounding volume gets the minimum.
    auto* volume = dynamic_cast<BoundingVolume*>(cog->GetComponent(BoundingVolume::kCompID));
    if (!volume) return kMinCloseSquared;
    return std::max(kMinCloseSquared, 2.0f * volume->BoundingRadius * volume->BoundingRadius);
  }
};

}  // namespace

// Fills two parallel lists: entry i of mAttacking belongs to entry i of mBoids, so both must grow
// together. The boid pointers are borrowed from the enemy flock, so a snapshot is good only for
// the update that took it. Boids of every group are listed, and if the enemy has no attack state
// all of them count as not attacking.
void EnemySnapshot::Take(FlockController& enemy) {
  mBoids.clear();
  mAttacking.clear();
  const FlockState* attack = enemy.GetState("attack");
  for (auto& [number, group] : enemy.GetGroups()) {
    const bool attacking = attack && group.state == attack;
    for (const Boid* boid : group.boids) {
      mBoids.push_back(boid);
      mAttacking.push_back(attacking);
    }
  }
}

const Boid* EnemySnapshot::Draw(bool* attacking) const {
  // The list must not be empty, since the upper bound would then be -1; both callers test Empty()
  // first.
  const size_t i = static_cast<size_t>(RandomInt(0, static_cast<int>(mBoids.size()) - 1));
  *attacking = mAttacking[i];
  return mBoids[i];
}

void AttackState::Enter(FlockInfo& info) {
  mTurnCounter = 0;
  // -1 is the cosine of a boid facing straight away from its aim. Update computes aimDot anew
  // before testing it, so this value lasts only until the first update that gets past its guards.
  for (Boid* boid : *info.boidList) boid->aimDot = -1.0f;
}

void AttackState::Update(FlockInfo& info) {
  BoidList& boids = *info.boidList;
  const Enemy enemy(info);
  if (boids.empty() || !enemy.Valid() || !info.ownerPosition) return;
  const Vector3 ours = *info.ownerPosition;
  const Vector3 theirs = enemy.cog->Position;
  // The SharedSeek behaviours are given pointers to aim and spacing, so rewriting these two locals
  // for each boid redirects the behaviours of both lists at once.
  SeekRecord aim{0.0f, 1.0f, theirs};
  SeekRecord spacing{kSpacingRadiusSquared, -1.0f, theirs};
  const FloorRecord floor{kFloorLimit,
                          Vector3(0.0f, HeightMap::GetHeight(theirs.x, theirs.z), 0.0f), kUp};

  // The list owns the behaviour; the raw pointer is kept so that the loop can move its target. The
  // same holds for battleB, which starts as a copy.
  auto* battleA = new SeekOutsideRadius(info.squaredBattleRad, 1.0f, theirs, kBattleSeekWeight);
  mListA.emplace_back(battleA);
  mListA.push_back(std::make_unique<SharedSeek>(&aim, kAimWeight));
  mListA.push_back(std::make_unique<SharedSeek>(&spacing, kSpacingWeightA));
  // A lone boid has the list A turn in every frame, and this test keeps it from jittering.
  if (boids.size() >= 2) mListA.push_back(std::make_unique<Jitter>(kJitterWeight));
  mListA.push_back(std::make_unique<HeightFloor>(floor, kFloorWeightA));
  auto* battleB = new SeekOutsideRadius(*battleA);
  mListB.emplace_back(battleB);
  mListB.push_back(std::make_unique<SharedSeek>(&aim, kAimWeight));
  mListB.push_back(std::make_unique<SharedSeek>(&spacing, kSpacingWeightB));
  mListB.push_back(std::make_unique<HeightFloor>(floor, kFloorWeightB));

  const int count = static_cast<int>(boids.size());
  // The flock may have shrunk since the last frame: a counter of 7 with 5 boids left would match
  // no boid, and none would get list A.
  if (mTurnCounter >= count) mTurnCounter = 0;
  const bool attacksUs = enemy.AttacksUs(info.ownerId);
  // Without an attack on us the snapshot keeps its old pointers, which may be stale. That is why
  // the loop tests attacksUs before it looks at mEnemy.
  if (attacksUs) mEnemy.Take(*enemy.flock);
  const float ourCount = static_cast<float>(count);
  const float theirCount = static_cast<float>(enemy.flock->GetNumBoids());
  const float close = enemy.CloseRadiusSquared();
  const float ft = FrameTime();

  int i = 0;
  for (Boid* boid : boids) {
    Vector3 target = theirs;
    if (attacksUs && !mEnemy.Empty()) {
      bool attacking = false;
      target = mEnemy.Draw(&attacking)->position;
      if (attacking) {
        // Where the two flocks meet, nearer the smaller one's owner.
        const float total = ourCount + theirCount;
        // Each position is weighted by the other flock's size. With 30 boids of ours against 10,
        // the point is a quarter of our position plus three quarters of theirs, close to the
        // smaller flock. The total is at least 1, as our list is not empty.
        const Vector3 battle = ours * (theirCount / total) + theirs * (ourCount / total);
        battleA->SetTarget(battle);
        battleB->SetTarget(battle);
      }
    }
    aim.target = target;
    spacing.target = target;
    const Vector3 d = target - boid->position;
    const float squared = d.LengthSquared();
    // Measured with the heading from before this frame's turn, as the choice to flee depends on
    // it.
    boid->aimDot = boid->heading.Dot(d.GetNormalized());
    // Dive through, then pull away.
    const bool flee =
        (boid->aimDot < kDiveDot && squared < info.squaredDiveDist) || squared < close;
    // A negative factor turns the seek into flight. With close at 100, a boid 9 units away (81)
    // flees even when it heads straight at the target; farther out, but inside the dive distance,
    // it flees only once its cosine drops below 0.1.
    aim.f = flee ? -1.0f : 1.0f;
    // One boid per frame steers by list A, with the stronger spacing and the jitter; the others
    // use list B, with the stronger floor.
    const Vector3 desired = SumBehaviours(i == mTurnCounter ? mListA : mListB, boid->position);
    boid->speed = info.maxSpeed;
    boid->heading = TurnToward(desired, boid->heading, ft * info.maxAngleDelta);
    const float step = ft * boid->speed;
    boid->position += boid->heading * step;
    // An estimate, not a new measurement: 20 units before the move and a step of 2 give 18,
    // whichever way the boid flew.
    boid->aimDistance = std::sqrt(squared) - step;
    ++i;
  }
  // Passes the list A turn to the next boid. The early return on an empty flock keeps count from
  // being 0 here.
  mTurnCounter = (mTurnCounter + 1) % count;
  // The lists hold pointers to the locals aim and spacing and are refilled by each update, so they
  // must be empty before this returns.
  mListA.clear();
  mListB.clear();
}

float& AttackFormationState::FormationAngle() {
  // One angle for the whole process: every spinning formation reads and advances it.
  static float angle = 0.0f;
  return angle;
}

void AttackFormationState::Update(FlockInfo& info) {
  BoidList& boids = *info.boidList;
  const Enemy enemy(info);
  if (boids.empty() || !enemy.Valid() || !info.ownerPosition) return;
  const float ft = FrameTime();
  const float step = ft * info.maxSpeed;
  const Vector3 center = *info.ownerPosition;
  const Vector3 theirs = enemy.cog->Position;

  Cog* owner = info.flock ? info.flock->GetOwner() : nullptr;
  auto* ability =
      owner ? dynamic_cast<AbilityInfo*>(owner->GetComponent(AbilityInfo::kCompID)) : nullptr;
  // Without an ability component the spin is 0, and the formation simply faces the enemy.
  const float spin = ability ? ability->AttackingMeshRotationSpeed : 0.0f;
  const Vector3 direction = Vector3(theirs.x - center.x, 0.0f, theirs.z - center.z).GetNormalized();
  // With the enemy straight above or below the last rotation stands.
  if (direction.LengthSquared() != 0.0f) {
    if (spin == 0.0f) {
      mRotation = Quaternion::RotationBetween(kFormationFront, direction);
    } else {
      // The axis is level and at right angles to the line to the enemy, so the formation tumbles
      // along that line. The angle is used first and advanced afterwards.
      mRotation = Quaternion::FromAxisAngle(kUp.Cross(direction).GetNormalized(), FormationAngle());
      FormationAngle() += ft * spin;
    }
  }
  // The loop below moves boids to boid->target, so the formation points have to be assigned before
  // it runs.
  if (info.flock) info.flock->AssignMeshTargets(mRotation, info.dmMeshScale, center, info.group);

  SeekRecord aim{0.0f, 1.0f, theirs};
  mBehaviours.push_back(std::make_unique<SharedSeek>(&aim, kAimWeight));
  const bool attacksUs = enemy.AttacksUs(info.ownerId);
  if (attacksUs) mEnemy.Take(*enemy.flock);

  for (Boid* boid : boids) {
    Vector3 target = theirs;
    if (attacksUs && !mEnemy.Empty()) {
      bool attacking = false;
      // Only the position of the drawn boid matters here; the attacking flag is not used.
      target = mEnemy.Draw(&attacking)->position;
    }
    // A paused frame (step 0) leaves every boid where it is.
    if (step > 0.0f) {
      const float q = (boid->target - boid->position).LengthSquared();
      // q is a squared distance. At a top speed of 10 and a frame of 0.1 the step is 1: q = 4
      // gives full speed and the boid covers 1 of its 2 units, while q = 0.25 puts it on its point
      // and stops it.
      boid->speed = std::min(info.maxSpeed, (q / step) * info.maxSpeed);
      if (q < step) {
        boid->position = boid->target;
        boid->speed = 0.0f;
      }
      // Adds nothing after a snap, as both the offset and the speed are then 0.
      boid->position += (boid->target - boid->position).GetNormalized() * (boid->speed * ft);
    } else {
      boid->speed = 0.0f;
    }
    boid->aimDistance = (target - boid->position).Length();
    aim.target = target;
    const Vector3 desired = SumBehaviours(mBehaviours, boid->position);
    // The heading follows the enemy while the position follows the formation, so boids may slide
    // sideways as they aim.
    boid->heading = TurnToward(desired, boid->heading, ft * info.maxAngleDelta);
    // Unlike in AttackState, this compares the new heading with the summed steering direction, not
    // with the line to the target.
    boid->aimDot = desired.Dot(boid->heading);
  }
  // Drops the behaviour that points to the local aim before that goes out of scope.
  mBehaviours.clear();
}
