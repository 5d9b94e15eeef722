#pragma once
// The creep spawn: an invisible point that sends out waves of creeps
// (queens of the neutral player, with some resources) on a budget.

#include <cstdint>
#include <string>

#include "logic/SpawnInfo.h"
#include "zaxel/Cog.h"

class CreepSpawn : public CogOf<CreepSpawn, PositionalCog> {
 public:
  static void Register(CogClass& type);
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("CreepValue", CreepValue);
  }
  // The waves, once per frame of a match on the machine that owns it.
  void Update() override {}

  // Takes the budget and enters the spawn point in the game controller.
  void Create(SpawnInfo record);

  int32_t CreepValue = 0;
  int32_t SpawnID = 0;
};
