#include "logic/units/BasePoint.h"

#include "zaxel/StreamFields.h"

static CogTypeRegistrar<BasePoint> sRegistrar("BasePoint");

BasePoint::BasePoint() {
  Position = Vector3(128.0f, 20.0f, 128.0f);
  mSelectable.ObjectName = "Base Point";
  mSelectable.kind = SelectComp::kBasePoint;
}

void BasePoint::Register(CogClass& type) { type.AddComponent<&BasePoint::mSelectable>(SelectComp::kCompID); }

void BasePoint::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void BasePoint::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void BasePoint::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void BasePoint::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }
