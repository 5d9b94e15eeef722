/*
 * Streams the component's two members as XML and as binary. All four overrides go through the one
 * Fields list, so a member added there enters both formats in the same order.
 */
#include "logic/units/AbilityInfo.h"

#include "zaxel/BinaryStream.h"
#include "zaxel/StreamFields.h"

template <class A>
void AbilityInfo::Fields(A& a) {
  a("AttackingMesh", AttackingMesh);
  a("AttackingMeshRotationSpeed", AttackingMeshRotationSpeed);
}

void AbilityInfo::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void AbilityInfo::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void AbilityInfo::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void AbilityInfo::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }
