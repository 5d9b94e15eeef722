#pragma once
// The queen: the player's mobile unit, a cog that leads a flock of boids,
// takes orders, fights, gathers and founds bases. The game controller makes
// it from Data/BaseQueen.xml and the file of its type, then calls its
// "Create" with the spawn record.

#include <cstdint>
#include <string>

#include "ai/FlockController.h"
#include "logic/SpawnInfo.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "zaxel/Cog.h"

class Queen : public CogOf<Queen, PositionalCog> {
 public:
  enum Type : int32_t { kAgressive = 0, kDefensive = 1, kIntelligent = 2 };

  static void Register(CogClass& type);
  std::string GetName() const override { return mSelect.ObjectName; }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("mFlock", mFlock);
    a("select", mSelect);
  }
  void Init(uint32_t value) override;

  // Takes the type, the owner and the strength of the spawn record.
  void Create(SpawnInfo record);

  FlockController mFlock;
  SelectComp mSelect;
  UnitComp mUnit;
  int32_t mQueenType = kAgressive;
  int32_t mKills = 0;
};
