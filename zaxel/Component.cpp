/*
 * Ties components to their cogs and streams. A ComponentScope writes a component's header, or
 * skips the binary one when reading, and keeps a stream scope open for its own lifetime, so the
 * members fall inside it. CompControl runs its creators to export one default file per type, and
 * ComponentMap reaches a cog's member components through accessor functions.
 */
#include "zaxel/Component.h"

#include "zaxel/Assert.h"
#include "zaxel/BinaryStream.h"
#include "zaxel/Cog.h"
#include "zaxel/Console.h"

// False without an owner, or when the owner has no positional form. Height plays no part: an owner
// at (3, 9, 4) gives 9 + 16 = 25 from the origin, which is inside a squared range of 25.
bool Component::OwnerWithinRangeXZ(const Vector3& point, float squaredRange) const {
  PositionalCog* owner = mOwner ? mOwner->GetPositional() : nullptr;
  if (!owner) return false;
  float dx = owner->Position.x - point.x;
  float dz = owner->Position.z - point.z;
  return dx * dx + dz * dz <= squaredRange;
}

ComponentScope::ComponentScope(XMLWriter& writer, uint32_t compId, uint32_t version)
    : mStream(&writer) {
  writer.WriteAttribute("CompID", compId);
  writer.WriteAttribute("Version", version);
  writer.PushScope(0);
}

ComponentScope::ComponentScope(XMLReader& reader) : mStream(&reader) { reader.PushScope(0); }

ComponentScope::ComponentScope(BinaryStream& stream, uint32_t compId, uint32_t version)
    : mBinary(&stream) {
  stream.Write(compId);
  stream.Write(version);
  stream.PushScope(0);
}

ComponentScope::ComponentScope(BinaryStream& stream) : mBinary(&stream) {
  // Takes the two words the writing constructor put first; without this the member reads would
  // start at the wrong place.
  uint32_t header[2];
  stream.Read(header);
  stream.PushScope(0);
}

ComponentScope::~ComponentScope() {
  // Each constructor sets just one of the two pointers, so one scope is popped.
  if (mStream) mStream->PopScope();
  if (mBinary) mBinary->PopScope();
}

void CompControl::RegisterComp(uint32_t compId, ComponentCreator* creator) {
  if (mCompMap.find(compId) != mCompMap.end()) {
    Assert("compmap.find(ID) == compmap.end()", "CompControl", 46, "Comp Already Registered");
  }
  mCompMap[compId] = creator;
}

size_t CompControl::SaveCompDefs(const std::string& folder) {
  size_t written = 0;
  for (const auto& [compId, creator] : mCompMap) {
    Component* component = creator->Create();
    const std::string file = folder + "/" + std::to_string(compId) + ".xml";
    XMLWriter writer;
    writer.Open(file);
    writer.BeginElement("comp");
    component->WriteXML(writer);
    writer.EndElement("comp");
    writer.Close();
    delete component;
    if (writer.Failed()) {
      GetConsole().AddLine("Could not write " + file);
    } else {
      ++written;
    }
  }
  return written;
}

void ComponentMap::SetOwnerAll(Cog* owner) const {
  for (const auto& [compId, accessor] : mEntries) accessor(owner)->SetOwner(owner);
}

Component* ComponentMap::Find(Cog* cog, uint32_t compId) const {
  auto found = mEntries.find(compId);
  return found == mEntries.end() ? nullptr : found->second(cog);
}
