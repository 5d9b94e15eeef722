/*
 * Holds at most one reference to a shape mesh, taken through the AI module and given back before
 * another is taken or the component is destroyed.
 */
#include "ai/Attachable.h"

#include "ai/AIZaxel.h"
#include "ai/DMMesh.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/StreamFields.h"

Attachable::~Attachable() { Release(); }

template <class A>
void Attachable::Fields(A& a) {
  a("MeshFileName", MeshFileName);
}

void Attachable::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void Attachable::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void Attachable::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void Attachable::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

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
  // The name is stored first because Acquire reads it from the member.
  MeshFileName = name;
  Release();
  Acquire();
}

void Attachable::Acquire() {
  // Callers release beforehand, so without an AI module mMesh simply stays null.
  if (AIZaxel* ai = AIZaxel::Instance()) mMesh = ai->AcquireMesh(MeshFileName);
}

void Attachable::Release() {
  if (!mMesh) return;
  mMesh->Release();
  // Nulling the pointer keeps a repeated call from giving back the same reference twice.
  mMesh = nullptr;
}
