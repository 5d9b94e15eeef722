/*
 * Saves and loads the select component through one shared field list, so its XML and binary forms
 * both carry the display name and nothing else.
 */
#include "logic/units/SelectComp.h"

#include "zaxel/BinaryStream.h"
#include "zaxel/StreamFields.h"

template <class A>
void SelectComp::Fields(A& a) {
  a("ObjectName", ObjectName);
}

void SelectComp::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void SelectComp::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void SelectComp::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void SelectComp::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }
