#include "physics/QuadTreeComp.h"

#include "physics/Collider.h"
#include "physics/QuadTree.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"

QuadTreeComp::~QuadTreeComp() { QuadTree::Remove(this); }

void QuadTreeComp::WriteXML(XMLWriter& writer) { ComponentScope scope(writer, kCompID, 0); }

void QuadTreeComp::ReadXML(XMLReader& reader) { ComponentScope scope(reader); }

void QuadTreeComp::WriteBinary(BinaryStream& stream) { ComponentScope scope(stream, kCompID, 0); }

void QuadTreeComp::ReadBinary(BinaryStream& stream) { ComponentScope scope(stream); }

void QuadTreeComp::SetOwner(Cog* owner) {
  mOwner = owner;
  mBody = owner ? owner->GetPositional() : nullptr;
  mCollider = owner ? static_cast<Collider*>(owner->GetComponent(Collider::kCompID)) : nullptr;
  if (mBody) QuadTree::Insert(this);
}
