#include "physics/DeadBoidComp.h"

#include <cmath>

#include "ai/Boid.h"
#include "ai/FlockController.h"
#include "physics/Float4.h"
#include "physics/HeightMap.h"
#include "physics/PhysicsZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/Console.h"
#include "zaxel/StreamFields.h"

DeadBoidComp::~DeadBoidComp() {
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->RemoveDeadBoid(this);
}

template <class A>
void DeadBoidComp::Fields(A& a) {
  a("DeadFrames", DeadFrames);
  a("Restitution", Restitution);
  a("Kinetic", Kinetic);
  a("BoidMass", BoidMass);
}

void DeadBoidComp::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void DeadBoidComp::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void DeadBoidComp::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void DeadBoidComp::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void DeadBoidComp::SetOwner(Cog* owner) {
  mOwner = owner;
  mFlock = owner ? static_cast<FlockController*>(owner->GetComponent(FlockController::kCompID)) : nullptr;
  if (!mFlock) {
    GetConsole().AddLine("Warning: DeadBoid Owner has no BoidList");
    return;
  }
  if (PhysicsZaxel* physics = PhysicsZaxel::Instance()) physics->AddDeadBoid(this);
}

namespace {

using physics_simd::Float4;
using physics_simd::Load;
using physics_simd::Mask4;
using physics_simd::Splat;
using physics_simd::Vector4x3;

// The boids of a batch in columns, for the four-lane kernels below. A batch
// is updated phase by phase, four boids at a time: one boid's update is a
// long chain of dependent square roots and divisions, and it is the lanes
// and the many chains in flight that make the dead boids cheap. Every lane
// does what the one-boid rules do, operation for operation, so the results
// are the same to the bit.
struct Columns {
  static constexpr size_t kSize = DeadBoidComp::kBatch;
  float px[kSize], py[kSize], pz[kSize];
  float hx[kSize], hy[kSize], hz[kSize];
  float speed[kSize];
  float ground[kSize], nx[kSize], ny[kSize], nz[kSize];

  void Put(size_t k, const Boid& boid) {
    px[k] = boid.position.x, py[k] = boid.position.y, pz[k] = boid.position.z;
    hx[k] = boid.heading.x, hy[k] = boid.heading.y, hz[k] = boid.heading.z;
    speed[k] = boid.speed;
  }
  void Take(size_t k, Boid& boid) const {
    boid.position = {px[k], py[k], pz[k]};
    boid.heading = {hx[k], hy[k], hz[k]};
    boid.speed = speed[k];
  }
  Vector4x3 Position(size_t k) const { return {Load(px + k), Load(py + k), Load(pz + k)}; }
  Vector4x3 Heading(size_t k) const { return {Load(hx + k), Load(hy + k), Load(hz + k)}; }
  Vector4x3 Normal(size_t k) const { return {Load(nx + k), Load(ny + k), Load(nz + k)}; }
  void SetPosition(size_t k, const Vector4x3& p) { Store(px + k, p.x), Store(py + k, p.y), Store(pz + k, p.z); }
  void SetHeading(size_t k, const Vector4x3& h) { Store(hx + k, h.x), Store(hy + k, h.y), Store(hz + k, h.z); }
};

// What the fall and the landing of a step depend on besides the boid.
struct FallRules {
  float dt;
  float restingHeight;
  float restitution;
  float kinetic;
  Vector3 gravity;
};

Vector4x3 Splat(const Vector3& v) { return {Splat(v.x), Splat(v.y), Splat(v.z)}; }

// What normalises a vector of that length: 1 / length, or 1 for a length of
// 0, which leaves the vector as it is (times 1 is exact).
Float4 UnitScale(Float4 length) { return Select(length == Splat(0.0f), Splat(1.0f), Splat(1.0f) / length); }

// The heading is normalised (one of squared length exactly 1 would come out
// unchanged), then the boid moves along it for the step.
void Advance(Columns& c, size_t k, float dt) {
  Vector4x3 heading = c.Heading(k);
  const Float4 squared = Dot(heading, heading);
  heading = heading * Select(squared != Splat(1.0f), UnitScale(Sqrt(squared)), Splat(1.0f));
  const Vector4x3 velocity = heading * Load(c.speed + k);
  c.SetHeading(k, heading);
  c.SetPosition(k, c.Position(k) + velocity * Splat(dt));
}

// On the ground: an approaching boid bounces off along the normal with
// Restitution, unless it would be back within a step (then it stays on the
// ground, so that it settles), and the sliding part of its velocity loses
// Kinetic times the weight's normal share per second, stopping at zero. Both
// are accelerations, so BoidMass cancels and may be 0. Gives the new
// velocity and its length.
Vector4x3 Land(const Vector4x3& velocity, const Vector4x3& normal, const FallRules& rules, Float4& speed) {
  const Float4 zero = Splat(0.0f), dt = Splat(rules.dt);
  const Float4 pressing = Abs(Dot(Splat(rules.gravity), normal));
  const Float4 intoGround = Dot(velocity, normal);
  Float4 bounce = Splat(-rules.restitution) * intoGround;
  bounce = Select(bounce <= pressing * dt, zero, bounce);
  const Vector4x3 bounced = Select(intoGround < zero, velocity + normal * (bounce - intoGround), velocity);
  const Vector4x3 slide = bounced - normal * Dot(bounced, normal);
  const Float4 slideSpeed = Sqrt(Dot(slide, slide));
  const Float4 slowed = slideSpeed - Splat(rules.kinetic) * pressing * dt;
  const Float4 kept = Select(slowed > zero, slowed, zero);  // fmax(0, slowed) for these values
  const Vector4x3 result = Select(slideSpeed > zero, bounced + slide * (kept / slideSpeed - Splat(1.0f)), bounced);
  speed = Sqrt(Dot(result, result));
  return result;
}

// A still boid whose height over the ground is between 0 and its resting
// height is on the ground whatever the slope (its distance from the tangent
// plane is at most that height), and staying still it stays there. Any
// other boid falls while the ground's tangent plane under it, through
// (x, h, z), lies farther below than the resting height (its distance is
// n . (0, y - h, 0)), and lands otherwise.
void Settle(Columns& c, size_t k, const FallRules& rules) {
  const Float4 zero = Splat(0.0f), restingHeight = Splat(rules.restingHeight);
  const Float4 y = Load(c.py + k), ground = Load(c.ground + k), speed = Load(c.speed + k);
  const Vector4x3 heading = c.Heading(k);
  const Float4 above = y - ground;
  const Mask4 lying = (speed == zero) & (above >= zero) & (above <= restingHeight);

  Vector4x3 normal = c.Normal(k);
  const Mask4 noNormal = (normal.x == zero) & (normal.y == zero) & (normal.z == zero);
  // Cells never given a normal: level.
  normal = {ZeroWhere(noNormal, normal.x), Select(noNormal, Splat(1.0f), normal.y), ZeroWhere(noNormal, normal.z)};
  const Mask4 falling = ~lying & (normal.y * above > restingHeight);

  const Vector4x3 velocity = heading * speed;
  // Free fall: the weight Gravity * BoidMass over BoidMass, so a massless
  // boid falls like any other.
  const Vector4x3 fallen = velocity + Splat(rules.gravity * rules.dt);
  const Float4 fallSpeed = Sqrt(Dot(fallen, fallen));
  Float4 landSpeed;
  const Vector4x3 landed = Land(velocity, normal, rules, landSpeed);

  Store(c.py + k, Select(falling, y, ground + restingHeight));
  Store(c.speed + k, Select(lying, speed, Select(falling, fallSpeed, landSpeed)));
  // The new heading is the new velocity normalised; a still boid, and one
  // that landed with no speed left, keep theirs.
  const Mask4 keep = lying | (~falling & ~(landSpeed > zero));
  const Vector4x3 moved = Select(falling, fallen, landed);
  const Float4 scale = Select(falling, UnitScale(fallSpeed), Splat(1.0f) / landSpeed);
  c.SetHeading(k, Select(keep, heading, moved * scale));
}

}  // namespace

void DeadBoidComp::Step(float dt) {
  BoidList& dead = mFlock->GetDeadBoids();
  BoidList& spare = BoidPool::Spare();
  BoidList::iterator batch[kBatch];
  Boid* boids[kBatch];
  bool alive[kBatch];
  for (auto it = dead.begin(); it != dead.end();) {
    size_t count = 0;
    for (; count < kBatch && it != dead.end(); ++count, ++it) {
      batch[count] = it;
      boids[count] = *it;
    }
    UpdateBatch(boids, count, alive, dt);
    // Moving the list node itself: releasing a boid allocates nothing. The
    // boids reach the spare pool in list order, as one at a time would.
    for (size_t k = 0; k < count; ++k) {
      if (!alive[k]) spare.splice(spare.end(), dead, batch[k]);
    }
  }
}

bool DeadBoidComp::UpdateBoid(Boid& boid, float dt) {
  Boid* boids[1] = {&boid};
  bool alive[1];
  UpdateBatch(boids, 1, alive, dt);
  return alive[0];
}

void DeadBoidComp::UpdateBatch(Boid* const* boids, size_t count, bool* alive, float dt) const {
  Columns c;
  // The kernels run whole groups of four: the lanes past the batch hold a
  // still boid at the origin, whose results are dropped.
  const size_t lanes = (count + 3) / 4 * 4;
  for (size_t k = 0; k < lanes; ++k) {
    if (k >= count) {
      c.Put(k, Boid());
      continue;
    }
    Boid& boid = *boids[k];
    boid.deadFrames += 1;
    alive[k] = boid.deadFrames <= DeadFrames;
    if (!alive[k]) boid.deadFrames = 0;
    c.Put(k, boid);
  }
  for (size_t k = 0; k < lanes; k += 4) Advance(c, k, dt);
  // Without a terrain a dead boid keeps its velocity and falls no further.
  if (HeightMap::HasData()) {
    HeightMap::SampleMany(lanes, c.px, c.pz, c.ground, c.nx, c.ny, c.nz);
    const FallRules rules{dt, mFlock->DefaultInfo.squaredSeperationDist, Restitution, Kinetic,
                          PhysicsZaxel::Instance()->Gravity};
    for (size_t k = 0; k < lanes; k += 4) Settle(c, k, rules);
  }
  // Only the boids still falling take the results.
  for (size_t k = 0; k < count; ++k) {
    if (alive[k]) c.Take(k, *boids[k]);
  }
}
