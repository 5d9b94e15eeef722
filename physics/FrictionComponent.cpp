/*
 * Streams the two friction coefficients: the XML and binary writers and readers share the one
 * Fields template, whose order, Static before Kinetic, is the order in the stream.
 */
#include "physics/FrictionComponent.h"

#include "zaxel/BinaryStream.h"
#include "zaxel/StreamFields.h"

template <class A>
void FrictionComponent::Fields(A& a) {
  a("Static", Static);
  a("Kinetic", Kinetic);
}

void FrictionComponent::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void FrictionComponent::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void FrictionComponent::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void FrictionComponent::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }
