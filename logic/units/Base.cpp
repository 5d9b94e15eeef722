#include "logic/units/Base.h"

#include "zaxel/BinaryStream.h"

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

void Base::WriteXML(XMLWriter& writer) {
  PositionalCog::WriteXML(writer);
  writer.Write("mFlock", mFlock);
  writer.Write("select", mSelect);
}

void Base::ReadXML(XMLReader& reader) {
  PositionalCog::ReadXML(reader);
  reader.Read("mFlock", mFlock);
  reader.Read("select", mSelect);
}

void Base::WriteBinary(BinaryStream& stream) {
  PositionalCog::WriteBinary(stream);
  mFlock.WriteBinary(stream);
  mSelect.WriteBinary(stream);
}

void Base::ReadBinary(BinaryStream& stream) {
  PositionalCog::ReadBinary(stream);
  mFlock.ReadBinary(stream);
  mSelect.ReadBinary(stream);
}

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
