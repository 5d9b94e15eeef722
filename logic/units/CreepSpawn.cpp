#include "logic/units/CreepSpawn.h"

#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "zaxel/BinaryStream.h"

static CogTypeRegistrar<CreepSpawn> sRegistrar("CreepSpawn");

void CreepSpawn::Register(CogClass& type) { type.AddFunction("Create", &CreepSpawn::Create); }

void CreepSpawn::WriteXML(XMLWriter& writer) {
  PositionalCog::WriteXML(writer);
  writer.Write("CreepValue", CreepValue);
}

void CreepSpawn::ReadXML(XMLReader& reader) {
  PositionalCog::ReadXML(reader);
  reader.Read("CreepValue", CreepValue);
}

void CreepSpawn::WriteBinary(BinaryStream& stream) {
  PositionalCog::WriteBinary(stream);
  stream.Write(CreepValue);
}

void CreepSpawn::ReadBinary(BinaryStream& stream) {
  PositionalCog::ReadBinary(stream);
  stream.Read(CreepValue);
}

void CreepSpawn::Create(SpawnInfo record) {
  CreepValue = record.value;
  LogicZaxel* logic = LogicZaxel::Instance();
  if (logic && logic->mGame) SpawnID = logic->mGame->AddCreepSpawn(this);
}
