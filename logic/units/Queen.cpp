#include "logic/units/Queen.h"

#include "zaxel/BinaryStream.h"

static CogTypeRegistrar<Queen> sRegistrar("Queen");

namespace {

constexpr const char* kTypeNames[] = {"Agressive Queen", "Defensive Queen", "Intelligent Queen"};
constexpr int32_t kMaxBoids = 200;
constexpr float kSpeed = 40.0f;

}  // namespace

void Queen::Register(CogClass& type) {
  type.AddComponent<&Queen::mFlock>(FlockController::kCompID);
  type.AddComponent<&Queen::mSelect>(SelectComp::kCompID);
  type.AddComponent<&Queen::mUnit>(UnitComp::kCompID);
  type.AddFunction("Create", &Queen::Create);
}

void Queen::WriteXML(XMLWriter& writer) {
  PositionalCog::WriteXML(writer);
  writer.Write("mFlock", mFlock);
  writer.Write("select", mSelect);
}

void Queen::ReadXML(XMLReader& reader) {
  PositionalCog::ReadXML(reader);
  reader.Read("mFlock", mFlock);
  reader.Read("select", mSelect);
}

void Queen::WriteBinary(BinaryStream& stream) {
  PositionalCog::WriteBinary(stream);
  mFlock.WriteBinary(stream);
  mSelect.WriteBinary(stream);
}

void Queen::ReadBinary(BinaryStream& stream) {
  PositionalCog::ReadBinary(stream);
  mFlock.ReadBinary(stream);
  mSelect.ReadBinary(stream);
}

void Queen::Init(uint32_t) {
  mSelect.kind = SelectComp::kQueen;
  mUnit.SetFlock(&mFlock);
}

void Queen::Create(SpawnInfo record) {
  mQueenType = record.variant >= kAgressive && record.variant <= kIntelligent ? record.variant : kAgressive;
  mSelect.ObjectName = kTypeNames[mQueenType];
  mUnit.mUnitClass = mQueenType + 1;
  mUnit.mValue = record.value;
  mUnit.mSpeed = kSpeed;
  mUnit.mMaxBoids = kMaxBoids;
}
