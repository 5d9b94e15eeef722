/*
 * Streams the mass through one Fields template for XML and binary, and derives the inverse mass
 * when an owner is set.
 */
#include "physics/MassComponent.h"

#include "zaxel/BinaryStream.h"
#include "zaxel/StreamFields.h"

template <class A>
void MassComponent::Fields(A& a) {
  a("MassVal", MassVal);
}

void MassComponent::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void MassComponent::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void MassComponent::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void MassComponent::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void MassComponent::SetOwner(Cog* owner) {
  mOwner = owner;
  // A mass of 4 gives 0.25; a mass of 0 leaves mInverseMass untouched.
  if (MassVal != 0.0f) mInverseMass = 1.0f / MassVal;
}
