#pragma once
// What the physics tests share: a scratch game folder with a settings file,
// an engine host with the real physics module, the test cog types and small
// terrain fixtures.

#include <cstdint>
#include <string>
#include <vector>

#include "ai/FlockController.h"
#include "physics/AccelerateComponent.h"
#include "physics/AirResistanceComponent.h"
#include "physics/BoundingVolume.h"
#include "physics/Collider.h"
#include "physics/DeadBoidComp.h"
#include "physics/FrictionComponent.h"
#include "physics/MassComponent.h"
#include "physics/MobileComponent.h"
#include "physics/PhysicsZaxel.h"
#include "physics/QuadTreeComp.h"
#include "physics/RotateComponent.h"
#include "support/EngineHost.h"
#include "zaxel/Cog.h"

namespace physics_test {

// A settings document around the given values of the "serializable" element.
std::string SettingsDocument(const std::string& values);
// Every key: gravity (0, -10, 0), depth 5, the quad tree on, MinSpeed 0.25.
std::string StandardSettings();
std::string ReadFile(const std::string& path);

// A fresh working directory holding Config/Physics.xml, for the object's life.
class ScopedGameDir {
 public:
  explicit ScopedGameDir(const std::string& settings);

 private:
  test::ScratchDir mScratch;
};

// One contact reported to a test cog.
struct Hit {
  uint32_t otherId = 0;
  Vector3 normal;
  Vector3 corrected;
  Vector3 point;
};

// Every physics component; reports what it is told.
class Body : public CogOf<Body, PositionalCog> {
 public:
  static void Register(CogClass& type);
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void Collide(Vector3 normal, Vector3 corrected, Vector3 point);
  void CollideObj(uint32_t otherId, Vector3 normal, Vector3 corrected, Vector3 point);

  MobileComponent mobile;
  Collider collider;
  MassComponent mass;
  AccelerateComponent accelerate;
  BoundingVolume bounds;
  FrictionComponent friction;
  AirResistanceComponent air;
  RotateComponent rotate;
  QuadTreeComp quad;
  std::vector<Hit> terrainHits;
  std::vector<Hit> objectHits;
};

// A collider that is hit but never moves.
class StaticBody : public CogOf<StaticBody, PositionalCog> {
 public:
  static void Register(CogClass& type);
  Collider collider;
  MassComponent mass;
  BoundingVolume bounds;
  QuadTreeComp quad;
};

// A moving point with no quad-tree entry.
class PointMass : public CogOf<PointMass, PositionalCog> {
 public:
  static void Register(CogClass& type);
  MobileComponent mobile;
  MassComponent mass;
};

// A flock whose killed boids fall.
class FlockOwner : public CogOf<FlockOwner, PositionalCog> {
 public:
  static void Register(CogClass& type);
  FlockController flock;
  DeadBoidComp deadBoids;
};

// A dead-boid component without a flock.
class LoneDeadBoid : public CogOf<LoneDeadBoid, PositionalCog> {
 public:
  static void Register(CogClass& type);
  DeadBoidComp deadBoids;
};

// A started engine with the real physics module and stand-ins for the rest.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(const std::string& settings = StandardSettings());

  PhysicsZaxel& physics() { return *PhysicsZaxel::Instance(); }
  CogControl& cogs() { return host.core->GetCogControl(); }
  bool ConsoleHas(const std::string& line) const;

  // Creates a cog of the type at the position, lets the caller adjust it and
  // sets it up.
  template <class T, class Adjust>
  T* Make(const Vector3& position, Adjust adjust) {
    T* cog = static_cast<T*>(cogs().CreateCog(T::Class().mTypeName));
    cog->Position = position;
    adjust(*cog);
    cog->Setup(0);
    return cog;
  }
  template <class T>
  T* Make(const Vector3& position) {
    return Make<T>(position, [](T&) {});
  }

  // Steps the module n times with the fixed step.
  void Step(int n = 1);

  ScopedGameDir dir;
  test::EngineHost host;
};

// Level ground of the given height: width x width points 2.5 apart.
void FlatGround(int32_t width, float height);

}  // namespace physics_test
