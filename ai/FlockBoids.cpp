// The boid operations of the Flock Controller: boids are added from the
// spare pool, killed into the dead-boid list, and moved between groups and
// controllers by moving their list nodes, so no record is copied.

#include <cmath>
#include <limits>

#include "ai/FlockController.h"

namespace {

// Both InitBoid and Kill write this value, so a boid has the same emitTimer when it is born and
// when it dies.
constexpr float kEmitAtOnce = 1.0f;
const Vector3 kUp(0.0f, 1.0f, 0.0f);

// Moves the last node of from to the end of to.
void MoveLast(BoidList& to, BoidList& from) { to.splice(to.end(), from, std::prev(from.end())); }

// ratio x count, truncated, without leaving the int range.
int TruncatedShare(float ratio, int count) {
  // The product is formed in double and range-checked because casting an out-of-range value to int
  // is undefined. A ratio of 0.5 with 7 boids gives 3.5 and returns 3. The limits are halved so
  // that BalanceGroups can still subtract a group count from the result without overflow.
  const double share = static_cast<double>(ratio) * count;
  if (std::isnan(share)) return 0;
  if (!(share > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min() / 2;
  if (!(share < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max() / 2;
  return static_cast<int>(share);
}

}  // namespace

void FlockController::AddBoids(int n, int group) {
  for (int i = 0; i < n; ++i) AddBoid(group);
}

// Reuses a spare boid before allocating one. Both branches leave the boid at the back of the list,
// where InitBoid picks it up. The group's count and mTotal must rise together, since GetBoid and
// FindGroupOfBoid rely on both.
void FlockController::AddBoid(int group) {
  BoidList& spare = BoidPool::Spare();
  FlockGroup& target = Group(group);
  if (spare.empty()) {
    target.boids.push_back(new Boid());
  } else {
    MoveLast(target.boids, spare);
  }
  InitBoid(target.boids.back());
  ++target.count;
  ++mTotal;
}

void FlockController::InitBoid(Boid* boid) {
  // Group 0's record is used whichever group the boid joins, so another group's maxSpeed or
  // ownerPosition has no effect on a new boid.
  const FlockInfo& info = Group(0).info;
  // A boid from the spare pool still holds its last life's aim, target and
  // fall; it starts as a new one would.
  *boid = Boid();
  Vector3 heading(RandomFloat(-1.0f, 1.0f), RandomFloat(-1.0f, 1.0f), RandomFloat(-1.0f, 1.0f));
  // A zero vector has no direction to normalize, so straight up stands in for it.
  if (heading.LengthSquared() == 0.0f) heading = kUp;
  boid->heading = heading.Normalize();
  boid->position = info.ownerPosition ? *info.ownerPosition : Vector3();
  boid->speed = RandomFloat(0.0f, info.maxSpeed);
  boid->emitTimer = kEmitAtOnce;
}

// The boid keeps its position, heading and speed. The caller must have unlinked it from its old
// list first, because the destructor deletes through every list and would delete a shared boid
// twice.
void FlockController::InsertBoid(Boid* boid, int group) {
  FlockGroup& target = Group(group);
  target.boids.push_back(boid);
  ++target.count;
  ++mTotal;
}

void FlockController::RemoveBoids(int n, int group) {
  for (int i = 0; i < n; ++i) RemoveBoid(group);
}

void FlockController::RemoveBoid(int number) {
  FlockGroup& group = Group(number);
  // Without this test std::prev would step back from the end of an empty list, and the counts
  // would drop below what the lists hold.
  if (group.boids.empty()) return;
  MoveLast(BoidPool::Spare(), group.boids);
  --group.count;
  --mTotal;
}

// The iterator must belong to this group's own list, as both the splice and the count depend on
// it.
void FlockController::Kill(FlockGroup& group, BoidList::iterator boid) {
  (*boid)->emitTimer = kEmitAtOnce;
  mDeadBoids.splice(mDeadBoids.end(), group.boids, boid);
  --group.count;
  --mTotal;
}

void FlockController::KillBoids(int n) {
  for (int i = 0; i < n && mTotal >= 1; ++i) KillAnyBoid();
}

void FlockController::KillAnyBoid() {
  // Groups compare as unsigned, so with groups 0, 2 and -1 the boids of 0 go first, then those of
  // 2, then those of -1.
  for (auto& [number, group] : mGroups) {
    if (group.boids.empty()) continue;
    Kill(group, std::prev(group.boids.end()));
    return;
  }
}

void FlockController::KillLastBoid(int number) {
  FlockGroup& group = Group(number);
  if (!group.boids.empty()) Kill(group, std::prev(group.boids.end()));
}

void FlockController::KillBoid(int position, int number) {
  FlockGroup& group = Group(number);
  if (position < 0 || static_cast<size_t>(position) >= group.boids.size()) return;
  Kill(group, std::next(group.boids.begin(), position));
}

void FlockController::ClearDeadBoids() {
  // These boids are freed instead of going to the spare pool. Kill already took them off the
  // counts, so none change here.
  for (Boid* boid : mDeadBoids) delete boid;
  mDeadBoids.clear();
}

void FlockController::MoveBoids(int n, int to, int from) {
  // Returning before the Group calls keeps an empty request from creating either group.
  if (n <= 0) return;
  FlockGroup& source = Group(from);
  FlockGroup& target = Group(to);
  for (int i = 0; i < n && !source.boids.empty(); ++i) {
    MoveLast(target.boids, source.boids);
    --source.count;
    ++target.count;
  }
}

void FlockController::BalanceGroups(float ratio, int a, int b) {
  // With ratio 0.5, 20 boids in b and 4 in a, d is 10 - 4 = 6, so 3 boids move and leave 7 and 17.
  // A d of 1 or -1 moves none, which stops a boid from going back and forth on repeated calls.
  const int d = TruncatedShare(ratio, GetGroupCount(b)) - GetGroupCount(a);
  if (d > 1) MoveBoids(d / 2, a, b);
  if (d < -1) MoveBoids(-d / 2, b, a);
}

void FlockController::TransferBoids(FlockController* other, int n, int toGroup, int fromGroup) {
  if (!other || other == this) return;
  FlockGroup& source = Group(fromGroup);
  for (int i = 0; i < n && !source.boids.empty(); ++i) {
    Boid* boid = source.boids.back();
    // The boid leaves this list and both counts before the other flock takes it, so it is never
    // owned twice.
    source.boids.pop_back();
    --source.count;
    --mTotal;
    other->InsertBoid(boid, toGroup);
  }
}

void FlockController::LaunchBoids(int n, int targetGroup, int fromGroup) {
  const AttachEntry* first = GetFirstAttach(targetGroup);
  Cog* cog = first ? first->target.Get() : nullptr;
  PositionalCog* target = cog ? cog->GetPositional() : nullptr;
  if (!target) return;
  FlockGroup& source = Group(fromGroup);
  FlockGroup& destination = Group(targetGroup);
  for (int i = 0; i < n && !source.boids.empty(); ++i) {
    Boid* boid = source.boids.back();
    const Vector3 d = target->Position - boid->position;
    // The cross product is perpendicular to the line of flight and at most 1 long, so the sideways
    // spread shrinks with range: at distance 10 the heading is off by less than 6 degrees.
    const Vector3 across = RandomUnitVector().Cross(d.GetNormalized());
    boid->heading = (d + across).GetNormalized();
    boid->aimDot = 1.0f;
    // The aim point is fixed at launch; HurlBoidState measures against it and does not follow the
    // cog. The group's state is not set here, so the caller must select it.
    boid->target = target->Position;
    boid->speed = 2.0f * DefaultInfo.maxSpeed;
    MoveLast(destination.boids, source.boids);
    --source.count;
    ++destination.count;
  }
}

void FlockController::OffsetBoids(float x, float y, float z) {
  const Vector3 offset(x, y, z);
  for (auto& [number, group] : mGroups) {
    if (!group.state) continue;
    for (Boid* boid : group.boids) boid->position += offset;
  }
}

Boid* FlockController::GetBoid(int i) {
  if (i < 0 || i >= mTotal) return nullptr;
  for (auto& [number, group] : mGroups) {
    if (i < group.count) {
      // The index is found through the counts but the step is taken in the list, so the list's own
      // size is checked as well. With counts 3 and 5, i = 4 becomes 1, the second boid of the
      // second group.
      if (static_cast<size_t>(i) >= group.boids.size()) return nullptr;
      return *std::next(group.boids.begin(), i);
    }
    i -= group.count;
  }
  return nullptr;
}

int FlockController::FindGroupOfBoid(int i) {
  if (i < 0 || i >= mTotal) return -1;
  for (auto& [number, group] : mGroups) {
    if (i < group.count) return number;
    i -= group.count;
  }
  return -1;
}
