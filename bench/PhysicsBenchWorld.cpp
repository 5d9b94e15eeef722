/*
 * Builds a repeatable physics scene from a scenario and a seed, steps it, and folds what happens
 * into 64-bit digests, so a run with the quad tree can be compared with one without it. The
 * constructor clears the file-level contact digest and seeds the random numbers first, then lays
 * the terrain, because bodies, dead boids and plosions are all placed by its height. During a step
 * the moving bodies' collide handlers feed that shared digest, so a second world would clear and
 * mix the first one's figures. StateDigest keeps no such state and hashes the scene afresh on
 * request.
 */
#include "PhysicsBenchWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

#include "physics/HeightMap.h"
#include "physics/PhysicsZaxel.h"
#include "physics/Plosion.h"
#include "physics/QuadTree.h"

namespace bench {

namespace {

constexpr int32_t kGridPoints = 257;
constexpr float kCellSize = 2.5f;
constexpr float kWallInset = 5.0f;
const Vector3 kGravity(0.0f, -30.0f, 0.0f);
constexpr float kMinSpeed = 0.5f;

// The contacts of the one world alive at a time.
Digest gContacts;
uint64_t gContactCount = 0;

CogTypeRegistrar<MovingBody> sMoving("BenchMovingBody");
CogTypeRegistrar<StaticBody> sStatic("BenchStaticBody");
CogTypeRegistrar<DeadFlock> sFlock("BenchDeadFlock");

// The two waves swing by at most 12 and 4 around 20, so the ground stays between 4 and 36;
// Hills(0, 0) is 20.
float Hills(float x, float z) {
  return 20.0f + 12.0f * std::sin(x / 37.0f) * std::cos(z / 53.0f) + 4.0f * std::sin((x + 2.0f * z) / 11.0f);
}

// Leaves Setup to the caller, so that component fields can be filled in first. The cast holds
// because the cog is made from T's own type name.
template <class T>
T* Create(CoreEngine& core, const Vector3& position) {
  T* cog = static_cast<T*>(core.GetCogControl().CreateCog(T::Class().mTypeName));
  cog->Position = position;
  return cog;
}

}  // namespace

void Digest::Add(uint32_t value) {
  // Takes the lowest byte first by shifting, so the result does not depend on the machine's byte
  // order.
  for (int shift = 0; shift < 32; shift += 8) {
    mHash ^= (value >> shift) & 0xffu;
    mHash *= 1099511628211ull;
  }
}

// Hashes the bit pattern, not the number: 0.0f and -0.0f compare equal but give different digests.
void Digest::Add(float value) { Add(std::bit_cast<uint32_t>(value)); }

void Digest::Add(const Vector3& value) {
  Add(value.x);
  Add(value.y);
  Add(value.z);
}

void MovingBody::Collide(Vector3 normal, Vector3 corrected, Vector3 point) {
  gContacts.Add(GetID());
  gContacts.Add(normal);
  gContacts.Add(corrected);
  gContacts.Add(point);
  ++gContactCount;
}

// Both ids go in before Collide adds this body's id again with the three vectors. Counting is left
// to Collide, so an object contact counts once.
void MovingBody::CollideObj(uint32_t otherId, Vector3 normal, Vector3 corrected, Vector3 point) {
  gContacts.Add(GetID());
  gContacts.Add(otherId);
  Collide(normal, corrected, point);
}

void MovingBody::Register(CogClass& type) {
  type.AddComponent<&MovingBody::mobile>(MobileComponent::kCompID);
  type.AddComponent<&MovingBody::collider>(Collider::kCompID);
  type.AddComponent<&MovingBody::mass>(MassComponent::kCompID);
  type.AddComponent<&MovingBody::accelerate>(AccelerateComponent::kCompID);
  type.AddComponent<&MovingBody::bounds>(BoundingVolume::kCompID);
  type.AddComponent<&MovingBody::friction>(FrictionComponent::kCompID);
  type.AddComponent<&MovingBody::quad>(QuadTreeComp::kCompID);
  type.AddFunction("Collide", &MovingBody::Collide);
  type.AddFunction("CollideObj", &MovingBody::CollideObj);
}

// Has no mobile component and no collide functions, so static bodies add nothing to the contact
// digest themselves.
void StaticBody::Register(CogClass& type) {
  type.AddComponent<&StaticBody::collider>(Collider::kCompID);
  type.AddComponent<&StaticBody::mass>(MassComponent::kCompID);
  type.AddComponent<&StaticBody::bounds>(BoundingVolume::kCompID);
  type.AddComponent<&StaticBody::quad>(QuadTreeComp::kCompID);
}

void DeadFlock::Register(CogClass& type) {
  type.AddComponent<&DeadFlock::flock>(FlockController::kCompID);
  type.AddComponent<&DeadFlock::deadBoids>(DeadBoidComp::kCompID);
}

World::World(const Scenario& scenario, bool useQuadTree, unsigned seed) {
  gContacts = Digest();
  gContactCount = 0;
  // Must come before the Add calls, which draw from this generator. None of their draws depends on
  // useQuadTree, so both modes start from the same scene.
  SeedRandom(seed);
  mCore = std::make_unique<CoreEngine>(&mPlatform);
  mCore->mPhysics = CreatePhysicsZaxel();
  PhysicsZaxel& physics = *PhysicsZaxel::Instance();
  physics.Gravity = kGravity;
  physics.MinSpeed = kMinSpeed;
  physics.UseQuadTree = useQuadTree;
  physics.QuadTreeDepth = scenario.quadTreeDepth;
  // Done even when useQuadTree is false, since the bodies are entered in the tree either way and
  // QuadTreeFindsEveryContact queries it.
  QuadTree::Init(static_cast<uint32_t>(scenario.quadTreeDepth));
  BuildTerrain();
  AddBodies(scenario);
  AddDeadBoids(scenario);
  AddPlosions(scenario);
}

// Destroys the core while mPlatform, whose address it was given, and the collider lists still
// exist.
World::~World() { mCore.reset(); }

void World::BuildTerrain() {
  std::vector<float> heights(static_cast<size_t>(kGridPoints) * kGridPoints);
  // Rows run along z: i = 2, j = 1 lands at index 259 and samples x = 5, z = 2.5.
  for (int32_t j = 0; j < kGridPoints; ++j)
    for (int32_t i = 0; i < kGridPoints; ++i) heights[j * kGridPoints + i] = Hills(i * kCellSize, j * kCellSize);
  HeightMap::InitFromHeights(kGridPoints, kGridPoints, kCellSize, heights.data());
  const float w = HeightMap::GetWorldWidth();
  QuadTree::BuildTree(w);
  // Planes are a, b, c, d with normals pointing inward: at x = 20 the first gives 20 - 5 = 15,
  // positive inside the walls.
  PhysicsZaxel::Instance()->mWorldPlanes = {
      {1, 0, 0, -kWallInset}, {-1, 0, 0, w - kWallInset}, {0, 0, 1, -kWallInset}, {0, 0, -1, w - kWallInset}};
}

void World::AddBodies(const Scenario& scenario) {
  const float w = HeightMap::GetWorldWidth();
  for (int i = 0; i < scenario.movingBodies + scenario.staticBodies; ++i) {
    const bool moving = i < scenario.movingBodies;
    // Keeps centres 5 units clear of the walls, as much as the largest radius, so no sphere starts
    // through one.
    float x = RandomFloat(kWallInset + 5.0f, w - kWallInset - 5.0f);
    float z = RandomFloat(kWallInset + 5.0f, w - kWallInset - 5.0f);
    float radius = RandomFloat(1.0f, 5.0f);
    float y = HeightMap::GetHeight(x, z) + radius + (moving ? RandomFloat(0.0f, 20.0f) : 0.0f);
    if (moving) {
      MovingBody* body = Create<MovingBody>(*mCore, {x, y, z});
      body->Velocity = Vector3(RandomFloat(-5, 5), 0.0f, RandomFloat(-5, 5));
      body->bounds.BoundingRadius = radius;
      body->mass.MassVal = RandomFloat(1.0f, 3.0f);
      body->collider.Restitution = 0.5f;
      body->friction.Static = 0.3f;
      body->friction.Kinetic = 0.2f;
      // Runs after the fields above are set; the tree entry follows with the same radius.
      body->Setup(0);
      QuadTree::Update(&body->quad, radius);
      mMoving.push_back(&body->collider);
      mAll.push_back(&body->collider);
    } else {
      StaticBody* body = Create<StaticBody>(*mCore, {x, y, z});
      body->bounds.BoundingRadius = radius;
      body->Setup(0);
      QuadTree::Update(&body->quad, radius);
      mAll.push_back(&body->collider);
    }
  }
}

void World::AddDeadBoids(const Scenario& scenario) {
  DeadFlock* owner = mFlock = Create<DeadFlock>(*mCore, {});
  owner->deadBoids.DeadFrames = static_cast<uint32_t>(scenario.steps) + 1;  // all fall for the whole run
  owner->Setup(0);
  const float w = HeightMap::GetWorldWidth();
  for (int i = 0; i < scenario.deadBoids; ++i) {
    Boid* boid = new Boid;
    float x = RandomFloat(0.0f, w), z = RandomFloat(0.0f, w);
    boid->position = Vector3(x, HeightMap::GetHeight(x, z) + RandomFloat(0.0f, 30.0f), z);
    boid->heading = RandomUnitVector();
    boid->speed = RandomFloat(0.0f, 6.0f);
    owner->flock.GetDeadBoids().push_back(boid);
  }
}

void World::AddPlosions(const Scenario& scenario) {
  const float w = HeightMap::GetWorldWidth();
  for (int i = 0; i < scenario.plosions; ++i) {
    float x = RandomFloat(50.0f, w - 50.0f), z = RandomFloat(50.0f, w - 50.0f);
    CreatePlosion(3.0f, 0.0f, 40.0f, 2.0f, Vector3(x, HeightMap::GetHeight(x, z), z));
  }
}

void World::Step() {
  PhysicsZaxel::Instance()->Step(PhysicsZaxel::kStep);
  mCore->GetCogControl().FlushDestroyed();
}

// Both sides pass the same sphere test, so extra candidates from the tree do no harm and a
// touching collider it misses gives false. Sets make order and repeated candidates irrelevant.
bool World::QuadTreeFindsEveryContact() const {
  std::vector<QuadTreeComp*> candidates;
  Contact contact;
  for (const Collider* a : mMoving) {
    std::set<const Collider*> byTree, byList;
    candidates.clear();
    QuadTree::Query(a->GetQuadTreeComp(), candidates);
    for (const QuadTreeComp* candidate : candidates) {
      const Collider* b = candidate->GetCollider();
      if (b && b != a && a->TestSphere(*b, contact)) byTree.insert(b);
    }
    for (const Collider* b : mAll) {
      if (b != a && a->TestSphere(*b, contact)) byList.insert(b);
    }
    if (byTree != byList) return false;
  }
  return true;
}

uint64_t World::ContactDigest() const { return gContacts.Value(); }
uint64_t World::ContactCount() const { return gContactCount; }

// Depends on list order: mAll holds the moving bodies first, then the static ones, as AddBodies
// created them.
uint64_t World::StateDigest() const {
  Digest digest;
  for (const Collider* collider : mAll) {
    digest.Add(collider->GetBody()->Position);
    digest.Add(collider->GetBody()->Velocity);
  }
  for (const Boid* boid : mFlock->flock.GetDeadBoids()) {
    digest.Add(boid->position);
    digest.Add(boid->heading);
    digest.Add(boid->speed);
  }
  return digest.Value();
}

}  // namespace bench
