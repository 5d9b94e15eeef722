#include "physics/FrictionComponent.h"

#include "zaxel/BinaryStream.h"

void FrictionComponent::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, 0);
  writer.Write("Static", Static);
  writer.Write("Kinetic", Kinetic);
}

void FrictionComponent::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("Static", Static);
  reader.Read("Kinetic", Kinetic);
}

void FrictionComponent::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, 0);
  stream.Write(Static);
  stream.Write(Kinetic);
}

void FrictionComponent::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.Read(Static);
  stream.Read(Kinetic);
}
