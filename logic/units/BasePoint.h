#pragma once
// The base point: a visible, selectable mark where a queen can turn itself
// into a base (the build-base order). It does nothing by itself; it lives
// until a base is built on it.

#include <string>

#include "Network/NetBuffer.h"
#include "Network/NetUpdateComp.h"
#include "graphics/BasicGraphicInfo.h"
#include "graphics/Model.h"
#include "logic/units/SelectComp.h"
#include "zaxel/Cog.h"

class BasePoint : public CogOf<BasePoint, PositionalCog>, public NetUpdateInterface {
 public:
  // Stands here until the game controller places it.
  BasePoint();

  static void Register(CogClass& type);
  std::string GetName() const override { return "BaseMarker"; }
  void WriteXML(XMLWriter& writer) override;
  void ReadXML(XMLReader& reader) override;
  void WriteBinary(BinaryStream& stream) override;
  void ReadBinary(BinaryStream& stream) override;
  template <class A>
  void Fields(A& a) {
    a("mModel", mModel);
    a("mSelectable", mSelectable);
  }
  // Joins the network updates.
  void Init(uint32_t value) override;

  // The motion without a boid count.
  NetBuffer GetNetUpdate() override;
  void SetNetUpdate(NetBuffer& packet) override;

  NetUpdateComp mNetUpdate;
  Model mModel;
  SelectComp mSelectable;
  BasicGraphicInfo mInfo;

 private:
  NetBuffer mPacket;
};
