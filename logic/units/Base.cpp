#include "logic/units/Base.h"

#include "zaxel/StreamFields.h"

static CogTypeRegistrar<Base> sRegistrar("Base");

namespace {
constexpr int32_t kMaxBoids = 25;
}

void Base::Register(CogClass& type) {
  type.AddComponent<&Base::mFlock>(FlockController::kCompID);
  type.AddComponent<&Base::mSelect>(SelectComp::kCompID);
  type.AddComponent<&Base::mUnit>(UnitComp::kCompID);
  type.AddFunction("Create", &Base::Create);
}

void Base::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void Base::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void Base::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void Base::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void Base::Init(uint32_t) {
  mSelect.kind = SelectComp::kBase;
  mUnit.SetFlock(&mFlock);
}

void Base::Create(SpawnInfo record) {
  mUnit.mValue = record.value;
  mUnit.mSpeed = 0.0f;
  mUnit.mMaxBoids = kMaxBoids;
  mUnit.mUnitClass = UnitComp::kBaseClass;
  mUnit.mInvulnerable = true;
}
