#pragma once
// The resource: a rock of one of four colours that queens gather and
// consume at their bases. The game controller makes it from
// Data/RockRez.xml, then calls its "Create" with the spawn record.

#include <cstdint>
#include <string>

#include "logic/SpawnInfo.h"
#include "logic/units/Gatherable.h"
#include "logic/units/SelectComp.h"
#include "zaxel/Cog.h"

class Resource : public CogOf<Resource, PositionalCog> {
 public:
  static void Register(CogClass& type);
  // The display name of the colour.
  std::string GetName() const override;
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("select", mSelect);
    a("gather", mGather);
  }
  void Init(uint32_t value) override;

  // Takes the colour and the worth of the spawn record.
  void Create(SpawnInfo record);

  SelectComp mSelect;
  Gatherable mGather;
};
