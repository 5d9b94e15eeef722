#include "logic/units/AbilityInfo.h"

#include "zaxel/BinaryStream.h"

void AbilityInfo::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, 0);
  writer.Write("AttackingMesh", AttackingMesh);
  writer.Write("AttackingMeshRotationSpeed", AttackingMeshRotationSpeed);
}

void AbilityInfo::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("AttackingMesh", AttackingMesh);
  reader.Read("AttackingMeshRotationSpeed", AttackingMeshRotationSpeed);
}

void AbilityInfo::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, 0);
  stream.WriteString(AttackingMesh);
  stream.Write(AttackingMeshRotationSpeed);
}

void AbilityInfo::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.ReadString(AttackingMesh);
  stream.Read(AttackingMeshRotationSpeed);
}
