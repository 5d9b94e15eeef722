/*
 * Ties a quad tree entry to its cog's life: taking an owner with a body inserts it, destruction
 * takes it out. Fields names no member, so neither the radius nor the placement is streamed.
 */
#include "physics/QuadTreeComp.h"

#include "physics/Collider.h"
#include "physics/QuadTree.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/StreamFields.h"

QuadTreeComp::~QuadTreeComp() { QuadTree::Remove(this); }

template <class A>
void QuadTreeComp::Fields(A&) {}

void QuadTreeComp::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void QuadTreeComp::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void QuadTreeComp::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void QuadTreeComp::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void QuadTreeComp::SetOwner(Cog* owner) {
  mOwner = owner;
  mBody = owner ? owner->GetPositional() : nullptr;
  mCollider = owner ? static_cast<Collider*>(owner->GetComponent(Collider::kCompID)) : nullptr;
  // Last, because placing reads the owner's position.
  if (mBody) QuadTree::Insert(this);
}
