/*
 * Sets up a placeable, selectable mark and shares its placement over the network. The constructor
 * gives defaults, streaming covers the model and selection components, and Init registers the
 * object as the one its network component asks for updates.
 */
#include "logic/units/BasePoint.h"

#include "logic/units/UnitPacket.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<BasePoint> sRegistrar("BasePoint");

BasePoint::BasePoint() {
  Position = Vector3(128.0f, 20.0f, 128.0f);
  // The selection component is streamed, so a later read can replace what is set here.
  mSelectable.ObjectName = "Base Point";
  mSelectable.kind = SelectComp::kBasePoint;
}

void BasePoint::Register(CogClass& type) {
  type.AddComponent<&BasePoint::mNetUpdate>(NetUpdateComp::kCompID);
  type.AddComponent<&BasePoint::mModel>(Model::kCompID);
  type.AddComponent<&BasePoint::mSelectable>(SelectComp::kCompID);
  type.AddComponent<&BasePoint::mInfo>(BasicGraphicInfo::kCompID);
}

void BasePoint::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void BasePoint::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void BasePoint::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void BasePoint::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void BasePoint::Init(uint32_t) { mNetUpdate.SetNetUpdate(this); }

NetBuffer BasePoint::GetNetUpdate() {
  WritePlacementPacket(mPacket, *this);
  return mPacket;
}

void BasePoint::SetNetUpdate(NetBuffer& packet) {
  UnitPlacement motion;
  // An unreadable packet leaves the mark where it stands.
  if (ReadPlacementPacket(packet, motion)) ApplyPlacement(*this, motion);
}
