#include "physics/MassComponent.h"

#include "zaxel/BinaryStream.h"

void MassComponent::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, 0);
  writer.Write("MassVal", MassVal);
}

void MassComponent::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("MassVal", MassVal);
}

void MassComponent::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, 0);
  stream.Write(MassVal);
}

void MassComponent::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.Read(MassVal);
}

void MassComponent::SetOwner(Cog* owner) {
  mOwner = owner;
  if (MassVal != 0.0f) mInverseMass = 1.0f / MassVal;
}
