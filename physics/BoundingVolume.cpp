#include "physics/BoundingVolume.h"

#include "zaxel/Assert.h"
#include "zaxel/BinaryStream.h"

void BoundingVolume::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, 0);
  writer.Write("BoundingRadius", BoundingRadius);
  writer.Write("CenterMass", CenterMass);
  writer.Write("policy", policy);
}

void BoundingVolume::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("BoundingRadius", BoundingRadius);
  reader.Read("CenterMass", CenterMass);
  reader.Read("policy", policy);
}

void BoundingVolume::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, 0);
  stream.Write(BoundingRadius);
  stream.Write(CenterMass);
  stream.Write(policy);
}

void BoundingVolume::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.Read(BoundingRadius);
  stream.Read(CenterMass);
  stream.Read(policy);
}

void BoundingVolume::SetOwner(Cog* owner) {
  mOwner = owner;
  if (!(policy < MAX_POLICY)) {
    Assert("(policy >= 0) && (policy < MAX_POLICY)", "BoundingVolume", 35, "Error invalid bounding policy used");
  }
}
