#pragma once
// The queen: the player's mobile unit, a cog that leads a flock of boids
// (nanites), hovers over the terrain, takes orders by named function,
// fights, gathers and consumes resources and founds bases through its unit
// actions. The game controller makes it from Data/BaseQueen.xml and the
// file of its type (Data/QueenAgr.xml, QueenDef.xml, QueenInt.xml), then
// calls its "Create" with the spawn record.
//
// Queen.cpp holds the cog (streams, set-up, creation, update, selection,
// network update), QueenCombat.cpp its fighting and boid bookkeeping,
// QueenOrders.cpp the orders that become unit actions.

#include <cstdint>
#include <string>
#include <vector>

#include "Network/NetBuffer.h"
#include "Network/NetUpdateComp.h"
#include "ai/Attachable.h"
#include "ai/FlockController.h"
#include "ai/Traveler.h"
#include "audio/SoundPlayer.h"
#include "graphics/BasicGraphicInfo.h"
#include "graphics/BoidRender.h"
#include "graphics/Model.h"
#include "graphics/ParticleSystem.h"
#include "logic/SpawnInfo.h"
#include "logic/units/AbilityInfo.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "logic/units/UnitInterface.h"
#include "physics/AccelerateComponent.h"
#include "physics/AirResistanceComponent.h"
#include "physics/BoundingVolume.h"
#include "physics/Collider.h"
#include "physics/DeadBoidComp.h"
#include "physics/FrictionComponent.h"
#include "physics/MassComponent.h"
#include "physics/MobileComponent.h"
#include "physics/QuadTreeComp.h"
#include "zaxel/Cog.h"

class Queen : public CogOf<Queen, PositionalCog>, public UnitInterface, public NetUpdateInterface {
 public:
  enum Type : int32_t { kAgressive = 0, kDefensive = 1, kIntelligent = 2 };
  // Particle emitters of the queen's particle system file.
  static constexpr size_t kShotEmitter = 2;
  static constexpr size_t kBurstEmitter = 3;
  static constexpr size_t kSparkEmitter = 4;
  static constexpr size_t kSmokeEmitter = 5;
  // Flock groups: the free swarm, the group covering a mesh, the attackers.
  static constexpr int kSwarm = 0;
  static constexpr int kCover = 1;
  static constexpr int kAttackers = 2;
  static constexpr float kHoverHeight = 25.0f;
  static constexpr float kDeathDelay = 5.0f;

  // Values shared by every queen of the program.
  struct SharedCombat {
    float orbDrain = 0.0f;
    float stealDoDamage = 0.0f;
    float stealAttack = 0.0f;
    float stealTakeDamage = 0.0f;
    // Damage not yet enough to finish a boid is carried to the next call.
    float healthRemainder = 1.0f;
  };
  static SharedCombat& Shared();

  Queen() = default;
  Queen(const Queen&) = delete;
  Queen& operator=(const Queen&) = delete;

  static void Register(CogClass& type);
  // Every file the queen types name in code: shot textures and sounds.
  static std::vector<std::string> NamedFiles();
  // The selection component's ObjectName.
  std::string GetName() const override { return mSelect.ObjectName; }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The thirteen stored components, in stream order.
  template <class A>
  void Fields(A& a) {
    a("queenModel", mModel);
    a("mFlock", mFlock);
    a("boidRender", mBoidRender);
    a("particles", mParticles);
    a("deadBoids", mDeadBoids);
    a("sound", mSound);
    a("select", mSelect);
    a("mass", mMass);
    a("collider", mCollider);
    a("friction", mFriction);
    a("accelerate", mAccelerate);
    a("air", mAir);
    a("abilityInfo", mAbilityInfo);
  }
  // The queen's kind, unit links, idle order, flock groups, sounds, radius
  // and network registration.
  void Init(uint32_t value) override;

  // ---- UnitInterface (the combat in QueenCombat.cpp) ----
  void Create(SpawnInfo record) override;
  void DoDamage(float damage, UnitComp* target) override;
  void Attack(float damage, UnitComp* target) override;
  void TakeDamage(DamageMap damage) override;
  // Also the cog's update: the hover and the defensive orb's drain.
  void Update() override;
  void AddBoids(int32_t n) override;
  void KillBoids(int32_t n) override;
  void KillAllBoids() override;
  std::string GetInfoText() override;

  // ---- NetUpdateInterface: layout A ----
  NetBuffer GetNetUpdate() override;
  void SetNetUpdate(NetBuffer& packet) override;

  // ---- named functions ----
  void OnSelect(int32_t player);
  void OnDeselect(int32_t player);
  void ConsumeResponse(Vector3 point);
  // Orders (QueenOrders.cpp).
  void AttackOrder(uint32_t target);
  void Suicide(uint32_t target);
  void Move(Vector3 point);
  void Gather(uint32_t target);
  void Ability() {}
  void UpgradeAbility() {}
  void UpgradeModifier() {}
  void Stop();
  void BuildBase(uint32_t basePoint);
  void Transfer(uint32_t target);
  void UseDefOrb();
  void Consume(uint32_t target);
  void Fold(Vector3 point);
  void AddKill() { ++mKills; }
  // "TakeDamage" and "DoDamage" by name carry ids, never a map or a
  // pointer: the damage is recorded as the unit component records it.
  void TakeDamageFrom(uint32_t attacker, float amount);
  void DoDamageTo(float amount, uint32_t target);

  // The burst of a killed boid: sparks and a flash at the point.
  void Burst(const Vector3& position);
  // One boid of the group dies (a hurled boid past its target).
  void KillSingleBoid(int position, int group);

  int32_t GetQueenType() const { return mQueenType; }
  int32_t GetKills() const { return mKills; }
  int32_t GetPlayerNumber() const { return mSelect.player; }

  NetBuffer mNetBuffer;
  NetUpdateComp mNetUpdate;
  MassComponent mMass;
  MobileComponent mMobile;
  Collider mCollider;
  FrictionComponent mFriction;
  AirResistanceComponent mAir;
  AccelerateComponent mAccelerate;
  BoundingVolume mBoundingVolume;
  BasicGraphicInfo mGraphicInfo;
  QuadTreeComp mQuadTree;
  Attachable mAttachable;
  Model mModel;
  FlockController mFlock;
  BoidRender mBoidRender;
  DeadBoidComp mDeadBoids;
  Traveler mTraveler;
  SoundPlayer3D mSound;
  ParticleSystem mParticles;
  SelectComp mSelect;
  UnitComp mUnit;
  AbilityInfo mAbilityInfo;
  int32_t mQueenType = kAgressive;
  int32_t mKills = 0;

 private:
  // The type rules of DoDamage and Attack: the damage to record.
  float ApplyTypeRules(float damage, UnitComp& target, float& steal);
  // Moves whole boids from the other flock's groups into group 0.
  void StealBoids(FlockController& from, float& steal);
  void PlayAttackSound();
  void EmitShots(float frameTime);
  void Die();
  void DrainOrb(float frameTime);
  // The group's boids; the group is made when it is missing.
  BoidList& GroupBoids(int group);
  // Posts to the game controller's channel.
  void ReportBoids(const char* function, int32_t count);
};
