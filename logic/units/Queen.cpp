#include "logic/units/Queen.h"

#include "zaxel/StreamFields.h"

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

void Queen::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void Queen::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void Queen::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void Queen::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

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
