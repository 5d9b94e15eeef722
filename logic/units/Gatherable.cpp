#include "logic/units/Gatherable.h"

#include "zaxel/StreamFields.h"

namespace {
constexpr uint32_t kVersion = 0;
}

void Gatherable::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }

void Gatherable::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }

void Gatherable::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }

void Gatherable::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }
