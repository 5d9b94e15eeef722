#pragma once
// The physics module: moves every cog that carries physics components. The
// components enter its lists when their cog is set up and leave them when
// they are destroyed. Once per frame it turns the frame time into steps of
// 1/60 s, at most one per frame; a step walks the lists in a fixed order:
// forces, integration, rotation, collisions, dead boids, plosions.

#include <cstdint>
#include <vector>

#include "physics/Plane.h"
#include "zaxel/Zaxel.h"
#include "zaxel/ZaxelMath.h"

class AccelerateComponent;
class AirResistanceComponent;
class Collider;
class DeadBoidComp;
class MobileComponent;
class QuadTreeComp;
class RotateComponent;
namespace Physics {
class Plosion;
}

class PhysicsZaxel : public Zaxel {
 public:
  // One step of simulated time (the float nearest 1/60).
  static constexpr float kStep = 0.016666668f;
  static constexpr const char* kSettingsFile = "Config/Physics.xml";
  // Settings used when Config/Physics.xml lacks them.
  static constexpr bool kDefaultProcess = true;
  static constexpr float kDefaultCollisionEp = 0.001f;
  static constexpr int32_t kDefaultQuadTreeDepth = 5;
  static constexpr bool kDefaultUseQuadTree = true;
  static constexpr float kDefaultMinSpeed = 0.5f;

  PhysicsZaxel();
  ~PhysicsZaxel() override;
  PhysicsZaxel(const PhysicsZaxel&) = delete;
  PhysicsZaxel& operator=(const PhysicsZaxel&) = delete;

  static PhysicsZaxel* Instance();

  // Reads Config/Physics.xml, then initialises the quad tree.
  void Start() override;
  void ShutDown() override;
  void RegisterTypes() override;
  // The fixed step, fed with the game clock's frame time.
  void Update() override;
  void Reset() override;
  const char* GetName() const override { return "Physics Zaxel"; }
  const char* GetTypeName() const override { return "Physics"; }

  // Adds the frame time to the accumulator and runs one step when a whole
  // step is due; true when it stepped. Nothing while Process is false.
  bool Advance(float frameTime);
  // One step of every list, in the fixed order.
  void Step(float dt);
  // Adds 0.33333 v to the velocity of every mobile object's owner.
  void ApplyForceToAll(const Vector3& v);
  float GetAccumulator() const { return mAccumulator; }

  // The developer console's switches ("physics", "qtree",
  // "ApplyUpwardForce"); the toggles print and return the new state.
  bool TogglePhysics();
  bool ToggleQuadTree();
  void ApplyUpwardForce();

  // Clears the height map and the quad tree (the core's shutdown).
  static void ClearSpatialData();

  // ---- the lists, entered and left by the components themselves ----
  void AddMobile(MobileComponent* mobile);
  void RemoveMobile(MobileComponent* mobile);
  void AddCollider(Collider* collider, bool moving);
  void RemoveCollider(Collider* collider, bool moving);
  void AddAccelerate(AccelerateComponent* accelerate);
  void RemoveAccelerate(AccelerateComponent* accelerate);
  void AddAirResistance(AirResistanceComponent* air);
  void RemoveAirResistance(AirResistanceComponent* air);
  void AddRotate(RotateComponent* rotate);
  void RemoveRotate(RotateComponent* rotate);
  void AddDeadBoid(DeadBoidComp* deadBoid);
  void RemoveDeadBoid(DeadBoidComp* deadBoid);
  void AddPlosion(Physics::Plosion* plosion);
  void RemovePlosion(Physics::Plosion* plosion);

  const std::vector<MobileComponent*>& GetMobiles() const { return mMobiles; }
  const std::vector<Collider*>& GetMovingColliders() const { return mMovingColliders; }
  const std::vector<Collider*>& GetStaticColliders() const { return mStaticColliders; }
  const std::vector<AccelerateComponent*>& GetAccelerates() const { return mAccelerates; }
  const std::vector<AirResistanceComponent*>& GetAirResistances() const { return mAirResistances; }
  const std::vector<RotateComponent*>& GetRotates() const { return mRotates; }
  const std::vector<DeadBoidComp*>& GetDeadBoidComps() const { return mDeadBoids; }
  const std::vector<Physics::Plosion*>& GetPlosions() const { return mPlosions; }

  // Storage the step reuses, so that stepping allocates nothing once warm.
  std::vector<QuadTreeComp*>& ColliderCandidates() { return mColliderCandidates; }
  std::vector<QuadTreeComp*>& PlosionCandidates() { return mPlosionCandidates; }
  std::vector<Plane>& TerrainPlanes() { return mTerrainPlanes; }

  // ---- the world and the settings ----
  // The world's walls, set by the game logic when a level loads.
  std::vector<Plane> mWorldPlanes;
  Vector3 wind;
  bool Process = kDefaultProcess;
  float CollisionEp = kDefaultCollisionEp;
  Vector3 Gravity;
  int32_t QuadTreeDepth = kDefaultQuadTreeDepth;
  bool UseQuadTree = kDefaultUseQuadTree;
  // Squared speed below which an object that hit the terrain comes to rest.
  float MinSpeed = kDefaultMinSpeed;

 private:
  void CheckQuadTreeDepth(int32_t previous);
  void StepPlosions(float dt);
  void FreeLists();

  std::vector<MobileComponent*> mMobiles;
  std::vector<Collider*> mMovingColliders;
  std::vector<Collider*> mStaticColliders;
  std::vector<AccelerateComponent*> mAccelerates;
  std::vector<AirResistanceComponent*> mAirResistances;
  std::vector<RotateComponent*> mRotates;
  std::vector<DeadBoidComp*> mDeadBoids;
  std::vector<Physics::Plosion*> mPlosions;
  float mAccumulator = 0.0f;

  std::vector<Physics::Plosion*> mPlosionPass;
  std::vector<QuadTreeComp*> mColliderCandidates;
  std::vector<QuadTreeComp*> mPlosionCandidates;
  std::vector<Plane> mTerrainPlanes;
};

// Creates the module and makes it the process-wide instance.
Zaxel* CreatePhysicsZaxel();
