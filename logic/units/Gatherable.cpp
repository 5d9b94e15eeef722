#include "logic/units/Gatherable.h"

#include "zaxel/BinaryStream.h"

namespace {
constexpr uint32_t kVersion = 0;
}

void Gatherable::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, kVersion);
  writer.Write("Worth", Worth);
  writer.Write("Points", Points);
}

void Gatherable::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("Worth", Worth);
  reader.Read("Points", Points);
}

void Gatherable::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, kVersion);
  stream.Write(Worth);
  stream.Write(Points);
}

void Gatherable::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.Read(Worth);
  stream.Read(Points);
}
