/*
 * Ties game objects to the network module's table of updatable objects, keyed by owner id.
 * SetOwner gives a component its id, SetNetUpdate then stores the object's interface and registers
 * the component, and the destructor takes the entry out again. The module's GetNetUpdate and
 * ApplyNetUpdate look an id up and pass the packet through the component to that interface.
 */
#include "Network/NetUpdateComp.h"

#include "Network/NetworkZaxel.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/Console.h"
#include "zaxel/StreamFields.h"

namespace {

const char kUnknownObject[] = "Unknown Object requesting Net Update";

}  // namespace

NetUpdateComp::~NetUpdateComp() {
  // One that never joined (a unit made only to be written) has nothing to
  // take away.
  if (!mJoined) return;
  // The module may be destroyed first; Instance then returns null and there is no table left to
  // clean.
  if (NetworkZaxel* network = NetworkZaxel::Instance()) network->RemoveNetUpdate(this);
}

template <class A>
void NetUpdateComp::Fields(A&) {}

void NetUpdateComp::WriteXML(XMLWriter& writer) { WriteComponent(writer, kCompID, 0, *this); }
void NetUpdateComp::ReadXML(XMLReader& reader) { ReadComponent(reader, *this); }
void NetUpdateComp::WriteBinary(BinaryStream& stream) { WriteComponent(stream, kCompID, 0, *this); }
void NetUpdateComp::ReadBinary(BinaryStream& stream) { ReadComponent(stream, *this); }

void NetUpdateComp::SetOwner(Cog* owner) {
  mOwner = owner;
  // The id is the table key for both adding and removing, so it must be set before SetNetUpdate
  // and stay the same while registered.
  mOwnerID = owner ? owner->GetID() : 0;
}

void NetUpdateComp::SetNetUpdate(NetUpdateInterface* object) {
  // Kept even when there is no module; mJoined then stays false and the destructor skips the
  // removal.
  mInterface = object;
  if (NetworkZaxel* network = NetworkZaxel::Instance()) {
    network->AddNetUpdate(this);
    mJoined = true;
  }
}

void NetworkZaxel::AddNetUpdate(NetUpdateComp* component) {
  // emplace leaves an existing entry alone, so the first component of an id wins. Registering the
  // same component twice is silent.
  auto [entry, added] = mNetUpdates.emplace(component->GetOwnerID(), component);
  if (!added && entry->second != component) {
    GetConsole() << "Error - Multiple Net Updates for existing object!";
  }
}

// Only the component that registered takes its entry away, so a second
// component of the same id that was refused leaves the first registered.
void NetworkZaxel::RemoveNetUpdate(NetUpdateComp* component) {
  auto found = mNetUpdates.find(component->GetOwnerID());
  if (found == mNetUpdates.end()) {
    GetConsole() << "Dead object requesting NetUpdate Removal";
    return;
  }
  if (found->second == component) mNetUpdates.erase(found);
}

NetBuffer NetworkZaxel::GetNetUpdate(uint32_t id) {
  auto found = mNetUpdates.find(id);
  // An entry can exist with a null interface, since SetNetUpdate stores whatever pointer it is
  // given.
  if (found == mNetUpdates.end() || !found->second->GetInterface()) {
    GetConsole() << kUnknownObject;
    return NetBuffer();
  }
  return found->second->GetInterface()->GetNetUpdate();
}

void NetworkZaxel::ApplyNetUpdate(NetBuffer& packet, uint32_t id) {
  auto found = mNetUpdates.find(id);
  if (found == mNetUpdates.end() || !found->second->GetInterface()) {
    GetConsole() << kUnknownObject;
    return;
  }
  found->second->GetInterface()->SetNetUpdate(packet);
}
