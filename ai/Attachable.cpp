#include "ai/Attachable.h"

#include "ai/AIZaxel.h"
#include "ai/DMMesh.h"
#include "zaxel/BinaryStream.h"

Attachable::~Attachable() { Release(); }

void Attachable::WriteXML(XMLWriter& writer) {
  ComponentScope scope(writer, kCompID, 0);
  writer.Write("MeshFileName", MeshFileName);
}

void Attachable::ReadXML(XMLReader& reader) {
  ComponentScope scope(reader);
  reader.Read("MeshFileName", MeshFileName);
}

void Attachable::WriteBinary(BinaryStream& stream) {
  ComponentScope scope(stream, kCompID, 0);
  stream.WriteString(MeshFileName);
}

void Attachable::ReadBinary(BinaryStream& stream) {
  ComponentScope scope(stream);
  stream.ReadString(MeshFileName);
}

void Attachable::SetOwner(Cog* owner) {
  mOwner = owner;
  Init();
}

void Attachable::Init() {
  // A second set-up must not take a second reference.
  Release();
  Acquire();
}

void Attachable::SetMesh(const std::string& name) {
  if (name == MeshFileName) return;
  MeshFileName = name;
  Release();
  Acquire();
}

void Attachable::Acquire() {
  if (AIZaxel* ai = AIZaxel::Instance()) mMesh = ai->AcquireMesh(MeshFileName);
}

void Attachable::Release() {
  if (!mMesh) return;
  mMesh->Release();
  mMesh = nullptr;
}
