#pragma once
// The base point: a selectable mark where a queen can turn itself into a
// base.

#include <string>

#include "logic/units/SelectComp.h"
#include "zaxel/Cog.h"

class BasePoint : public CogOf<BasePoint, PositionalCog> {
 public:
  BasePoint();

  static void Register(CogClass& type);
  std::string GetName() const override { return "BaseMarker"; }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("mSelectable", mSelectable);
  }

  SelectComp mSelectable;
};
