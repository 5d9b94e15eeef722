#include "logic/units/ResSpawner.h"

#include "zaxel/StreamFields.h"

static CogTypeRegistrar<ResSpawner> sRegistrar("ResSpawner");

void ResSpawner::Register(CogClass& type) {
  type.AddComponent<&ResSpawner::mSelect>(SelectComp::kCompID);
  type.AddFunction("Create", &ResSpawner::Create);
  type.AddFunction("AddRes", &ResSpawner::AddRes);
  type.AddFunction("RemoveRes", &ResSpawner::RemoveRes);
  type.AddFunction("Update", &ResSpawner::SpawnUpdate);
}

void ResSpawner::WriteXML(XMLWriter& writer) { WriteCogFields(writer, *this); }

void ResSpawner::ReadXML(XMLReader& reader) { ReadCogFields(reader, *this); }

void ResSpawner::WriteBinary(BinaryStream& stream) { WriteCogFields(stream, *this); }

void ResSpawner::ReadBinary(BinaryStream& stream) { ReadCogFields(stream, *this); }

void ResSpawner::Init(uint32_t) { mSelect.kind = SelectComp::kResourceSpawner; }

void ResSpawner::Create(SpawnInfo record) {
  mSelect.player = record.player;
  mSelect.ObjectName = "Resource Spawner";
  mSelect.kind = SelectComp::kResourceSpawner;
}
