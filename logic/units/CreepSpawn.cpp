#include "logic/units/CreepSpawn.h"

#include "logic/GameController.h"
#include "logic/LogicZaxel.h"
#include "zaxel/StreamFields.h"

static CogTypeRegistrar<CreepSpawn> sRegistrar("CreepSpawn");

void CreepSpawn::Register(CogClass& type) { type.AddFunction("Create", &CreepSpawn::Create); }

void CreepSpawn::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void CreepSpawn::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void CreepSpawn::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void CreepSpawn::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void CreepSpawn::Create(SpawnInfo record) {
  CreepValue = record.value;
  LogicZaxel* logic = LogicZaxel::Instance();
  if (logic && logic->mGame) SpawnID = logic->mGame->AddCreepSpawn(this);
}
