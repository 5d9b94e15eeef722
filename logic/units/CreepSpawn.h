#pragma once
// The creep spawn: an invisible point that sends out waves of creeps
// (queens of the neutral player, with some resources among them) on a
// budget, "CreepValue". A new wave is due when the creeps it keeps track of
// are worth less than half the budget, after a delay that starts at 120
// seconds again after each wave. It guides its queens: an idle one that
// strayed is sent home, an attacked one turns on its attacker.

#include <cstdint>
#include <set>
#include <string>

#include "Network/NetBuffer.h"
#include "Network/NetUpdateComp.h"
#include "logic/SpawnInfo.h"
#include "zaxel/Cog.h"

class UnitComp;

class CreepSpawn : public CogOf<CreepSpawn, PositionalCog>, public NetUpdateInterface {
 public:
  static constexpr float kWaveDelay = 120.0f;

  CreepSpawn();

  static void Register(CogClass& type);
  std::string GetName() const override { return "CreepSpawnPoint"; }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("CreepValue", CreepValue);
    a("SpawnDelay", SpawnDelay);
    a("BaseLocation", BaseLocation);
    a("SpawnID", SpawnID);
  }
  // Joins the network updates.
  void Init(uint32_t value) override;
  // The spawn step, once per frame of a match on the machine that owns the
  // game: counts and guides the creeps, and sends a wave when it is due.
  void Update() override;

  // The motion without a boid count.
  NetBuffer GetNetUpdate() override;
  void SetNetUpdate(NetBuffer& packet) override;

  // Takes the budget and enters the spawn point in the game controller.
  void Create(SpawnInfo record);
  // A creep of one of this point's waves came into being (the game
  // controller's creation hands it over): a queen or a resource.
  void AddCreep(uint32_t id, int32_t kind);
  // A wave with the budget.
  void SendWave(int32_t budget);

  const std::set<uint32_t>& GetQueens() const { return mQueens; }
  const std::set<uint32_t>& GetResources() const { return mResources; }

  int32_t CreepValue = 0;
  bool BaseLocation = false;
  int32_t SpawnID = 0;
  // Seconds left until the next wave may go out.
  float SpawnDelay = 0.0f;
  NetUpdateComp mNetUpdate;

 private:
  void Guide(UnitComp& unit);
  // A spawn record of this point: neutral, linked to its index.
  SpawnInfo CreepRecord(int32_t kind) const;

  NetBuffer mPacket;
  // The creeps by cog id; each is looked up again at every step, and one
  // whose cog is gone leaves the table.
  std::set<uint32_t> mQueens;
  std::set<uint32_t> mResources;
};
