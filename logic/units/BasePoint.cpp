#include "logic/units/BasePoint.h"

#include "zaxel/BinaryStream.h"

static CogTypeRegistrar<BasePoint> sRegistrar("BasePoint");

BasePoint::BasePoint() {
  Position = Vector3(128.0f, 20.0f, 128.0f);
  mSelectable.ObjectName = "Base Point";
  mSelectable.kind = SelectComp::kBasePoint;
}

void BasePoint::Register(CogClass& type) {
  type.AddComponent<&BasePoint::mSelectable>(SelectComp::kCompID);
}

void BasePoint::WriteXML(XMLWriter& writer) {
  PositionalCog::WriteXML(writer);
  writer.Write("mSelectable", mSelectable);
}

void BasePoint::ReadXML(XMLReader& reader) {
  PositionalCog::ReadXML(reader);
  reader.Read("mSelectable", mSelectable);
}

void BasePoint::WriteBinary(BinaryStream& stream) {
  PositionalCog::WriteBinary(stream);
  mSelectable.WriteBinary(stream);
}

void BasePoint::ReadBinary(BinaryStream& stream) {
  PositionalCog::ReadBinary(stream);
  mSelectable.ReadBinary(stream);
}
