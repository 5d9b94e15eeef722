#include "logic/units/Resource.h"

#include "zaxel/StreamFields.h"

static CogTypeRegistrar<Resource> sRegistrar("Resource");

namespace {

struct ColourNames {
  const char* objectName;
  const char* displayName;
};

constexpr ColourNames kColours[] = {{"AGR Resource", "Agressive Resource"},
                                    {"DEF Resource", "Defensive Resource"},
                                    {"INT Resource", "Intelligent Resource"},
                                    {"Nanite Resource", "Nanite Resource"}};
constexpr int32_t kColourCount = 4;

}  // namespace

void Resource::Register(CogClass& type) {
  type.AddComponent<&Resource::mSelect>(SelectComp::kCompID);
  type.AddComponent<&Resource::mGather>(Gatherable::kCompID);
  type.AddFunction("Create", &Resource::Create);
}

std::string Resource::GetName() const {
  const int32_t colour = mGather.colour;
  return colour >= 0 && colour < kColourCount ? kColours[colour].displayName : "Unknown Resource";
}

void Resource::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void Resource::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void Resource::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void Resource::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void Resource::Init(uint32_t) {
  mSelect.kind = SelectComp::kResource;
  mSelect.ObjectName = GetName();
}

void Resource::Create(SpawnInfo record) {
  mGather.colour = record.variant;
  mGather.Worth = record.value;
  if (record.variant >= 0 && record.variant < kColourCount) {
    mSelect.ObjectName = kColours[record.variant].objectName;
  }
}
