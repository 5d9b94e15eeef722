#include "logic/units/SelectComp.h"

#include "zaxel/BinaryStream.h"

void SelectComp::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, 0);
  writer.Write("ObjectName", ObjectName);
}

void SelectComp::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("ObjectName", ObjectName);
}

void SelectComp::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, 0);
  stream.WriteString(ObjectName);
}

void SelectComp::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.ReadString(ObjectName);
}
