/*
 * Saves the Worth and Points of a gatherable and moves it through its gather states, telling the
 * resource behind it if one is set.
 */
#include "logic/units/Gatherable.h"

#include "logic/units/ResourceInterface.h"
#include "zaxel/StreamFields.h"

namespace {
constexpr uint32_t kVersion = 0;
}

void Gatherable::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, kVersion, *this); }

void Gatherable::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }

void Gatherable::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, kVersion, *this); }

void Gatherable::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

// The state is written before the call, so if the resource reports SetAttached from within Attach,
// Attached stands and is not overwritten by Requested.
void Gatherable::RequestAttach(uint32_t unit) {
  state = GatherState::Requested;
  if (mResource) mResource->Attach(unit);
}

void Gatherable::Drop() {
  state = GatherState::Free;
  if (mResource) mResource->Drop();
}

void Gatherable::Carry(uint32_t unit) {
  state = GatherState::Carried;
  if (mResource) mResource->Follow(unit);
}

void Gatherable::Consume(const Vector3& point, uint32_t player) {
  state = GatherState::Consumed;
  if (mResource) mResource->Consume(point, player);
}
