#pragma once
// The base: a player's home unit, with a swarm of boids it regenerates
// slowly and loses to attacks. It builds a queen whenever its player has
// gathered three resources of one colour, an emergency queen (slowly, and
// losing its protection meanwhile) when the player's last queen is gone,
// and runs the player's upgrades. It is protected except while it builds a
// queen. When an attack takes its last boid it explodes and is removed
// three seconds later. The game controller makes it from Data/BaseBase.xml,
// then calls its "Create" with the spawn record.

#include <cstdint>
#include <string>
#include <vector>

#include "Network/NetBuffer.h"
#include "Network/NetUpdateComp.h"
#include "ai/Attachable.h"
#include "ai/FlockController.h"
#include "audio/SoundPlayer.h"
#include "graphics/BasicGraphicInfo.h"
#include "graphics/BoidRender.h"
#include "graphics/Model.h"
#include "graphics/ParticleSystem.h"
#include "logic/SpawnInfo.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "logic/units/UnitInterface.h"
#include "physics/BoundingVolume.h"
#include "physics/Collider.h"
#include "physics/DeadBoidComp.h"
#include "physics/MassComponent.h"
#include "physics/QuadTreeComp.h"
#include "zaxel/Cog.h"

class Base : public CogOf<Base, PositionalCog>, public UnitInterface, public NetUpdateInterface {
 public:
  static constexpr int32_t kMaxBoids = 25;
  static constexpr float kDeathDelay = 3.0f;
  // Every boid of any base costs this much damage.
  static constexpr float kBoidHealth = 5.0f;
  // Particle emitters of the base's particle file.
  static constexpr size_t kShotEmitter = 2;
  static constexpr size_t kBurstEmitter = 3;
  static constexpr size_t kSparkEmitter = 4;
  static constexpr size_t kSmokeEmitter = 5;
  // Flock groups: the swarm round the base and the formation boids.
  static constexpr int kSwarm = 0;
  static constexpr int kFormation = 1;
  // Animations of the base model: building a queen, and the base made.
  static constexpr int32_t kBuildAnimation = 0;
  static constexpr int32_t kMadeAnimation = 1;

  // Values shared by every base of the program.
  struct SharedCombat {
    float shotClock = 0.0f;
    // Damage not yet enough to finish a boid is kept for the next hit.
    float damageCarry = kBoidHealth;
  };
  static SharedCombat& Shared();

  Base() = default;
  Base(const Base&) = delete;
  Base& operator=(const Base&) = delete;

  static void Register(CogClass& type);
  // Every file the base names in code: its sounds.
  static std::vector<std::string> NamedFiles();
  // The select component's ObjectName ("Base" after Create).
  std::string GetName() const override { return mSelect.ObjectName; }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  // The nine stored components, in stream order.
  template <class A>
  void Fields(A& a) {
    a("baseModel", mModel);
    a("mFlock", mFlock);
    a("boidRender", mBoidRender);
    a("particles", mParticles);
    a("deadBoids", mDeadBoids);
    a("sound", mSound);
    a("select", mSelect);
    a("mass", mMass);
    a("collider", mCollider);
  }
  // Kind, unit links, idle order, flock groups, sounds, radius, network
  // registration; protected.
  void Init(uint32_t value) override;

  // ---- UnitInterface ----
  void Create(SpawnInfo record) override;
  // Shots from the swarm's aiming boids on the shared clock; the damage is
  // recorded on the target.
  void DoDamage(float damage, UnitComp* target) override;
  void Attack(float, UnitComp*) override {}
  // Each boid costs the shared carry's worth of damage; the last one lost
  // makes the base explode.
  void TakeDamage(DamageMap damage) override;
  void Update() override {}
  void AddBoids(int32_t n) override;
  void KillBoids(int32_t n) override;
  void KillAllBoids() override;
  std::string GetInfoText() override;

  // ---- NetUpdateInterface: the motion and the boid count ----
  NetBuffer GetNetUpdate() override;
  void SetNetUpdate(NetBuffer& packet) override;

  // ---- named functions ----
  void OnSelect(uint32_t player);
  void OnDeselect(uint32_t);
  // The burst of a resource that flew into the base.
  void ConsumeResponse(Vector3 point);
  void Stop();
  void Upgrade(uint32_t upgrade);
  void BuildNextQueen();
  void BuildEmergencyQueen();
  // "TakeDamage" and "DoDamage" by name carry ids, never a map or a
  // pointer: the damage is recorded as the unit component records it.
  void TakeDamageFrom(uint32_t attacker, float amount);
  void DoDamageTo(float amount, uint32_t target);
  void UpdateByName() {}

  int32_t GetPlayerNumber() const { return mSelect.player; }

  MassComponent mMass;
  Collider mCollider;
  BoundingVolume mBounds;
  BasicGraphicInfo mInfo;
  QuadTreeComp mQuadTree;
  NetUpdateComp mNetUpdate;
  Model mModel;
  Attachable mAttachable;
  FlockController mFlock;
  BoidRender mBoidRender;
  DeadBoidComp mDeadBoids;
  SoundPlayer3D mSound;
  ParticleSystem mParticles;
  SelectComp mSelect;
  UnitComp mUnit;

 private:
  void Die();
  void ReportBoids(const char* function, int32_t count);

  NetBuffer mPacket;
};
