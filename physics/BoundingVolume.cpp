/*
 * Streams a cog's bounding radius, centre of mass and policy, and checks the policy when the
 * component gets its owner.
 */
#include "physics/BoundingVolume.h"

#include "zaxel/Assert.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/StreamFields.h"

template <class A>
void BoundingVolume::Fields(A& a) {
  // Reading and writing both go through this list, so its order is the stored order.
  a("BoundingRadius", BoundingRadius);
  a("CenterMass", CenterMass);
  a("policy", policy);
}

void BoundingVolume::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void BoundingVolume::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void BoundingVolume::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void BoundingVolume::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void BoundingVolume::SetOwner(Cog* owner) {
  mOwner = owner;
  // Tested here and not on reading, so a value set after this call goes unchecked.
  if (!(policy < MAX_POLICY)) {
    Assert("(policy >= 0) && (policy < MAX_POLICY)", "BoundingVolume", 35, "Error invalid bounding policy used");
  }
}
