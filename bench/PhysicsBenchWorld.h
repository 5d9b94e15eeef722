#pragma once
// The benchmark's scene: a hilly 257 x 257 height map with its four walls,
// moving and static colliders, a flock of falling dead boids and plosions,
// on a core engine that holds only the real physics module.

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/FlockController.h"
#include "physics/AccelerateComponent.h"
#include "physics/BoundingVolume.h"
#include "physics/Collider.h"
#include "physics/DeadBoidComp.h"
#include "physics/FrictionComponent.h"
#include "physics/MassComponent.h"
#include "physics/MobileComponent.h"
#include "physics/QuadTreeComp.h"
#include "support/StubModules.h"
#include "zaxel/Cog.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/Platform.h"

namespace bench {

// FNV-1a over the bits of what it is fed: two runs that agree to the bit
// give the same value.
class Digest {
 public:
  void Add(uint32_t value);
  void Add(float value);
  void Add(const Vector3& value);
  uint64_t Value() const { return mHash; }

 private:
  uint64_t mHash = 14695981039346656037ull;
};

class MovingBody : public CogOf<MovingBody, PositionalCog> {
 public:
  static void Register(CogClass& type);
  // Every contact the collider reports goes into the world's contact digest.
  void Collide(Vector3 normal, Vector3 corrected, Vector3 point);
  void CollideObj(uint32_t otherId, Vector3 normal, Vector3 corrected, Vector3 point);
  MobileComponent mobile;
  Collider collider;
  MassComponent mass;
  AccelerateComponent accelerate;
  BoundingVolume bounds;
  FrictionComponent friction;
  QuadTreeComp quad;
};

class StaticBody : public CogOf<StaticBody, PositionalCog> {
 public:
  static void Register(CogClass& type);
  Collider collider;
  MassComponent mass;
  BoundingVolume bounds;
  QuadTreeComp quad;
};

class DeadFlock : public CogOf<DeadFlock, PositionalCog> {
 public:
  static void Register(CogClass& type);
  FlockController flock;
  DeadBoidComp deadBoids;
};

struct Scenario {
  int movingBodies = 1000;
  int staticBodies = 200;
  int deadBoids = 10000;
  int plosions = 10;
  int steps = 600;
  int32_t quadTreeDepth = 5;
};

class World {
 public:
  World(const Scenario& scenario, bool useQuadTree, unsigned seed);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void Step();
  // Whether, for every moving collider, the quad tree offers exactly the
  // touching colliders that a test against every collider finds.
  bool QuadTreeFindsEveryContact() const;
  // The contacts reported so far, in the order they were reported.
  uint64_t ContactDigest() const;
  uint64_t ContactCount() const;
  // Position and velocity of every body, then position, heading and speed
  // of every dead boid, in list order.
  uint64_t StateDigest() const;

 private:
  void BuildTerrain();
  void AddBodies(const Scenario& scenario);
  void AddDeadBoids(const Scenario& scenario);
  void AddPlosions(const Scenario& scenario);

  test::HeadlessPlatform mPlatform;
  std::unique_ptr<CoreEngine> mCore;
  std::vector<Collider*> mMoving;
  std::vector<Collider*> mAll;
  DeadFlock* mFlock = nullptr;
};

}  // namespace bench
