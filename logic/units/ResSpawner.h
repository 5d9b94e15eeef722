#pragma once
// The resource spawner: a fixed cog that throws a new resource of a random
// colour into the air every 15 seconds while fewer than 10 of its resources
// exist. The game controller makes it from Data/ResSpawner.xml, calls its
// "Update" once per frame of a match and tells it of its resources ("AddRes"
// when one that names it is made, "RemoveRes" when any resource goes).

#include <cstdint>
#include <set>
#include <string>

#include "Network/NetBuffer.h"
#include "Network/NetUpdateComp.h"
#include "audio/SoundPlayer.h"
#include "graphics/BasicGraphicInfo.h"
#include "graphics/Model.h"
#include "graphics/ParticleSystem.h"
#include "logic/SpawnInfo.h"
#include "logic/units/SelectComp.h"
#include "physics/BoundingVolume.h"
#include "physics/Collider.h"
#include "physics/MassComponent.h"
#include "physics/QuadTreeComp.h"
#include "zaxel/Cog.h"

class ResSpawner : public CogOf<ResSpawner, PositionalCog>, public NetUpdateInterface {
 public:
  static constexpr float kInterval = 15.0f;
  static constexpr int32_t kMaximum = 10;

  static void Register(CogClass& type);
  std::string GetName() const override { return "Resource Spawner"; }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("mModel", mModel);
    a("particles", mParticles);
    a("sound", mSound);
    a("select", mSelect);
    a("mass", mMass);
    a("collider", mCollider);
  }
  // The bounding and quad-tree radius of the model; joins the network
  // updates.
  void Init(uint32_t value) override;
  // The spawn step.
  void Update() override;

  // An empty packet: a spawner never moves.
  NetBuffer GetNetUpdate() override;
  void SetNetUpdate(NetBuffer&) override {}

  // ---- named functions ----
  void OnSelect(uint32_t) {}
  void OnDeselect(uint32_t) {}
  void Create(SpawnInfo record);
  // A resource of this spawner was made, or any resource was removed.
  void AddRes(uint32_t id) { mResources.insert(id); }
  void RemoveRes(uint32_t id) { mResources.erase(id); }
  void SpawnUpdate() { Update(); }

  const std::set<uint32_t>& GetResources() const { return mResources; }
  float GetTimer() const { return mTimer; }

  MassComponent mMass;
  Collider mCollider;
  BoundingVolume mBounds;
  BasicGraphicInfo mInfo;
  QuadTreeComp mQuadTree;
  NetUpdateComp mNetUpdate;
  Model mModel;
  SoundPlayer3D mSound;
  ParticleSystem mParticles;
  SelectComp mSelect;

 private:
  NetBuffer mPacket;
  float mInterval = kInterval;
  // Seconds since the last spawn; stands still while the set is full.
  float mTimer = 0.0f;
  // The living resources this spawner made.
  std::set<uint32_t> mResources;
  int32_t mMaximum = kMaximum;
};
