#pragma once
// The base: a player's fixed unit, which holds boids, defends itself and
// builds queens. The game controller makes it from Data/BaseBase.xml, then
// calls its "Create" with the spawn record.

#include <cstdint>
#include <string>

#include "ai/FlockController.h"
#include "logic/SpawnInfo.h"
#include "logic/units/SelectComp.h"
#include "logic/units/UnitComp.h"
#include "zaxel/Cog.h"

class Base : public CogOf<Base, PositionalCog> {
 public:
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

  void Create(SpawnInfo record);

  FlockController mFlock;
  SelectComp mSelect;
  UnitComp mUnit;
};
