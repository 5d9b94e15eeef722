/*
 * Runs the physics simulation over lists of raw component pointers, which it does not own. Start
 * loads the settings and sizes the quad tree; after that, Update passes the frame time to Advance,
 * which gathers it and calls Step when a full step is due. Step walks the lists in an order that
 * matters, because each pass works on what the earlier ones left in the bodies. Components reach
 * the module through the instance pointer, which is null before creation and after destruction, so
 * they test it first.
 */
#include "physics/PhysicsZaxel.h"

#include <string>

#include "physics/AccelerateComponent.h"
#include "physics/AirResistanceComponent.h"
#include "physics/BoundingVolume.h"
#include "physics/Collider.h"
#include "physics/DeadBoidComp.h"
#include "physics/FrictionComponent.h"
#include "physics/HeightMap.h"
#include "physics/MassComponent.h"
#include "physics/MobileComponent.h"
#include "physics/PhysicsSettings.h"
#include "physics/Plosion.h"
#include "physics/QuadTree.h"
#include "physics/QuadTreeComp.h"
#include "physics/RotateComponent.h"
#include "zaxel/CoreEngine.h"
#include "zaxel/ZaxelTemplates.h"

namespace {

PhysicsZaxel* gInstance = nullptr;

// The share of ApplyForceToAll's vector that reaches each velocity.
constexpr float kForceShare = 0.33333f;
const Vector3 kUpwardForce(0.0f, 100.0f, 0.0f);

// Swapping with an empty temporary releases the capacity as well, which clear() would keep. Where
// the elements are pointers, the objects behind them are not deleted.
template <class T>
void FreeList(std::vector<T>& list) {
  std::vector<T>().swap(list);
}

}  // namespace

PhysicsZaxel::PhysicsZaxel() = default;

PhysicsZaxel::~PhysicsZaxel() {
  FreeLists();
  // Components destroyed after the module find null here and skip their removal. The test keeps a
  // newer instance in place if one was created meanwhile.
  if (gInstance == this) gInstance = nullptr;
}

PhysicsZaxel* PhysicsZaxel::Instance() { return gInstance; }

Zaxel* CreatePhysicsZaxel() {
  gInstance = new PhysicsZaxel();
  return gInstance;
}

void PhysicsZaxel::Start() {
  // Taken before the file is read, so that a depth below 1 can be undone.
  int32_t previousDepth = QuadTreeDepth;
  XMLReader reader;
  reader.Open(kSettingsFile);
  ReadPhysicsSettings(reader, *this);
  reader.Close();
  // Must come before the cast below: a negative depth would turn into a huge unsigned one.
  CheckQuadTreeDepth(previousDepth);
  QuadTree::Init(static_cast<uint32_t>(QuadTreeDepth));
}

// Too small a depth is refused, but too large a one is capped. Example: with the default of 5 in
// place, a file value of 0 leaves 5, while a value above kMaxDepth becomes kMaxDepth.
void PhysicsZaxel::CheckQuadTreeDepth(int32_t previous) {
  if (QuadTreeDepth < 1) {
    GetConsole().AddLine("Physics: QuadTreeDepth " + std::to_string(QuadTreeDepth) + " refused, keeping " +
                         std::to_string(previous));
    QuadTreeDepth = previous;
  } else if (QuadTreeDepth > static_cast<int32_t>(QuadTree::kMaxDepth)) {
    GetConsole().AddLine("Physics: QuadTreeDepth " + std::to_string(QuadTreeDepth) + " capped at " +
                         std::to_string(QuadTree::kMaxDepth));
    QuadTreeDepth = static_cast<int32_t>(QuadTree::kMaxDepth);
  }
}

// Leaves mWorldPlanes alone, as it is filled by the game logic and not by components; FreeLists
// drops it too.
void PhysicsZaxel::ShutDown() {
  FreeList(mMobiles);
  FreeList(mMovingColliders);
  FreeList(mStaticColliders);
  FreeList(mAccelerates);
  FreeList(mRotates);
  FreeList(mAirResistances);
  FreeList(mDeadBoids);
  FreeList(mPlosions);
}

void PhysicsZaxel::FreeLists() {
  ShutDown();
  FreeList(mWorldPlanes);
}

void PhysicsZaxel::Reset() { FreeLists(); }

void PhysicsZaxel::RegisterTypes() {
  // The registry is handed the addresses of these creators; being static, they stay valid after
  // this function returns.
  static ComponentCreatorOf<MobileComponent> sMobile;
  static ComponentCreatorOf<Collider> sCollider;
  static ComponentCreatorOf<MassComponent> sMass;
  static ComponentCreatorOf<AccelerateComponent> sAccelerate;
  static ComponentCreatorOf<BoundingVolume> sBoundingVolume;
  static ComponentCreatorOf<FrictionComponent> sFriction;
  static ComponentCreatorOf<AirResistanceComponent> sAirResistance;
  static ComponentCreatorOf<RotateComponent> sRotate;
  static ComponentCreatorOf<DeadBoidComp> sDeadBoid;
  static ComponentCreatorOf<QuadTreeComp> sQuadTree;
  CompControl& registry = CoreEngine::Instance()->GetCompControl();
  registry.RegisterComp(MobileComponent::kCompID, &sMobile);
  registry.RegisterComp(Collider::kCompID, &sCollider);
  registry.RegisterComp(MassComponent::kCompID, &sMass);
  registry.RegisterComp(AccelerateComponent::kCompID, &sAccelerate);
  registry.RegisterComp(BoundingVolume::kCompID, &sBoundingVolume);
  registry.RegisterComp(FrictionComponent::kCompID, &sFriction);
  registry.RegisterComp(AirResistanceComponent::kCompID, &sAirResistance);
  registry.RegisterComp(RotateComponent::kCompID, &sRotate);
  registry.RegisterComp(DeadBoidComp::kCompID, &sDeadBoid);
  registry.RegisterComp(QuadTreeComp::kCompID, &sQuadTree);
}

void PhysicsZaxel::Update() {
  CoreEngine* core = CoreEngine::Instance();
  if (!core) return;
  Advance(static_cast<float>(core->GetFrameTimer().GetFrameTime()));
}

// Time that passes while Process is false is not gathered, so switching physics back on brings no
// backlog. Example: from an empty accumulator, a frame of 0.04 s runs one step and leaves about
// 0.0233; a next frame of 0.005 s makes 0.0283, which runs another and leaves about 0.0117.
bool PhysicsZaxel::Advance(float frameTime) {
  if (!Process) return false;
  mAccumulator += frameTime;
  if (mAccumulator < kStep) return false;
  // Never more than one step a frame: the rest waits in the accumulator.
  mAccumulator -= kStep;
  Step(kStep);
  return true;
}

void PhysicsZaxel::Step(float dt) {
  // By index, re-reading the size: a named function sent during the step may
  // create cogs, whose components are appended.
  for (size_t i = 0; i < mAccelerates.size(); ++i) mAccelerates[i]->Step();
  for (size_t i = 0; i < mAirResistances.size(); ++i) mAirResistances[i]->Step();
  // This pass uses up each Force and then overwrites it with damping, so forces meant for this
  // step must be in place before it. What is added to Force later counts toward the next step.
  for (size_t i = 0; i < mMobiles.size(); ++i) mMobiles[i]->Step(dt);
  for (size_t i = 0; i < mRotates.size(); ++i) mRotates[i]->Step(dt);
  // Runs after integration, so it sees the new positions. The static colliders have no pass of
  // their own.
  for (size_t i = 0; i < mMovingColliders.size(); ++i) mMovingColliders[i]->Step();
  for (size_t i = 0; i < mDeadBoids.size(); ++i) mDeadBoids[i]->Step(dt);
  // Velocities changed by plosions first move their bodies in the next step's integration.
  StepPlosions(dt);
}

void PhysicsZaxel::StepPlosions(float dt) {
  // Each plosion present now is stepped exactly once; removing an ended one
  // from the list cannot make the pass skip or repeat another.
  mPlosionPass.assign(mPlosions.begin(), mPlosions.end());
  CoreEngine* core = CoreEngine::Instance();
  for (Physics::Plosion* plosion : mPlosionPass) {
    // A plosion created during the pass is not in the copy and gets its first step next time.
    if (plosion->Step(dt)) continue;
    // Taken off the list here, so that the list does not depend on when DestroyCog runs the
    // destructor, or on there being a core at all.
    RemoveElement(mPlosions, plosion);
    if (core) core->GetCogControl().DestroyCog(plosion);
  }
  // Drops the pointers, some of which may now be stale, but keeps the capacity for the next step.
  mPlosionPass.clear();
}

// Changes velocities directly, so neither mass nor the step length plays a part. ApplyUpwardForce,
// with 100 upward, adds about 33.3 to each y velocity.
void PhysicsZaxel::ApplyForceToAll(const Vector3& v) {
  const Vector3 change = v * kForceShare;
  for (MobileComponent* mobile : mMobiles) {
    if (PositionalCog* body = mobile->GetBody()) body->Velocity += change;
  }
}

bool PhysicsZaxel::TogglePhysics() {
  Process = !Process;
  GetConsole().AddLine(Process ? "Physics Enabled" : "Physics Disabled");
  return Process;
}

// The tree is not cleared when switched off, and mobiles go on moving their entries in it.
// Plosion::Step then goes through the whole mobile list instead of querying the tree.
bool PhysicsZaxel::ToggleQuadTree() {
  UseQuadTree = !UseQuadTree;
  GetConsole().AddLine(UseQuadTree ? "QuadTree Enabled" : "QuadTree Disabled");
  return UseQuadTree;
}

void PhysicsZaxel::ApplyUpwardForce() { ApplyForceToAll(kUpwardForce); }

// Uses no member of the module, so it can be called without an instance.
void PhysicsZaxel::ClearSpatialData() {
  HeightMap::Clear();
  QuadTree::Clear();
}

// None of the Add methods looks for duplicates: a component added twice would be stepped twice in
// each step.
void PhysicsZaxel::AddMobile(MobileComponent* mobile) { mMobiles.push_back(mobile); }
void PhysicsZaxel::RemoveMobile(MobileComponent* mobile) { RemoveElement(mMobiles, mobile); }

void PhysicsZaxel::AddCollider(Collider* collider, bool moving) {
  (moving ? mMovingColliders : mStaticColliders).push_back(collider);
}

// The flag must be the one given to AddCollider, or the wrong list is searched.
void PhysicsZaxel::RemoveCollider(Collider* collider, bool moving) {
  RemoveElement(moving ? mMovingColliders : mStaticColliders, collider);
}

void PhysicsZaxel::AddAccelerate(AccelerateComponent* accelerate) { mAccelerates.push_back(accelerate); }
void PhysicsZaxel::RemoveAccelerate(AccelerateComponent* accelerate) { RemoveElement(mAccelerates, accelerate); }
void PhysicsZaxel::AddAirResistance(AirResistanceComponent* air) { mAirResistances.push_back(air); }
void PhysicsZaxel::RemoveAirResistance(AirResistanceComponent* air) { RemoveElement(mAirResistances, air); }
void PhysicsZaxel::AddRotate(RotateComponent* rotate) { mRotates.push_back(rotate); }
void PhysicsZaxel::RemoveRotate(RotateComponent* rotate) { RemoveElement(mRotates, rotate); }
void PhysicsZaxel::AddDeadBoid(DeadBoidComp* deadBoid) { mDeadBoids.push_back(deadBoid); }
void PhysicsZaxel::RemoveDeadBoid(DeadBoidComp* deadBoid) { RemoveElement(mDeadBoids, deadBoid); }
void PhysicsZaxel::AddPlosion(Physics::Plosion* plosion) { mPlosions.push_back(plosion); }
void PhysicsZaxel::RemovePlosion(Physics::Plosion* plosion) { RemoveElement(mPlosions, plosion); }
